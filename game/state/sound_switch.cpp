/*
 * Reads the sound setting as a three-way state and writes it as 0 or 1.
 */
#include "game/state/sound_switch.h"

#include "game/state/settings_keys.h"

namespace game {

int32_t storedSound(const qf::SettingsStore& settings, int32_t absent) {
  return settings.getInt(keys::kSound, absent);
}

SoundSwitch soundSwitch(const qf::SettingsStore& settings) {
  // With nothing stored this reads 0, the declared default, so sound is on.
  switch (storedSound(settings)) {
    case 0:
      return SoundSwitch::On;
    case 1:
      return SoundSwitch::Off;
    default:
      return SoundSwitch::Neither;
  }
}

void setSoundSwitch(qf::SettingsStore& settings, bool on) {
  settings.setInt(keys::kSound, on ? 0 : 1);
}

}  // namespace game
