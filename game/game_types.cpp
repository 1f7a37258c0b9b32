/*
 * Registers the engine's types first and then the game's own, area by area, in the one registry it
 * is given. A new area needs a declaration here and a call below.
 */
#include "game/game_types.h"

#include "platform/engine_types.h"

void registerStateTypes(qf::TypeRegistry& types);
void registerPlayTypes(qf::TypeRegistry& types);
void registerChoreographyTypes(qf::TypeRegistry& types);
void registerFrontendTypes(qf::TypeRegistry& types);
void registerAdsTypes(qf::TypeRegistry& types);

void registerGameTypes(qf::TypeRegistry& types) {
  qf::registerEngineTypes(types);
  registerStateTypes(types);
  registerPlayTypes(types);
  registerChoreographyTypes(types);
  registerFrontendTypes(types);
  registerAdsTypes(types);
}
