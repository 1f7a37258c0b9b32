#pragma once
// The obstacle wave runner: one run plays one pass of the chosen level's script, then
// starts a fresh run on the director and ends.
#include "game/choreography/level_script.h"
#include "game/play/spawning_objects.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

class LevelChoreography;

namespace choreography {
// Starts `a` on the clone it drives (or that clone's child); nothing when the child is
// missing.
void startAnimation(qf::World& world, qf::SceneObject& clone, const Animation& a);
}  // namespace choreography

class SpawningRun : public qf::Routine {
 public:
  // The run record.
  int state = 0;         // 0: not entered; 1..63: where the next step resumes; -1: busy or done
  double current = 0;    // the wait the last step asked for
  qf::Handle<SpawningObjects> owner;
  qf::ObjectRef object1;
  qf::ObjectRef object2;

  // One step; true: go on after `current` seconds, at `state`; false: finished.
  bool MoveNext();
  qf::Wait step(qf::World&) override;

 private:
  bool enter();
  bool play(const choreography::LevelScript& script, const choreography::Step& step);
  bool restart(const choreography::LevelScript& script);
  // The choreography of the level's template; null when there is none.
  LevelChoreography* choreographyOf(int level) const;
  const choreography::LevelScript* scriptOf(int level) const;
  int level_ = 0;
};
