#pragma once
// How the saved settings combine when two copies of the game share them (two windows, two
// browser tabs): progress only grows, so an unlock stays open and a best score only rises;
// the sound switch, and anything else, is as the copy that set it last left it.
#include <string>

#include "platform/settings_merge.h"

namespace keys {

qf::SettingMerge progressMerge(const std::string& key);

}  // namespace keys
