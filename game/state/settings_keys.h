#pragma once
// The keys of the persisted settings.
#include <string>

namespace keys {

inline const std::string kSound = "sound";  // 0 = sound on, 1 = sound off

inline const std::string kHighestScorePrefix = "Quillfen_Level_highestScore_";
inline const std::string kUnlockedPrefix = "Quillfen_Level_is_Unlocked_";
// The best score of a level reached at a slower game speed, kept apart from the other.
inline const std::string kSlowerHighestScorePrefix = "Quillfen_Level_slowerHighestScore_";

// The player's settings (player_settings.h has their values and defaults).
inline const std::string kMusicVolume = "musicVolume";      // 0 to 100 (%)
inline const std::string kEffectsVolume = "effectsVolume";  // 0 to 100 (%)
inline const std::string kHaptics = "haptics";              // 0 = on, 1 = off
inline const std::string kGameSpeed = "gameSpeed";          // 100, 90, 80 or 70 (%)
inline const std::string kReducedMotion = "reducedMotion";  // 0 = off, 1 = on

// Best score of level L.
inline std::string highestScore(int level) { return kHighestScorePrefix + std::to_string(level); }
// Best score of level L at a slower game speed.
inline std::string slowerHighestScore(int level) {
  return kSlowerHighestScorePrefix + std::to_string(level);
}
// Unlock flag n: level n + 1 is unlocked when it is 1.
inline std::string unlocked(int n) { return kUnlockedPrefix + std::to_string(n); }

}  // namespace keys
