#pragma once
// The player's sound switch, kept as the "sound" setting: 0 on, 1 off. Sounds play when it
// is on; a stored value that is neither (a damaged file) neither starts nor stops the
// play scene's music.
#include <cstdint>

#include "platform/services.h"

namespace game {

enum class SoundSwitch { On, Off, Neither };

SoundSwitch soundSwitch(const qf::SettingsStore& settings);
inline bool soundOn(const qf::SettingsStore& settings) {
  return soundSwitch(settings) == SoundSwitch::On;
}
// The value as stored (`absent` when there is none), for the menu's log lines.
int32_t storedSound(const qf::SettingsStore& settings, int32_t absent = 0);
void setSoundSwitch(qf::SettingsStore& settings, bool on);

}  // namespace game
