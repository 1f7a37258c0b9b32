#pragma once
#include "platform/math.h"

namespace qf {

// The main camera: maps screen pixels (origin bottom left, y up) to the play field.
// The picture is always the portrait field x in [-2.8, 2.8], y in [-5, 5].
class Camera {
 public:
  static constexpr float kFieldHalfWidth = 2.8f;
  static constexpr float kFieldHalfHeight = 5.0f;

  Camera(float screenWidth = 450, float screenHeight = 800)
      : width_(screenWidth), height_(screenHeight) {}

  float screenWidth() const { return width_; }
  float screenHeight() const { return height_; }
  void setScreenSize(float w, float h) {
    width_ = w;
    height_ = h;
  }

  // Screen point at a depth to world point; the depth becomes the world z.
  Vec3 screenToWorld(Vec3 screen) const {
    return {-kFieldHalfWidth + screen.x * (2 * kFieldHalfWidth / width_),
            -kFieldHalfHeight + screen.y * (2 * kFieldHalfHeight / height_), screen.z};
  }
  Vec2 worldToScreen(Vec2 world) const {
    return {(world.x + kFieldHalfWidth) * (width_ / (2 * kFieldHalfWidth)),
            (world.y + kFieldHalfHeight) * (height_ / (2 * kFieldHalfHeight))};
  }

 private:
  float width_, height_;
};

}  // namespace qf
