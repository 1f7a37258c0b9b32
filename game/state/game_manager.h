#pragma once
#include "platform/component.h"

// The state holder that survives scene loads (the game's state itself is the World's:
// game_state.h). A later holder gives way. The first one sets the player's volumes.
class GameManager : public qf::Behaviour {
 public:
  void awake() override;
};
