#pragma once
// The play scene's pause controller and back key.
#include <cstdint>

#include "game/play/controllers.h"
#include "game/play/spawning_objects.h"
#include "platform/component.h"
#include "platform/scene_object.h"
#include "platform/ui.h"

class GameController : public qf::Behaviour {
 public:
  static inline int32_t s = 0;
  static inline int32_t currentLevel = 0;

  qf::ObjectRef pausePanel;
  qf::ObjectRef gameOver;
  qf::Handle<Controllers> controll;
  qf::Handle<qf::Label> score;
  qf::Handle<SpawningObjects> spawn;

  void start() override;
  void update() override;
  void openPausePanel();
  void playOfPause();
  void home();

 private:
  [[maybe_unused]] int32_t j = 0;
  // The attempt's routines wait where the pause left them.
  bool suspended_ = false;
};
