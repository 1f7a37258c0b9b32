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
    geometryVersion_ = newGeometryVersion();
  }
  // For a change in place: counts as a change of shape.
  Geometry& editGeometry() {
    geometryVersion_ = newGeometryVersion();
    return geometry_;
  }
  // Goes up with every change of the geometry: what is made from it is made again only
  // then.
  uint64_t geometryVersion() const { return geometryVersion_; }

  Color color{};
  Color outline{0, 0, 0, 0};
  float outlineWidth = 0;
  // Diagonal stripes of this colour across the fill, `stripeWidth` world units wide with
  // gaps twice as wide, so the fill still shows most (in the object's own space, so they
  // turn and scale with it).
  Color stripes{0, 0, 0, 0};
  float stripeWidth = 0;
  int layer = 0;
  std::string collider = "none";  // none, solid, trigger
  void loaded(ReferenceResolver& content) override;

  // The renderer's: where it keeps the pieces of this geometry (shared by the clones of a
  // template, which hold the same version), and the colours as last converted.
  struct Drawn {
    uint64_t epoch = 0;  // of the renderer's store that `pieces` points into
    uint64_t version = 0;
    int sides = 0;
    const void* pieces = nullptr;
    Color fillFrom{-1, -1, -1, -1}, edgeFrom{-1, -1, -1, -1}, stripesFrom{-1, -1, -1, -1};
    Rgba fill{}, edge{}, stripes{};
    // The draw that showed it last, and when it came into sight beyond the picture (it
    // fades in there); a shape that was not in the draw before comes into sight again.
    uint64_t lastDraw = 0;
    double appeared = -1e9;
  };
  mutable Drawn drawn;

 private:
  Geometry geometry_;
  uint64_t geometryVersion_ = newGeometryVersion();
};

// Content motion: moves its object at a steady world velocity.
class Drift : public Cloneable<Drift, Behaviour> {
 public:
  Vec3 velocity{};
  void update() override;
};

}  // namespace qf
