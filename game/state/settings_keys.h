#pragma once
// The keys of the persisted settings.
#include <string>

namespace keys {

inline const std::string kSound = "sound";  // 0 = sound on, 1 = sound off
inline const std::string kHaptics = "haptics";  // 0 = on, 1 = off; absent: on
// 0 = off, 1 = on; absent: as the device asks (a browser's prefers-reduced-motion)
inline const std::string kReducedMotion = "reducedMotion";

inline const std::string kHighestScorePrefix = "Quillfen_Level_highestScore_";
inline const std::string kUnlockedPrefix = "Quillfen_Level_is_Unlocked_";

// Best score of level L.
inline std::string highestScore(int level) { return kHighestScorePrefix + std::to_string(level); }
// Unlock flag n: level n + 1 is unlocked when it is 1.
inline std::string unlocked(int n) { return kUnlockedPrefix + std::to_string(n); }

}  // namespace keys
