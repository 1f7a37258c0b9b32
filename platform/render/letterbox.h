#pragma once
// The stage's canvas fitted into a window of any size: scaled to fit, centred, with bars
// on the two sides that are too long.
#include <algorithm>

#include "platform/math.h"
#include "platform/stage.h"

namespace qf {

struct Letterbox {
  float canvasWidth = 1, canvasHeight = 1;
  // Renderer output pixels and window coordinates (they differ on high-density screens).
  float outputWidth = 1, outputHeight = 1;
  float windowWidth = 1, windowHeight = 1;
  // Output pixels per canvas pixel, and where the canvas's top left corner is.
  float scale = 1, offsetX = 0, offsetY = 0;

  static Letterbox fit(const Stage& stage, float outputW, float outputH, float windowW,
                       float windowH) {
    Letterbox b;
    b.canvasWidth = stage.canvasWidth;
    b.canvasHeight = stage.canvasHeight;
    b.outputWidth = std::max(outputW, 1.0f);
    b.outputHeight = std::max(outputH, 1.0f);
    b.windowWidth = std::max(windowW, 1.0f);
    b.windowHeight = std::max(windowH, 1.0f);
    b.scale = std::min(b.outputWidth / b.canvasWidth, b.outputHeight / b.canvasHeight);
    b.offsetX = (b.outputWidth - b.canvasWidth * b.scale) / 2;
    b.offsetY = (b.outputHeight - b.canvasHeight * b.scale) / 2;
    return b;
  }

  Vec2 canvasToOutput(Vec2 c) const { return {offsetX + c.x * scale, offsetY + c.y * scale}; }
  Vec2 outputToCanvas(Vec2 o) const { return {(o.x - offsetX) / scale, (o.y - offsetY) / scale}; }
  Vec2 windowToCanvas(Vec2 w) const {
    return outputToCanvas({w.x * outputWidth / windowWidth, w.y * outputHeight / windowHeight});
  }
  bool insideCanvas(Vec2 c) const {
    return c.x >= 0 && c.x < canvasWidth && c.y >= 0 && c.y < canvasHeight;
  }
  Vec2 clampToCanvas(Vec2 c) const {
    return {std::clamp(c.x, 0.0f, canvasWidth), std::clamp(c.y, 0.0f, canvasHeight)};
  }
};

}  // namespace qf
