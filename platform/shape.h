#pragma once
#include "platform/component.h"
#include "platform/geometry.h"
#include "platform/ui.h"

namespace qf {

// A filled vector shape in the world, drawn by the desktop and web backends in layer
// order. With `collider` set to solid or trigger, loading also gives the object a
// Collider of the same geometry.
class Shape : public Cloneable<Shape> {
 public:
  Geometry geometry;
  Color color{};
  Color outline{0, 0, 0, 0};
  float outlineWidth = 0;
  int layer = 0;
  std::string collider = "none";  // none, solid, trigger
  void loaded(ReferenceResolver& content) override;
};

// Content motion: moves its object at a steady world velocity.
class Drift : public Cloneable<Drift, Behaviour> {
 public:
  Vec3 velocity{};
  void update() override;
};

}  // namespace qf
