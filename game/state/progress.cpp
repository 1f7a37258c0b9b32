/*
 * Maps each level to its settings keys and leaves the level numbers unchecked. Best scores use the
 * level's own number, and the two speeds have separate keys.
 */
#include "game/state/progress.h"

#include "game/state/level_number.h"
#include "game/state/settings_keys.h"

namespace game {

int32_t Progress::unlockFlag(int32_t level) const {
  // Level 1's flag is under 0; levelPlus keeps the lowest 32-bit number from overflowing when one
  // is taken off.
  return settings_.getInt(keys::unlocked(levelPlus(level, -1)), 0);
}

void Progress::unlock(int32_t level) { settings_.setInt(keys::unlocked(levelPlus(level, -1)), 1); }

int32_t Progress::best(int32_t level, int32_t absent) const {
  return settings_.getInt(keys::highestScore(level), absent);
}

void Progress::setBest(int32_t level, int32_t score) {
  settings_.setInt(keys::highestScore(level), score);
}

int32_t Progress::slowerBest(int32_t level, int32_t absent) const {
  return settings_.getInt(keys::slowerHighestScore(level), absent);
}

void Progress::setSlowerBest(int32_t level, int32_t score) {
  settings_.setInt(keys::slowerHighestScore(level), score);
}

}  // namespace game
