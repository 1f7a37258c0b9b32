#pragma once
// 8-bit colours as the backends draw them.
#include <cstdint>

#include "platform/ui.h"

namespace qf {

struct Rgba {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  bool operator!=(const Rgba& o) const { return !(*this == o); }
};

Rgba toRgba(const Color& c);
// 0xRRGGBBAA.
constexpr Rgba rgba(uint32_t hex) {
  return {static_cast<uint8_t>(hex >> 24), static_cast<uint8_t>(hex >> 16),
          static_cast<uint8_t>(hex >> 8), static_cast<uint8_t>(hex)};
}
// Component-wise product (tinting), alpha included.
Rgba multiply(Rgba a, Rgba b);
Rgba mix(Rgba a, Rgba b, float t);
// The colour with its alpha multiplied by `alpha` (0..255).
Rgba faded(Rgba c, uint8_t alpha);

}  // namespace qf
