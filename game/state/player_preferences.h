#pragma once
// What the player asked of the game's feel, kept as settings: less motion ("reducedMotion":
// 1 on, 0 off, anything else the device's own preference) and the phone's buzzes
// ("haptics": 1 off, anything else on).
#include "platform/services.h"
#include "platform/world.h"

namespace game {

bool reducedMotion(const qf::World& world);
bool hapticsOn(const qf::SettingsStore& settings);

}  // namespace game
