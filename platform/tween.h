#pragma once
// The tweening facility: linear animations of one property of one scene object.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/math.h"
#include "platform/scene_object.h"

namespace qf {

enum class TweenKind {
  MoveX,         // world x position; y and z untouched
  RotateZ,       // world z angle, target chosen among angle, angle-360, angle+360
  RotateAround,  // orientation turned in place about a world axis through the object's origin
  Scale,         // local scale
  ScaleY,        // y of the local scale
};

enum class LoopMode {
  PingPong,  // there and back, forever
  Restart,   // there, jump back, again, forever
  Times,     // as Restart, `times` passes, then stop at the target
};

// Where a tween stands in its loop.
struct TweenPosition {
  double progress;  // 0 = the start value, 1 = the target
  bool done;        // a Times tween that has made all its passes
};

// The timing of one tween in whole clock ticks, apart from what it drives: every tween
// of the facility uses it, and so can anything else animated the same way. Time left
// over at a loop boundary carries into the next pass, by integer arithmetic.
struct TweenTiming {
  LoopMode loop = LoopMode::Times;
  int times = 1;
  int64_t durationTicks = 0;
  int64_t elapsedTicks = 0;

  TweenPosition advance(int64_t ticks) {
    elapsedTicks += ticks;
    if (durationTicks <= 0) return {1.0, loop == LoopMode::Times};
    const double d = static_cast<double>(durationTicks);
    switch (loop) {
      case LoopMode::PingPong: {
        // A forever loop only needs its place in the cycle; keeps the count small.
        const int64_t cycle = 2 * durationTicks;
        if (elapsedTicks >= cycle) elapsedTicks %= cycle;
        const int64_t fromStart =
            elapsedTicks <= durationTicks ? elapsedTicks : cycle - elapsedTicks;
        return {static_cast<double>(fromStart) / d, false};
      }
      case LoopMode::Restart:
        if (elapsedTicks >= durationTicks) elapsedTicks %= durationTicks;
        return {static_cast<double>(elapsedTicks) / d, false};
      case LoopMode::Times: {
        const int64_t passes = times > 1 ? times : 1;
        if (elapsedTicks / durationTicks >= passes) return {1.0, true};
        return {static_cast<double>(elapsedTicks % durationTicks) / d, false};
      }
    }
    return {1.0, true};
  }
};

// Linear from `from` to `to`; exact at both ends, so a loop shows its start and its
// target to the last bit.
inline float tweenLerp(float from, float to, double progress) {
  if (progress <= 0) return from;
  if (progress >= 1) return to;
  return static_cast<float>(from + (static_cast<double>(to) - from) * progress);
}

struct TweenSpec {
  TweenKind kind = TweenKind::MoveX;
  // MoveX: value.x; RotateZ: value.x (degrees); RotateAround: axis = value, angle = angle;
  // Scale: value; ScaleY: value.y.
  Vec3 value{};
  float angle = 0;
  double duration = 1;
  LoopMode loop = LoopMode::Times;
  int times = 1;
};

// Advances every running tween once per frame, in the order they were started, so the
// later of two tweens on one property is the one that shows. A tween reads its start
// value when it is started and first advances in the next frame. Time is kept in whole
// clock ticks, so loops never drift with the frame rate. A tween whose object is gone
// ends quietly.
//
// A zero (or negative) duration shows the target at the first advance; a Times tween
// then ends, the forever loops hold the target. A Times tween with `times` below 1 makes
// one pass.
class Tweens {
 public:
  explicit Tweens(const GameClock& clock);
  ~Tweens();
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  // Returns the tween's id (never 0).
  uint64_t start(SceneObject& target, const TweenSpec& params);
  void advance();  // once per frame, by the clock's frame time

  void cancelAll();
  void pauseAll();
  void resumeAll();
  void cancel(const SceneObject& target);
  void pause(const SceneObject& target);
  void resume(const SceneObject& target);

  size_t runningCount() const;            // not paused, target alive
  size_t count(const SceneObject& target) const;  // all tweens on it, paused or not

  // The rotate-Z target for a start angle (in [0, 360)) and an asked angle.
  static float rotateZTarget(float start, float asked);

 private:
  struct Tween;
  static void apply(const Tween& t, SceneObject& target, double progress);
  void removeEnded();

  const GameClock& clock_;
  std::vector<Tween> tweens_;  // in start order
  uint64_t nextId_ = 1;
  bool anyEnded_ = false;
};

}  // namespace qf
