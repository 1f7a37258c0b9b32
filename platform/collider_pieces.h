#pragma once
// How a collider's geometry becomes the convex Box2D shapes of its body at the object's
// scale. Used by the physics only.
#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

#include "platform/geometry.h"
#include "platform/math.h"

namespace qf::pieces {

// What a geometry is made of in its object's own space, before the object's scale:
// worked out once for each geometry.
struct Primitive {
  bool circle = false;
  Vec2 centre{};
  float radius = 0;
  // A polygon's outline; for a circle, the four fans (eight points each) it collides as
  // while it is squashed.
  std::vector<Vec2> outline;
  // A polygon's smallest distance between two of its points, smallest sine of a turn
  // between them, and area: how far it is from being welded or flattened by Box2D.
  float minDistance = 0;
  float minSine = 0;
  float area = 0;
  // A polygon's points in the order Box2D's hull puts them (when it keeps them all), for
  // the signs of the scale it was found at; none until then.
  uint8_t hull[b2_maxPolygonVertices] = {};
  uint8_t hullCount = 0;
  int hullSignX = 0, hullSignY = 0;
};

// The smallest of the primitives' measures that surelyPlainAt() looks at, gathered once.
struct PlainLimits {
  bool usable = true;         // every polygon has 3 to 8 points
  bool circles = false;       // some primitive is a circle
  float minRadius = 1e30f;    // of the circles
  float minDistance = 1e30f;  // of the polygons
  float minArea = 1e30f;
  float minSine = 1e30f;
};
PlainLimits limitsOf(const std::vector<Primitive>& primitives);

std::vector<Primitive> primitivesOf(const Geometry& g);
// The same, cutting the geometry into pieces in `scratch` (its storage kept).
std::vector<Primitive> primitivesOf(const Geometry& g, ConvexPieces& scratch);

// How far the shape reaches from its object's origin, unscaled.
float reachOf(const std::vector<Primitive>& primitives);

// One convex piece in body space (already scaled).
struct Piece {
  bool isCircle = false;
  b2CircleShape circle;
  b2PolygonShape polygon;
};

// The pieces at this scale, into `out` (cleared; its storage kept). Pieces too small or
// too thin for Box2D are left out: a part scaled to nothing never touches.
void build(const std::vector<Primitive>& primitives, Vec2 scale, std::vector<Piece>& out);

// Whether `pieces` are the plain ones: one circle for each circle, one polygon with all
// its points for each polygon.
bool plain(const std::vector<Primitive>& primitives, const std::vector<Piece>& pieces);
// Whether the pieces at this scale are surely plain, known without making them: every
// circle evenly scaled and big enough, every polygon far from being welded, thinned away
// or flattened. False says nothing.
bool surelyPlainAt(const std::vector<Primitive>& primitives, Vec2 scale);
bool surelyPlainAt(const PlainLimits& limits, Vec2 scale);

// The plain pieces at a scale at which they are surely plain, into `out`: the same
// shapes build() makes, but a polygon seen before at a scale of the same signs is
// scaled in the order of its hull, its normals and centroid worked out as Box2D's Set
// works them out, with no hull to wrap again.
void buildPlain(std::vector<Primitive>& primitives, Vec2 scale, std::vector<Piece>& out);

}  // namespace qf::pieces
