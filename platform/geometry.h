#pragma once
// Vector shapes described by content. The same description draws a part and makes its
// collider, so what the player sees is what hits.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/math.h"

namespace qf {

struct Geometry {
  enum class Kind { Circle, Box, Polygon, Ring, Star, Capsule };
  Kind kind = Kind::Circle;
  float radius = 0.5f;         // circle, ring (outer), star (outer), capsule (end radius)
  float innerRadius = 0.3f;    // ring, star
  Vec2 size{1, 1};             // box (width, height); capsule (length between end centres, -)
  int points = 5;              // star tips; ring and circle segments when drawn (0 = automatic)
  std::vector<Vec2> vertices;  // polygon, counter-clockwise, convex
  Vec2 offset{};               // centre in the object's local space
  float rotation = 0;          // degrees, about the offset

  // Throws SceneError with a clear message on bad content.
  static Geometry fromJson(const nlohmann::json& j);

  bool operator==(const Geometry& o) const;
  bool operator!=(const Geometry& o) const { return !(*this == o); }
};

// A number no geometry had before: what a shape or collider calls the geometry it holds,
// kept by its copies (clones of a template share what is made from it) and new with every
// change.
uint64_t newGeometryVersion();

// The area of a polygon's outline, positive when it runs counter-clockwise.
float signedArea(const std::vector<Vec2>& outline);
float signedArea(const Vec2* outline, size_t count);

// Convex polygons kept one after another in one list of points: piece i runs from
// ends[i - 1] (0 for the first) to ends[i].
struct ConvexPieces {
  std::vector<Vec2> points;
  std::vector<uint32_t> ends;
  size_t count() const { return ends.size(); }
  const Vec2* begin(size_t i) const { return points.data() + (i == 0 ? 0 : ends[i - 1]); }
  const Vec2* end(size_t i) const { return points.data() + ends[i]; }
};

// The shape split into convex polygons (each at most 8 vertices, counter-clockwise) in
// the object's local space. A circle comes back as one polygon of `segments` sides.
std::vector<std::vector<Vec2>> convexPieces(const Geometry& g, int circleSegments = 24);
// The same into `out`, whose storage is kept: a shape made again at another number of
// sides allocates nothing once its lists are long enough.
void convexPieces(const Geometry& g, int circleSegments, ConvexPieces& out);

}  // namespace qf
