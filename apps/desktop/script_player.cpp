/*
 * Hands out a script's events in order as the game reaches them, by frame number when fps is above
 * 0 and by time otherwise.
 */
#include "apps/desktop/script_player.h"

#include <algorithm>
#include <cmath>

namespace desktop {

// At 60 fps, 0.5 s is frame 30 and 0.51 s (30.6) is frame 31; time 0 falls in frame 1.
int64_t ScriptPlayer::frameOf(double time, int fps) {
  const double f = time * fps;
  return std::max<int64_t>(static_cast<int64_t>(std::ceil(f - 1e-6)), 1);
}

ScriptPlayer::ScriptPlayer(std::vector<sim::ScriptEvent> events, int fps)
    : events_(std::move(events)), fps_(fps) {
  // Stable, so events of one frame keep their written order.
  std::stable_sort(events_.begin(), events_.end(),
                   [&](const sim::ScriptEvent& a, const sim::ScriptEvent& b) {
                     if (fps_ > 0) return frameOf(a.time, fps_) < frameOf(b.time, fps_);
                     return a.time < b.time;
                   });
}

double ScriptPlayer::lastTime() const { return events_.empty() ? 0 : events_.back().time; }

// next_ only moves forward, so each event is given once.
std::vector<sim::ScriptEvent> ScriptPlayer::due(int64_t frame, double frameEnd) {
  std::vector<sim::ScriptEvent> out;
  while (next_ < events_.size()) {
    const sim::ScriptEvent& e = events_[next_];
    const bool now = fps_ > 0 ? frameOf(e.time, fps_) <= frame : e.time <= frameEnd + 1e-9;
    if (!now) break;
    out.push_back(e);
    ++next_;
  }
  return out;
}

}  // namespace desktop
