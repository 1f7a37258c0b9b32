#pragma once
// How the saved settings combine when two copies of the game share them (two windows, two
// browser tabs): progress only grows, so an unlock stays open and a best score (at full or
// at a slower game speed) only rises; the sound switch, the player's other settings and
// anything else are as the copy that set them last left them.
#include <string>

#include "platform/settings_merge.h"

namespace keys {

qf::SettingMerge progressMerge(const std::string& key);

}  // namespace keys
