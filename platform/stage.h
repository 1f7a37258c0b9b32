#pragma once
// The fixed picture a game is drawn in, as the game configures it: a canvas of
// canvasWidth x canvasHeight pixels (origin top left) that shows the play field from
// -fieldHalfWidth to fieldHalfWidth across and -fieldHalfHeight to fieldHalfHeight up.
// The engine's screen points are canvas pixels with the origin at the bottom left.
#include <algorithm>

#include "platform/math.h"

namespace qf {

struct Stage {
  float canvasWidth;
  float canvasHeight;
  float fieldHalfWidth;
  float fieldHalfHeight;

  // Canvas pixels per world unit (the field is drawn to the same scale both ways).
  float pixelsPerUnit() const { return canvasHeight / (2 * fieldHalfHeight); }
  Vec2 worldToCanvas(Vec2 w) const {
    return {(w.x + fieldHalfWidth) * (canvasWidth / (2 * fieldHalfWidth)),
            canvasHeight - (w.y + fieldHalfHeight) * (canvasHeight / (2 * fieldHalfHeight))};
  }
  // Canvas pixels (top left origin) to screen points (bottom left origin), and back.
  Vec2 canvasToScreen(Vec2 c) const { return {c.x, canvasHeight - c.y}; }
  Vec2 screenToCanvas(Vec2 s) const { return {s.x, canvasHeight - s.y}; }
  bool insideCanvas(Vec2 c) const {
    return c.x >= 0 && c.x < canvasWidth && c.y >= 0 && c.y < canvasHeight;
  }
  Vec2 clampToCanvas(Vec2 c) const {
    return {std::clamp(c.x, 0.0f, canvasWidth), std::clamp(c.y, 0.0f, canvasHeight)};
  }
};

}  // namespace qf
