/*
 * Turns two stored settings into yes or no; the -1 default sends an absent motion setting to the
 * system's answer, like any odd value.
 */
#include "game/state/player_preferences.h"

#include "game/state/settings_keys.h"

namespace game {

bool reducedMotion(const qf::World& world) {
  switch (world.settings().getInt(keys::kReducedMotion, -1)) {
    case 0:
      return false;
    case 1:
      return true;
    default:
      return world.systemReducesMotion();
  }
}

bool hapticsOn(const qf::SettingsStore& settings) { return settings.getInt(keys::kHaptics, 0) != 1; }

}  // namespace game
