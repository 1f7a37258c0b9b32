#include "game/state/game_manager.h"

#include "game/state/game_state.h"
#include "game/state/player_settings.h"
#include "platform/world.h"

void GameManager::awake() {
  qf::Handle<GameManager>& holder = game::gameState(world()).holder;
  if (!holder.get()) {
    holder = this;
    object().setSurviveLoads(true);
    // The player's volumes hold from the first sound on.
    game::applyVolumes(world());
  } else {
    // A later holder gives way: only this component goes, its object stays.
    world().destroyComponent(*this);
  }
}
