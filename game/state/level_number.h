#pragma once
// Level numbers reach the game from the menu, the command line and button arguments, and
// none of them is checked against the twenty levels. Stepping from one level number to
// another therefore stops at the ends of the 32-bit range instead of overflowing.
#include <cstdint>
#include <limits>

// The most levels the content may have (the catalogue lists them; a level script names
// its own): far more than a menu shows.
constexpr int32_t kMaxLevels = 999;

inline int32_t levelPlus(int32_t level, int32_t step) {
  int32_t out = 0;
  if (__builtin_add_overflow(level, step, &out))
    return step > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
  return out;
}
