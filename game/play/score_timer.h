#pragma once
#include "game/play/spawning_objects.h"
#include <memory>

#include "platform/routine.h"

// One point a second while the attempt runs; each tick starts a fresh timer on the
// director, and the one whose successor reached 60 points completes the level.
class ScoreTimer : public qf::Routine {
 public:
  explicit ScoreTimer(SpawningObjects& owner) : owner_(&owner) {}
  // A timer that carries a paused attempt on: it first waits out what was left of the
  // interrupted second, then ticks on as usual.
  static std::unique_ptr<ScoreTimer> resumed(SpawningObjects& owner, double secondsLeft);
  qf::Wait step(qf::World& world) override;

 private:
  qf::Wait sixtyPointTest(qf::World& world);
  qf::Handle<SpawningObjects> owner_;
  int state_ = 0;
  double firstWait_ = -1;  // >= 0: a resumed timer
};
