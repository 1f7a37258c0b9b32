#pragma once
// One point a second while the attempt runs; each tick starts a fresh timer on the
// director, and the one whose successor reached the goal ends the attempt, won.
#include <functional>

#include "platform/routine.h"
#include "platform/scene_object.h"
#include "platform/ui.h"

class ScoreTimer : public qf::Routine {
 public:
  // What a tick touches: the object that hosts the next tick (the director's), the
  // score's label, and what the goal's point does (which holds the director weakly).
  struct Ties {
    qf::ObjectRef host;
    qf::Handle<qf::Label> scoreLabel;
    std::function<void()> reachGoal;
  };

  explicit ScoreTimer(Ties ties) : ties_(std::move(ties)) {}
  qf::Wait step(qf::World& world) override;

 private:
  qf::Wait goalTest(qf::World& world);
  Ties ties_;
  int state_ = 0;
};
