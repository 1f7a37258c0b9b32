#pragma once
// The keys of the persisted settings.
#include <string>

namespace keys {

inline const std::string kSound = "sound";  // 0 = sound on, 1 = sound off

// Best score of level L.
inline std::string highestScore(int level) {
  return "Quillfen_Level_highestScore_" + std::to_string(level);
}
// Unlock flag n: level n + 1 is unlocked when it is 1.
inline std::string unlocked(int n) { return "Quillfen_Level_is_Unlocked_" + std::to_string(n); }

}  // namespace keys
