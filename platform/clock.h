#pragma once
// Game time in integer ticks. A fixed-step run uses one tick per frame (ticksPerSecond
// = fps); a real-time run uses microseconds. Waits are converted to whole ticks once, so
// a wait of 1.7 s at 60 fps is exactly 102 frames and never drifts.
#include <cmath>
#include <cstdint>

namespace qf {

// A real-time run counts microseconds.
constexpr int64_t kMicrosPerSecond = 1'000'000;
// The longest real frame the game is given: a stall never throws it ahead.
constexpr int64_t kMaxFrameMicros = 50'000;

class GameClock {
 public:
  explicit GameClock(int64_t ticksPerSecond = 60) : rate_(ticksPerSecond) {}

  int64_t ticksPerSecond() const { return rate_; }
  int64_t now() const { return now_; }
  int64_t frameTicks() const { return frame_; }
  uint64_t frameIndex() const { return index_; }
  double seconds() const { return static_cast<double>(now_) / static_cast<double>(rate_); }
  // Seconds since the last frame (the frame time).
  float deltaSeconds() const { return static_cast<float>(frame_) / static_cast<float>(rate_); }
  // The nearest whole tick (a tween's length).
  int64_t toTicks(double seconds) const {
    return static_cast<int64_t>(std::llround(seconds * static_cast<double>(rate_)));
  }
  // The first tick at or after `seconds` (a wait ends in the first frame in which its
  // time has passed). Float error in the product is forgiven, so 1.7 s at 60 fps is 102
  // ticks, not 103.
  int64_t ticksAtOrAfter(double seconds) const {
    return static_cast<int64_t>(std::ceil(seconds * static_cast<double>(rate_) - 1e-6));
  }

  // The clock stands at `tick` after `frames` frames, as another run's did: a run that
  // starts again from there keeps its times (only before the first frame).
  void startAt(int64_t tick, uint64_t frames) {
    now_ = tick;
    index_ = frames;
  }

  void advance(int64_t ticks) {
    frame_ = ticks;
    now_ += ticks;
    ++index_;
  }

 private:
  int64_t rate_;
  int64_t now_ = 0;
  int64_t frame_ = 0;
  uint64_t index_ = 0;
};

}  // namespace qf
