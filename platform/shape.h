#pragma once
#include <cstdint>
#include <utility>

#include "platform/component.h"
#include "platform/geometry.h"
#include "platform/render/colour.h"
#include "platform/ui.h"

namespace qf {

// A filled vector shape in the world, drawn by the desktop and web backends in layer
// order. With `collider` set to solid or trigger, loading also gives the object a
// Collider of the same geometry.
class Shape : public Cloneable<Shape> {
 public:
  const Geometry& geometry() const { return geometry_; }
  void setGeometry(Geometry g) {
    geometry_ = std::move(g);
    ++geometryVersion_;
  }
  // For a change in place: counts as a change of shape.
  Geometry& editGeometry() {
    ++geometryVersion_;
    return geometry_;
  }
  // Goes up with every change of the geometry: what is made from it is made again only
  // then.
  uint32_t geometryVersion() const { return geometryVersion_; }

  Color color{};
  Color outline{0, 0, 0, 0};
  float outlineWidth = 0;
  int layer = 0;
  std::string collider = "none";  // none, solid, trigger
  void loaded() override;

  // The renderer's: the pieces of the shape in the object's space, made at `segments`
  // sides for round parts from geometry version `version`, grown by the outline, and the
  // colours as last converted. A clone (and a part used again) keeps them.
  struct Drawn {
    uint32_t version = 0;
    int segments = 0;
    ConvexPieces local;
    // How far each of their corners moves for an outline one unit wide.
    std::vector<Vec2> mitres;
    Color fillFrom{-1, -1, -1, -1}, edgeFrom{-1, -1, -1, -1};
    Rgba fill{}, edge{};
  };
  mutable Drawn drawn;

 private:
  Geometry geometry_;
  uint32_t geometryVersion_ = 1;
};

// Content motion: moves its object at a steady world velocity.
class Drift : public Cloneable<Drift, Behaviour> {
 public:
  Vec3 velocity{};
  void update() override;
};

}  // namespace qf
