#pragma once
#include <memory>

#include "game/play/spawning_objects.h"
#include "platform/routine.h"

// One point a second while the attempt runs; each tick starts a fresh timer on the
// director, and the one whose successor reached 60 points completes the level.
class ScoreTimer : public qf::Routine {
 public:
  explicit ScoreTimer(SpawningObjects& owner) : owner_(&owner) {}
  qf::Wait step(qf::World& world) override;

 private:
  qf::Wait sixtyPointTest(qf::World& world);
  qf::Handle<SpawningObjects> owner_;
  int state_ = 0;
};
