/*
 * Ties the GameManager type to its name in the given registry.
 */
#include "game/state/game_manager.h"
#include "platform/type_registry.h"

void registerStateTypes(qf::TypeRegistry& types) { types.add<GameManager>("GameManager"); }
