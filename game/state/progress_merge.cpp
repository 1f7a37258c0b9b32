/*
 * Maps a setting's key to its merge rule by the key's prefix.
 */
#include "game/state/progress_merge.h"

#include "game/state/settings_keys.h"

namespace keys {

qf::SettingMerge progressMerge(const std::string& key) {
  // Searching back from 0 can match only at the start.
  if (key.rfind(kHighestScorePrefix, 0) == 0 || key.rfind(kSlowerHighestScorePrefix, 0) == 0)
    return {qf::SettingMerge::Kind::Highest};
  if (key.rfind(kUnlockedPrefix, 0) == 0) return {qf::SettingMerge::Kind::Sticky, 1};
  return {};
}

}  // namespace keys
