#pragma once
#include "platform/component.h"
#include "platform/entity.h"

// The menu's manager.
class UIManager : public qf::Behaviour {
 public:
  static inline qf::Handle<UIManager> instance;

  // Writes unlock flag `level`. Class-wide: it touches only the settings, so the play
  // scene can call it while no menu exists.
  static void LevelUnlock(int level);
};
