#pragma once
// The player character: follows the finger inside the field, faces its pull, starts the
// attempt's routines on the first drag and ends the attempt on release or contact.
#include "game/play/spawning_objects.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/scene_object.h"
#include "platform/ui.h"

class Controllers : public qf::Behaviour {
 public:
  qf::ObjectRef scorePopUp;
  qf::ObjectRef tapToHold;
  qf::ObjectRef gameOverPopUp;
  qf::Handle<qf::Label> levelText;
  qf::Handle<SpawningObjects> spawn;
  qf::Handle<qf::Label> curretScore;
  // Seconds the field is held still at a game over, as it was at the end, before the
  // game-over popup comes in over it.
  double endingStill = 0.6;

  void start() override;
  void onPointerDrag(const qf::Pointer& pointer) override;
  void onPointerRelease(const qf::Pointer& pointer) override;
  void onCollisionStart(qf::SceneObject& other) override;

  void gameOver();
  // The game over of a release or a contact, with how it shows; `hit`: the part that hit.
  void endAttempt(qf::SceneObject* hit);
  void set_highestScoreForeachLevel(int score);
  void nextLevel();
  void play();
  void ResetPositionandRotationOfPlayer();

  // After a pause, the attempt waits for the player to take hold of the character again:
  // its first drag then lets the score timer and the waves go on from where they stood.
  void resumeOnNextDrag() { resumeOnDrag_ = true; }

 private:
  bool resumeOnDrag_ = false;
};
