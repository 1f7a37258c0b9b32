#pragma once
// Real time between the page's animation frames as the game's clock takes it
// (microseconds), clamped: a stall (a hidden tab, a busy phone) never throws the game
// ahead, and the first frame after a start or a return is one display refresh.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/clock.h"

namespace qf {

constexpr int64_t kFirstFrameMicros = 16'667;

inline int64_t frameMicros(double previousMs, double nowMs) {
  const double micros = (nowMs - previousMs) * 1000.0;
  if (!std::isfinite(micros)) return kFirstFrameMicros;
  return std::clamp<int64_t>(std::llround(micros), 1, kMaxFrameMicros);
}

}  // namespace qf
