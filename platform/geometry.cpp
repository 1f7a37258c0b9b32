/*
 * Reads a shape from JSON, checks it, and splits it into convex polygons. Geometry::fromJson
 * starts from the struct's defaults, overwrites the keys that are present, then checks the fields
 * the chosen kind uses; bad content ends in fail(), which throws SceneError with a "geometry: "
 * prefix. convexPieces relies on what those checks settle, such as counter-clockwise polygon
 * vertices, and writes each piece into one flat point list plus an end index, applying rotation
 * and offset last. The only state shared between calls is the counter behind newGeometryVersion.
 */
#include "platform/geometry.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <sstream>

#include "platform/content_numbers.h"
#include "platform/portable_math.h"
#include "platform/type_registry.h"

namespace qf {

// Exact float comparison over every field, including those the kind does not use: two circles that
// differ only in size are unequal. The vertex counts are compared first, so the loop below can
// index both lists.
bool Geometry::operator==(const Geometry& b) const {
  const Geometry& a = *this;
  if (a.kind != b.kind || a.radius != b.radius || a.innerRadius != b.innerRadius ||
      a.size.x != b.size.x || a.size.y != b.size.y || a.points != b.points ||
      a.offset.x != b.offset.x || a.offset.y != b.offset.y || a.rotation != b.rotation ||
      a.vertices.size() != b.vertices.size())
    return false;
  for (size_t i = 0; i < a.vertices.size(); ++i)
    if (a.vertices[i].x != b.vertices[i].x || a.vertices[i].y != b.vertices[i].y) return false;
  return true;
}

uint64_t newGeometryVersion() {
  // Only counts: which geometry came first means nothing, only that no two are alike.
  static std::atomic<uint64_t> last{0};
  // The increment and the read are one atomic step, so two threads cannot get the same number. The
  // first value handed out is 1.
  return ++last;
}

float signedArea(const std::vector<Vec2>& p) { return signedArea(p.data(), p.size()); }

// Shoelace sum: each edge adds the cross product of its two ends, and half the total is the area.
// The modulo closes the outline from the last vertex back to the first. For (0,0), (1,0), (1,1),
// (0,1) the terms are 0, 1, 1, 0, giving 1; the reverse order gives -1. An empty outline gives 0,
// as the loop and its modulo never run.
float signedArea(const Vec2* p, size_t n) {
  float a = 0;
  for (size_t i = 0; i < n; ++i) {
    const Vec2& u = p[i];
    const Vec2& v = p[(i + 1) % n];
    a += u.x * v.y - v.x * u.y;
  }
  return a / 2;
}

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kMaxPolygonVertices = 8;  // what one physics polygon can hold
constexpr int kMaxPoints = 256;
constexpr int kRingSegments = 16;

std::string num(float v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// Being noreturn lets readKind end in a call to it without returning a value.
[[noreturn]] void fail(const std::string& what) { throw SceneError("geometry: " + what); }

// A number within [-limit, limit].
float readNumber(const nlohmann::json& j, const char* key, float limit) {
  try {
    return content::number(j.at(key), std::string("'") + key + "'", -limit, limit);
  } catch (const SceneError& e) {
    // Thrown again through fail() so that a range error carries the same prefix as the other
    // errors here.
    fail(e.what());
  }
}

// Two numbers within [-limit, limit].
Vec2 readPair(const nlohmann::json& v, const std::string& what, float limit) {
  // The shape of the value is checked before the ranges, so the message can say what was found
  // instead of a pair.
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
    fail(what + " must be an array of two numbers, got " +
         (v.is_array() ? "an array of " + std::to_string(v.size()) + " entries"
                       : detail::jsonKind(v)));
  try {
    return {content::number(v[0], what + " x", -limit, limit),
            content::number(v[1], what + " y", -limit, limit)};
  } catch (const SceneError& e) {
    fail(e.what());
  }
}

Geometry::Kind readKind(const nlohmann::json& v) {
  if (!v.is_string()) fail("'kind' must be a string, got " + detail::jsonKind(v));
  const std::string k = v.get<std::string>();
  if (k == "circle") return Geometry::Kind::Circle;
  if (k == "box") return Geometry::Kind::Box;
  if (k == "polygon") return Geometry::Kind::Polygon;
  if (k == "ring") return Geometry::Kind::Ring;
  if (k == "star") return Geometry::Kind::Star;
  if (k == "capsule") return Geometry::Kind::Capsule;
  fail("unknown kind '" + k + "' (expected circle, box, polygon, ring, star or capsule)");
}

// Twice the signed area of triangle o, a, b: positive when the path o, a, b turns left, 0 when the
// three are in line.
float cross(Vec2 o, Vec2 a, Vec2 b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Makes the outline counter-clockwise; throws unless it is a convex polygon with area.
void checkConvex(std::vector<Vec2>& p) {
  // The area does two jobs: near zero it rejects outlines whose points lie on a line, and its sign
  // tells the direction. The reversal has to come before the loop, which takes a right turn as an
  // inward bend.
  const float area = signedArea(p);
  if (std::fabs(area) < 1e-8f) fail("polygon has no area");
  if (area < 0) std::reverse(p.begin(), p.end());
  // Every turn goes left and the turns add up to one full circle (a pentagram turns
  // left at each corner too, but twice round).
  float turning = 0;
  const size_t n = p.size();
  for (size_t i = 0; i < n; ++i) {
    const Vec2 a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
    // The small tolerance lets vertices in the middle of a straight edge pass despite rounding.
    if (cross(a, b, c) < -1e-7f)
      fail("polygon is not convex (vertex " + std::to_string((i + 1) % n) + " bends inwards)");
    const float d1 = pm::atan2(b.y - a.y, b.x - a.x);
    // The difference of two directions can be off by a full circle, so it is brought into (-pi,
    // pi]. Going from 170 to -170 degrees gives -340, which becomes the true left turn of 20.
    float turn = pm::atan2(c.y - b.y, c.x - b.x) - d1;
    while (turn <= -kPi) turn += 2 * kPi;
    while (turn > kPi) turn -= 2 * kPi;
    turning += turn;
  }
  // A square makes four turns of 90 degrees, 360 in all; a pentagram makes five of 144, 720 in
  // all, and is refused here.
  if (turning > 2 * kPi + 1e-3f) fail("polygon is not convex (its outline crosses itself)");
}

Vec2 polar(float radius, float radians) {
  return {radius * pm::cos(radians), radius * pm::sin(radians)};
}

// Appends one piece and leaves earlier ones alone. The end index is the running total of points,
// so a capsule with 24 segments gets ends 4, 28 and 52.
void regularPolygon(float radius, int sides, Vec2 centre, ConvexPieces& out) {
  for (int k = 0; k < sides; ++k) {
    const Vec2 p = polar(radius, 2 * kPi * static_cast<float>(k) / static_cast<float>(sides));
    out.points.push_back({centre.x + p.x, centre.y + p.y});
  }
  out.ends.push_back(static_cast<uint32_t>(out.points.size()));
}

void quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, ConvexPieces& out) {
  out.points.insert(out.points.end(), {a, b, c, d});
  out.ends.push_back(static_cast<uint32_t>(out.points.size()));
}

}  // namespace

Geometry Geometry::fromJson(const nlohmann::json& j) {
  if (!j.is_object()) fail("expected an object, got " + detail::jsonKind(j));
  Geometry g;
  // An absent key keeps the default from the struct. The checks wait until everything is read,
  // since the kind decides which fields matter.
  if (j.contains("kind")) g.kind = readKind(j["kind"]);
  if (j.contains("radius")) g.radius = readNumber(j, "radius", content::kMaxExtent);
  if (j.contains("innerRadius")) g.innerRadius = readNumber(j, "innerRadius", content::kMaxExtent);
  if (j.contains("rotation")) g.rotation = readNumber(j, "rotation", content::kMaxAngle);
  if (j.contains("size")) g.size = readPair(j["size"], "'size'", content::kMaxExtent);
  if (j.contains("offset")) g.offset = readPair(j["offset"], "'offset'", content::kMaxCoordinate);
  if (j.contains("points")) {
    const auto& v = j["points"];
    if (!v.is_number_integer()) fail("'points' must be an integer, got " + detail::jsonKind(v));
    // Read as 64 bits and range-checked before narrowing, so a huge number is refused instead of
    // wrapping into a valid int.
    const auto n = v.get<int64_t>();
    if (n < 0 || n > kMaxPoints)
      fail("'points' must be between 0 and " + std::to_string(kMaxPoints) + ", got " +
           std::to_string(n));
    g.points = static_cast<int>(n);
  }
  if (j.contains("vertices")) {
    const auto& v = j["vertices"];
    if (!v.is_array()) fail("'vertices' must be an array of [x, y], got " + detail::jsonKind(v));
    for (size_t i = 0; i < v.size(); ++i)
      g.vertices.push_back(readPair(v[i], "vertex " + std::to_string(i), content::kMaxCoordinate));
  }

  auto positive = [](float value, const char* what) {
    // Written as a negated test so that NaN fails as well.
    if (!(value > 0)) fail(std::string(what) + " must be greater than 0, got " + num(value));
    if (value < content::kMinExtent)
      fail(std::string(what) + " must be at least " + num(content::kMinExtent) + ", got " +
           num(value));
  };
  switch (g.kind) {
    case Kind::Circle:
      positive(g.radius, "'radius'");
      break;
    case Kind::Box:
      positive(g.size.x, "box width (size[0])");
      positive(g.size.y, "box height (size[1])");
      break;
    case Kind::Polygon: {
      const int n = static_cast<int>(g.vertices.size());
      if (n < 3 || n > kMaxPolygonVertices)
        fail("polygon needs 3 to " + std::to_string(kMaxPolygonVertices) + " vertices, got " +
             std::to_string(n));
      // May reverse g.vertices, so the stored polygon is counter-clockwise whichever way the
      // content listed it.
      checkConvex(g.vertices);
      break;
    }
    case Kind::Ring:
    case Kind::Star:
      positive(g.radius, "'radius'");
      positive(g.innerRadius, "'innerRadius'");
      // Defaults count here too: a ring that gives only a radius of 0.2 is refused, because
      // innerRadius is still 0.3.
      if (g.innerRadius >= g.radius)
        fail("'innerRadius' (" + num(g.innerRadius) + ") must be less than 'radius' (" +
             num(g.radius) + ")");
      if (g.kind == Kind::Star && g.points < 3)
        fail("a star needs at least 3 points, got " + std::to_string(g.points));
      break;
    case Kind::Capsule:
      positive(g.radius, "'radius'");
      positive(g.size.x, "capsule length (size[0])");
      break;
  }
  return g;
}

// Local shapes before the offset and rotation, each counter-clockwise:
//   circle   one polygon of N vertices on the radius, vertex k at angle 360*k/N from +x;
//            N = points when points >= 8, otherwise circleSegments (drawing fans it out).
//   box      one quad: bottom-left, bottom-right, top-right, top-left.
//   polygon  its vertices as given (already counter-clockwise).
//   ring     N trapezoids, N = points when points >= 8, otherwise 16; piece k is
//            inner(k), outer(k), outer(k+1), inner(k+1) at angles 360*k/N.
//   star     one kite per tip: centre, inner corner before the tip, tip, inner corner
//            after it; the first tip points up (+y), tips 360/points apart.
//   capsule  the body quad [-L/2, L/2] x [-r, r] (L = size[0]), then the two round ends
//            as circles of circleSegments vertices centred at (-L/2, 0) and (L/2, 0).
void convexPieces(const Geometry& g, int circleSegments, ConvexPieces& out) {
  // Clearing keeps the capacity, which is what lets a caller reuse `out` without new allocations.
  out.points.clear();
  out.ends.clear();
  circleSegments = std::max(circleSegments, 3);
  switch (g.kind) {
    case Geometry::Kind::Circle:
      // The default of 5 points is below 8, so a circle that does not set them follows
      // circleSegments.
      regularPolygon(g.radius, g.points >= 8 ? g.points : circleSegments, {}, out);
      break;
    case Geometry::Kind::Box: {
      const float hw = g.size.x / 2, hh = g.size.y / 2;
      quad({-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}, out);
      break;
    }
    case Geometry::Kind::Polygon:
      out.points.insert(out.points.end(), g.vertices.begin(), g.vertices.end());
      out.ends.push_back(static_cast<uint32_t>(out.points.size()));
      break;
    case Geometry::Kind::Ring: {
      const int n = g.points >= 8 ? g.points : kRingSegments;
      for (int k = 0; k < n; ++k) {
        const float a0 = 2 * kPi * static_cast<float>(k) / static_cast<float>(n),
                    a1 = 2 * kPi * static_cast<float>(k + 1) / static_cast<float>(n);
        quad(polar(g.innerRadius, a0), polar(g.radius, a0), polar(g.radius, a1),
             polar(g.innerRadius, a1), out);
      }
      break;
    }
    case Geometry::Kind::Star: {
      // At least 3 tips keep the angle at the centre of a kite at 120 degrees or less, so each
      // kite is convex; it also rules out a division by zero.
      const int n = std::max(g.points, 3);
      const float half = kPi / static_cast<float>(n);
      for (int k = 0; k < n; ++k) {
        // With 5 points, half is 36 degrees: the first tip is at 90 with corners at 54 and 126,
        // the next at 162 with corners at 126 and 198, so neighbours share a corner.
        const float tip = kPi / 2 + 2 * kPi * static_cast<float>(k) / static_cast<float>(n);
        quad({0, 0}, polar(g.innerRadius, tip - half), polar(g.radius, tip),
             polar(g.innerRadius, tip + half), out);
      }
      break;
    }
    case Geometry::Kind::Capsule: {
      // The length is measured between the end centres, so the whole capsule is 2 * r longer:
      // size[0] 1 and radius 0.5 reach from -1 to 1. The round ends are full circles that overlap
      // the body.
      const float hl = g.size.x / 2, r = g.radius;
      quad({-hl, -r}, {hl, -r}, {hl, r}, {-hl, r}, out);
      regularPolygon(r, circleSegments, {-hl, 0}, out);
      regularPolygon(r, circleSegments, {hl, 0}, out);
      break;
    }
  }

  const float c = pm::cos(g.rotation * kPi / 180), s = pm::sin(g.rotation * kPi / 180);
  // Rotates about the local origin first and then moves, so the shape turns about its own offset.
  // With 90 degrees and offset (2, 3), the point (1, 0) lands on (2, 4).
  for (Vec2& v : out.points) v = {g.offset.x + c * v.x - s * v.y, g.offset.y + s * v.x + c * v.y};
}

// Copies the flat result into one vector per piece, so it allocates on each call.
std::vector<std::vector<Vec2>> convexPieces(const Geometry& g, int circleSegments) {
  ConvexPieces flat;
  convexPieces(g, circleSegments, flat);
  std::vector<std::vector<Vec2>> pieces;
  for (size_t i = 0; i < flat.count(); ++i) pieces.emplace_back(flat.begin(i), flat.end(i));
  return pieces;
}

}  // namespace qf
