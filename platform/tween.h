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
  static void apply(Tween& t, SceneObject& target, double progress);
  void removeEnded();

  const GameClock& clock_;
  std::vector<std::unique_ptr<Tween>> tweens_;  // in start order
  uint64_t nextId_ = 1;
  bool advancing_ = false;  // removals wait for the end of advance()
};

}  // namespace qf
