#pragma once
// The tweening facility: linear animations of one property of one scene object.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/math.h"
#include "platform/scene_object.h"
#include "platform/time_group.h"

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

// The timing of one tween, apart from what it drives: every tween of the facility uses
// it, and so can anything else animated the same way. Its progress is the time elapsed
// over its duration, exactly, at any frame rate: both are counted in millionths of a
// clock tick (a duration is taken to the microsecond, which is every duration a level
// script can write), so nothing is rounded to whole frames. Time left over at a loop
// boundary carries into the next pass, by integer arithmetic.
struct TweenTiming {
  // Millionths of a clock tick in one tick.
  static constexpr int64_t kUnitsPerTick = 1'000'000;
  // Durations are capped here (at 60 fps, over a thousand years; on the microsecond
  // clock, more than three weeks): far beyond any play session, and no overflow.
  static constexpr int64_t kMaxUnits = int64_t{1} << 61;

  LoopMode loop = LoopMode::Times;
  int times = 1;
  int64_t durationUnits = 0;
  int64_t elapsedUnits = 0;

  // A timing of `seconds` a pass on a clock of `ticksPerSecond`.
  static TweenTiming of(LoopMode loop, int times, double seconds, int64_t ticksPerSecond) {
    TweenTiming t;
    t.loop = loop;
    t.times = times;
    t.durationUnits = unitsOf(seconds, ticksPerSecond);
    return t;
  }
  static int64_t unitsOf(double seconds, int64_t ticksPerSecond) {
    if (!(seconds > 0) || ticksPerSecond <= 0) return 0;
    const double micros = seconds * 1e6;
    if (micros * static_cast<double>(ticksPerSecond) >= static_cast<double>(kMaxUnits))
      return kMaxUnits;
    return static_cast<int64_t>(std::llround(micros)) * ticksPerSecond;
  }

  TweenPosition advance(int64_t ticks) {
    // The forever loops stay in their cycle; a Times tween's count stops growing at the
    // cap, which is past its end. Either way the sum never overflows.
    if (ticks > 0)
      elapsedUnits = std::min(elapsedUnits, kMaxUnits) +
                     std::min(ticks, kMaxUnits / kUnitsPerTick) * kUnitsPerTick;
    if (durationUnits <= 0) return {1.0, loop == LoopMode::Times};
    const double d = static_cast<double>(durationUnits);
    switch (loop) {
      case LoopMode::PingPong: {
        const int64_t cycle = 2 * durationUnits;
        if (elapsedUnits >= cycle) elapsedUnits %= cycle;
        const int64_t fromStart =
            elapsedUnits <= durationUnits ? elapsedUnits : cycle - elapsedUnits;
        return {static_cast<double>(fromStart) / d, false};
      }
      case LoopMode::Restart:
        if (elapsedUnits >= durationUnits) elapsedUnits %= durationUnits;
        return {static_cast<double>(elapsedUnits) / d, false};
      case LoopMode::Times: {
        const int64_t passes = times > 1 ? times : 1;
        if (elapsedUnits / durationUnits >= passes) return {1.0, true};
        return {static_cast<double>(elapsedUnits % durationUnits) / d, false};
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
// value when it is started and first advances in the next frame. Its time is exact (see
// TweenTiming), so loops never drift and every frame rate shows the same motion. A tween
// whose object is gone ends quietly; one whose object's time is held (time_group.h)
// waits where it is.
//
// A zero (or negative) duration shows the target at the first advance; a Times tween
// then ends, the forever loops hold the target. A Times tween with `times` below 1 makes
// one pass.
class Tweens {
 public:
  Tweens(const GameClock& clock, const HeldTime& held);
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

  size_t runningCount() const;                    // not paused, target alive
  size_t count(const SceneObject& target) const;  // all tweens on it, paused or not

  // The rotate-Z target for a start angle (in [0, 360)) and an asked angle.
  static float rotateZTarget(float start, float asked);

 private:
  struct Tween;
  static void apply(const Tween& t, SceneObject& target, double progress);
  void removeEnded();

  const GameClock& clock_;
  const HeldTime& held_;
  std::vector<Tween> tweens_;  // in start order
  uint64_t nextId_ = 1;
  bool anyEnded_ = false;
};

}  // namespace qf
