#pragma once
// The portrait 450 x 800 canvas fitted into a window of any size: scaled to fit, centred,
// with bars on the two sides that are too long.
#include <algorithm>

#include "platform/math.h"

namespace qf {

struct Letterbox {
  static constexpr float kCanvasWidth = 450;
  static constexpr float kCanvasHeight = 800;

  // Renderer output pixels and window coordinates (they differ on high-density screens).
  float outputWidth = kCanvasWidth, outputHeight = kCanvasHeight;
  float windowWidth = kCanvasWidth, windowHeight = kCanvasHeight;
  // Output pixels per canvas pixel, and where the canvas's top left corner is.
  float scale = 1, offsetX = 0, offsetY = 0;

  static Letterbox fit(float outputW, float outputH, float windowW, float windowH) {
    Letterbox b;
    b.outputWidth = std::max(outputW, 1.0f);
    b.outputHeight = std::max(outputH, 1.0f);
    b.windowWidth = std::max(windowW, 1.0f);
    b.windowHeight = std::max(windowH, 1.0f);
    b.scale = std::min(b.outputWidth / kCanvasWidth, b.outputHeight / kCanvasHeight);
    b.offsetX = (b.outputWidth - kCanvasWidth * b.scale) / 2;
    b.offsetY = (b.outputHeight - kCanvasHeight * b.scale) / 2;
    return b;
  }

  Vec2 canvasToOutput(Vec2 c) const { return {offsetX + c.x * scale, offsetY + c.y * scale}; }
  Vec2 outputToCanvas(Vec2 o) const { return {(o.x - offsetX) / scale, (o.y - offsetY) / scale}; }
  Vec2 windowToCanvas(Vec2 w) const {
    return outputToCanvas({w.x * outputWidth / windowWidth, w.y * outputHeight / windowHeight});
  }
  static bool insideCanvas(Vec2 c) {
    return c.x >= 0 && c.x < kCanvasWidth && c.y >= 0 && c.y < kCanvasHeight;
  }
  static Vec2 clampToCanvas(Vec2 c) {
    return {std::clamp(c.x, 0.0f, kCanvasWidth), std::clamp(c.y, 0.0f, kCanvasHeight)};
  }
  // Canvas pixels (top left origin) to the engine's screen pixels (bottom left origin).
  static Vec2 canvasToScreen(Vec2 c) { return {c.x, kCanvasHeight - c.y}; }
};

}  // namespace qf
