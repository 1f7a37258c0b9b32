#pragma once
#include "platform/math.h"
#include "platform/stage.h"

namespace qf {

// The main camera: maps screen points (origin bottom left, y up) to the play field. It
// always shows the stage's whole field; the screen is the stage's canvas.
class Camera {
 public:
  explicit Camera(const Stage& stage)
      : halfWidth_(stage.fieldHalfWidth),
        halfHeight_(stage.fieldHalfHeight),
        width_(stage.canvasWidth),
        height_(stage.canvasHeight) {}

  float screenWidth() const { return width_; }
  float screenHeight() const { return height_; }

  // Screen point at a depth to world point; the depth becomes the world z.
  Vec3 screenToWorld(Vec3 screen) const {
    return {-halfWidth_ + screen.x * (2 * halfWidth_ / width_),
            -halfHeight_ + screen.y * (2 * halfHeight_ / height_), screen.z};
  }
  Vec2 worldToScreen(Vec2 world) const {
    return {(world.x + halfWidth_) * (width_ / (2 * halfWidth_)),
            (world.y + halfHeight_) * (height_ / (2 * halfHeight_))};
  }

 private:
  float halfWidth_, halfHeight_;
  float width_, height_;
};

}  // namespace qf
