#pragma once
// The play scene's pause controller and back key.
#include "game/play/controllers.h"
#include "game/play/spawning_objects.h"
#include "platform/component.h"
#include "platform/scene_object.h"
#include "platform/ui.h"

class GameController : public qf::Behaviour {
 public:
  qf::ObjectRef pausePanel;
  qf::ObjectRef gameOver;
  qf::Handle<Controllers> controll;
  qf::Handle<qf::Label> score;
  qf::Handle<SpawningObjects> spawn;

  void update() override;
  void openPausePanel();
  void playOfPause();
  void home();

 private:
  // The attempt's routines wait where the pause left them.
  bool suspended_ = false;
};
