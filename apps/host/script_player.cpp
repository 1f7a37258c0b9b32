#include "apps/host/script_player.h"

#include <algorithm>
#include <cmath>

namespace host {

int64_t ScriptPlayer::frameOf(double time, int fps) {
  const double f = time * fps;
  return std::max<int64_t>(static_cast<int64_t>(std::ceil(f - 1e-6)), 1);
}

int64_t ScriptPlayer::lastFrameOf(double seconds, int fps) {
  return static_cast<int64_t>(std::floor(seconds * fps + 1e-6));
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptEvent> events, int fps)
    : events_(std::move(events)), fps_(fps) {
  std::stable_sort(events_.begin(), events_.end(), [&](const ScriptEvent& a, const ScriptEvent& b) {
    if (fps_ > 0) return frameOf(a.time, fps_) < frameOf(b.time, fps_);
    return a.time < b.time;
  });
}

double ScriptPlayer::lastTime() const { return events_.empty() ? 0 : events_.back().time; }

std::vector<ScriptEvent> ScriptPlayer::due(double frame, double frameEnd) {
  std::vector<ScriptEvent> out;
  while (next_ < events_.size()) {
    const ScriptEvent& e = events_[next_];
    // As frameOf: the frame that ends at or after the event (the first at the earliest),
    // the time's float error forgiven; at full speed exactly frameOf's frame.
    const bool now =
        fps_ > 0 ? std::max(e.time * fps_ - 1e-6, 1.0) <= frame : e.time <= frameEnd + 1e-9;
    if (!now) break;
    out.push_back(e);
    ++next_;
  }
  return out;
}

}  // namespace host
