#pragma once
// The player's settings beyond the sound switch, kept in the settings store with the rest
// of the progress (keys in settings_keys.h):
//
//   "musicVolume", "effectsVolume"  0 to 100 (%); absent = 100
//   "haptics"                       0 = on, 1 = off; absent = on
//   "gameSpeed"                     100, 90, 80 or 70 (%); absent = 100
//   "reducedMotion"                 0 = off, 1 = on; absent = as the system asks
//
// A stored value outside these (a damaged or hand-edited file) counts as absent, and the
// game says so in one warning per setting and run; the value stays stored until the
// player chooses another.
#include <array>
#include <cstdint>

#include "platform/world.h"

namespace game {

// The game speeds a player may choose, fastest first.
inline constexpr std::array<int32_t, 4> kGameSpeeds = {100, 90, 80, 70};
inline constexpr int32_t kFullSpeed = 100;
inline constexpr int32_t kVolumeStep = 10;

int32_t musicVolume(const qf::World& world);
int32_t effectsVolume(const qf::World& world);
bool hapticsOn(const qf::World& world);
int32_t gameSpeed(const qf::World& world);
// Whether the player asked for less movement: the setting, else the system's preference.
bool reducedMotion(const qf::World& world);
// Whether the setting is stored at all (the system's preference rules while it is not).
bool reducedMotionChosen(const qf::World& world);

// Each writes the setting; a volume is kept within 0 to 100, a game speed must be one of
// kGameSpeeds (another is ignored). The volumes reach the sounds at once.
void setMusicVolume(qf::World& world, int32_t percent);
void setEffectsVolume(qf::World& world, int32_t percent);
void setHaptics(qf::World& world, bool on);
void setGameSpeed(qf::World& world, int32_t percent);
void setReducedMotion(qf::World& world, bool on);

// The next speed from `percent` in `direction` (-1 slower, +1 faster), staying at the ends.
int32_t steppedGameSpeed(int32_t percent, int direction);
bool isGameSpeed(int32_t percent);

// Tells the engine the volumes of the music and the effects, as the settings have them.
void applyVolumes(qf::World& world);

}  // namespace game
