#pragma once
// The player's progress as the settings store keeps it: which levels are unlocked and the
// best score of each, at full speed and, apart from it, at a slower game speed. The one
// place that knows the keys' forms (settings_keys.h) for them.
#include <cstdint>

#include "platform/services.h"

namespace game {

class Progress {
 public:
  explicit Progress(qf::SettingsStore& settings) : settings_(settings) {}

  // Level `level` is open: its flag (kept under the level number less one) is 1.
  bool unlocked(int32_t level) const { return unlockFlag(level) == 1; }
  // The flag as stored (0 when there is none), for the menu's log of its markers.
  int32_t unlockFlag(int32_t level) const;
  // Progress only grows: nothing writes a flag back to 0.
  void unlock(int32_t level);

  // The best score stored for `level`, or `absent` when there is none.
  int32_t best(int32_t level, int32_t absent = 0) const;
  void setBest(int32_t level, int32_t score);
  // The same for attempts at a slower game speed.
  int32_t slowerBest(int32_t level, int32_t absent = 0) const;
  void setSlowerBest(int32_t level, int32_t score);
  // One of the two: the slower one when `slower`.
  int32_t best(int32_t level, bool slower, int32_t absent) const {
    return slower ? slowerBest(level, absent) : best(level, absent);
  }
  void setBest(int32_t level, bool slower, int32_t score) {
    if (slower)
      setSlowerBest(level, score);
    else
      setBest(level, score);
  }

 private:
  qf::SettingsStore& settings_;
};

}  // namespace game
