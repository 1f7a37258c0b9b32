#include "game/state/game_manager.h"

#include "platform/world.h"

void GameManager::awake() {
  if (!gm.get()) {
    gm = this;
    object().setSurviveLoads(true);
  } else {
    // A later holder gives way: only this component goes, its object stays.
    world().destroyComponent(*this);
  }
}
