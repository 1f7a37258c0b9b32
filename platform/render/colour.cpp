/*
 * Converts float colours to 8-bit ones and blends those, rounding to the nearest step.
 */
#include "platform/render/colour.h"

#include <algorithm>
#include <cmath>

namespace qf {
namespace {
uint8_t channel(float v) {
  // Clamped before the cast, so 1.2 gives 255 instead of wrapping round.
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

Rgba toRgba(const Color& c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }

Rgba multiply(Rgba a, Rgba b) {
  // Adding 127 rounds the division: 100 * 150 gives 59, where plain truncation gives 58.
  auto m = [](uint8_t x, uint8_t y) { return static_cast<uint8_t>((x * y + 127) / 255); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

Rgba mix(Rgba a, Rgba b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  auto m = [t](uint8_t x, uint8_t y) {
    return static_cast<uint8_t>(std::lround(x + (static_cast<float>(y) - x) * t));
  };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

Rgba faded(Rgba c, uint8_t alpha) {
  c.a = static_cast<uint8_t>((c.a * alpha + 127) / 255);
  return c;
}

}  // namespace qf
