#pragma once
#include <cstdint>

#include "platform/component.h"
#include "platform/entity.h"

// The state holder that survives scene loads, and the class-wide game state it keeps.
class GameManager : public qf::Behaviour {
 public:
  static inline bool isGameRunning = false;
  static inline bool MusicSoundOnOff = true;
  static inline qf::Handle<GameManager> gm;
  static inline int32_t selectedLevel = 0;

  void awake() override;
};
