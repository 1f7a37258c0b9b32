#include "game/frontend/ui_manager.h"

#include "game/state/settings_keys.h"
#include "platform/world.h"

void UIManager::LevelUnlock(int level) {
  if (qf::World* w = qf::World::current()) w->settings().setInt(keys::unlocked(level), 1);
}
