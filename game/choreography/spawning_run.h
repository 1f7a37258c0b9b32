#pragma once
// The obstacle wave runner: one run plays one pass of the chosen level's script, then
// starts a fresh run on its host and ends.
#include "game/choreography/level_script.h"
#include "game/choreography/level_source.h"
#include "platform/routine.h"
#include "platform/scene_object.h"
#include "platform/ui.h"
#include "platform/weak_interface.h"

class LevelChoreography;

namespace choreography {
// Starts `a` on the clone it drives (or that clone's child); nothing when the child is
// missing.
void startAnimation(qf::World& world, qf::SceneObject& clone, const Animation& a);
}  // namespace choreography

class SpawningRun : public qf::Routine {
 public:
  // What a run plays on: the levels, the object that hosts every pass after the first
  // (the director's), and the level-complete popup's line that each entry writes.
  struct Stage {
    qf::WeakInterface<choreography::LevelSource> levels;
    qf::ObjectRef host;
    qf::Handle<qf::Label> levelCompleteText;
  };

  explicit SpawningRun(Stage stage) : stage_(stage) {}

  // The run record.
  int state = 0;       // 0: not entered; 1..63: where the next step resumes; -1: busy or done
  double current = 0;  // the wait the last step asked for
  qf::ObjectRef object1;
  qf::ObjectRef object2;

  // One step; true: go on after `current` seconds, at `state`; false: finished.
  bool MoveNext(qf::World& world);
  qf::Wait step(qf::World& world) override;

 private:
  bool enter(qf::World& world);
  bool play(qf::World& world, const choreography::LevelScript& script,
            const choreography::Step& step);
  bool restart(qf::World& world, const choreography::LevelScript& script);
  // The choreography of the level's template; null when there is none.
  LevelChoreography* choreographyOf(int level) const;
  const choreography::LevelScript* scriptOf(int level) const;
  qf::SceneObject* levelTemplate(int level) const;

  Stage stage_;
  int level_ = 0;
};
