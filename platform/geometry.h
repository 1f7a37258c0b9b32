#pragma once
// Vector shapes described by content. The same description draws a part and makes its
// collider, so what the player sees is what hits.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/math.h"

namespace qf {

struct Geometry {
  enum class Kind { Circle, Box, Polygon, Ring, Star, Capsule };
  Kind kind = Kind::Circle;
  float radius = 0.5f;       // circle, ring (outer), star (outer), capsule (end radius)
  float innerRadius = 0.3f;  // ring, star
  Vec2 size{1, 1};           // box (width, height); capsule (length between end centres, -)
  int points = 5;            // star tips; ring and circle segments when drawn (0 = automatic)
  std::vector<Vec2> vertices;  // polygon, counter-clockwise, convex
  Vec2 offset{};             // centre in the object's local space
  float rotation = 0;        // degrees, about the offset

  // Throws SceneError with a clear message on bad content.
  static Geometry fromJson(const nlohmann::json& j);

  bool operator==(const Geometry& o) const;
  bool operator!=(const Geometry& o) const { return !(*this == o); }
};

// The area of a polygon's outline, positive when it runs counter-clockwise.
float signedArea(const std::vector<Vec2>& outline);

// The shape split into convex polygons (each at most 8 vertices, counter-clockwise) in
// the object's local space. A circle comes back as one polygon of `segments` sides.
std::vector<std::vector<Vec2>> convexPieces(const Geometry& g, int circleSegments = 24);

}  // namespace qf
