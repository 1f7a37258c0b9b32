#include "platform/collider_pieces.h"

#include <algorithm>
#include <cmath>

#include "platform/portable_math.h"

namespace qf::pieces {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180;
constexpr float kMinPieceArea = 1e-5f;  // smaller pieces (a part scaled to nothing) never touch
constexpr float kMinCircleRadius = 1e-3f;
constexpr int kEllipseSegments = 24;           // as drawn (convexPieces' default)
constexpr float kWeld = 0.5f * b2_linearSlop;  // Box2D merges polygon vertices closer than this
constexpr size_t kFanPoints = kEllipseSegments / 4 + 2;

// A polygon Box2D can take without silently replacing it: at least three vertices that
// it will not weld together, and some area.
bool usablePolygon(const b2Vec2* pts, int count) {
  b2Vec2 distinct[b2_maxPolygonVertices];
  int n = 0;
  for (int i = 0; i < count; ++i) {
    bool near = false;
    for (int j = 0; j < n; ++j)
      if (b2DistanceSquared(pts[i], distinct[j]) < 4 * kWeld * kWeld) near = true;
    if (!near) distinct[n++] = pts[i];
  }
  if (n < 3) return false;
  float area = 0;
  for (int i = 0; i < n; ++i) area += b2Cross(distinct[i], distinct[(i + 1) % n]);
  return std::fabs(area) / 2 > kMinPieceArea;
}

float length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

Primitive polygonPrimitive(std::vector<Vec2> outline) {
  Primitive p;
  p.outline = std::move(outline);
  const size_t n = p.outline.size();
  p.minDistance = n > 1 ? 1e30f : 0;
  p.minSine = n > 2 ? 1 : 0;
  for (size_t i = 0; i < n; ++i) {
    const Vec2 a = p.outline[i];
    const Vec2 b = p.outline[(i + 1) % n];
    p.area += a.x * b.y - b.x * a.y;
    for (size_t j = i + 1; j < n; ++j)
      p.minDistance = std::min(p.minDistance, length({p.outline[j].x - a.x, p.outline[j].y - a.y}));
  }
  // Any two other points as seen from each point, as Box2D's hull wrapping compares them.
  for (size_t h = 0; h < n; ++h)
    for (size_t a = 0; a < n; ++a)
      for (size_t b = a + 1; b < n; ++b) {
        if (a == h || b == h) continue;
        const Vec2 r{p.outline[a].x - p.outline[h].x, p.outline[a].y - p.outline[h].y};
        const Vec2 v{p.outline[b].x - p.outline[h].x, p.outline[b].y - p.outline[h].y};
        const float lr = length(r), lv = length(v);
        const float sine = lr > 0 && lv > 0 ? std::fabs(r.x * v.y - r.y * v.x) / (lr * lv) : 0;
        p.minSine = std::min(p.minSine, sine);
      }
  p.area = std::fabs(p.area) / 2;
  return p;
}

// Evenly scaled round parts are true circles. Squashed ones (a scale-Y pulse) are drawn as
// ellipses, so they collide as the same 24-gon the drawing uses, cut into four fans of
// six edges.
Primitive circlePrimitive(Vec2 centre, float radius) {
  Primitive p;
  p.circle = true;
  p.centre = centre;
  p.radius = radius;
  constexpr int kRim = kEllipseSegments, kFan = kEllipseSegments / 4;
  for (int f = 0; f < 4; ++f) {
    p.outline.push_back(centre);
    for (int k = f * kFan; k <= (f + 1) * kFan; ++k) {
      const float a = 2 * kPi * static_cast<float>(k % kRim) / static_cast<float>(kRim);
      p.outline.push_back({centre.x + radius * pm::cos(a), centre.y + radius * pm::sin(a)});
    }
  }
  return p;
}

bool evenlyScaled(Vec2 scale) {
  const float ax = std::fabs(scale.x), ay = std::fabs(scale.y);
  return std::fabs(ax - ay) <= 0.01f * std::max(ax, ay);
}

void addPolygon(const Vec2* outline, size_t count, Vec2 scale, std::vector<Piece>& out) {
  if (count > b2_maxPolygonVertices) return;
  b2Vec2 pts[b2_maxPolygonVertices];
  for (size_t i = 0; i < count; ++i) pts[i].Set(outline[i].x * scale.x, outline[i].y * scale.y);
  const int32 n = static_cast<int32>(count);
  if (!usablePolygon(pts, n)) return;
  out.emplace_back();
  out.back().polygon.Set(pts, n);
}

void addCircle(const Primitive& p, Vec2 scale, std::vector<Piece>& out) {
  const float ax = std::fabs(scale.x), ay = std::fabs(scale.y);
  if (evenlyScaled(scale)) {
    if (p.radius * std::max(ax, ay) < kMinCircleRadius) return;
    out.emplace_back();
    Piece& piece = out.back();
    piece.isCircle = true;
    piece.circle.m_p.Set(p.centre.x * scale.x, p.centre.y * scale.y);
    piece.circle.m_radius = p.radius * std::max(ax, ay);
    return;
  }
  for (size_t f = 0; f < 4; ++f) addPolygon(&p.outline[f * kFanPoints], kFanPoints, scale, out);
}

}  // namespace

std::vector<Primitive> primitivesOf(const Geometry& g) {
  ConvexPieces scratch;
  return primitivesOf(g, scratch);
}

std::vector<Primitive> primitivesOf(const Geometry& g, ConvexPieces& scratch) {
  std::vector<Primitive> out;
  const float cr = pm::cos(g.rotation * kDegToRad), sr = pm::sin(g.rotation * kDegToRad);
  auto place = [&](Vec2 v) {  // geometry space to the object's local space
    return Vec2{g.offset.x + cr * v.x - sr * v.y, g.offset.y + sr * v.x + cr * v.y};
  };
  switch (g.kind) {
    case Geometry::Kind::Circle:
      out.push_back(circlePrimitive(g.offset, g.radius));
      break;
    case Geometry::Kind::Capsule: {
      // The straight part as a box, the ends as circles.
      Geometry middle = g;
      middle.kind = Geometry::Kind::Box;
      middle.size = {g.size.x, 2 * g.radius};
      convexPieces(middle, 24, scratch);
      out.push_back(polygonPrimitive({scratch.begin(0), scratch.end(0)}));
      out.push_back(circlePrimitive(place({-g.size.x / 2, 0}), g.radius));
      out.push_back(circlePrimitive(place({g.size.x / 2, 0}), g.radius));
      break;
    }
    default:
      convexPieces(g, 24, scratch);
      out.reserve(scratch.count());
      for (size_t i = 0; i < scratch.count(); ++i)
        out.push_back(polygonPrimitive({scratch.begin(i), scratch.end(i)}));
      break;
  }
  return out;
}

float reachOf(const std::vector<Primitive>& primitives) {
  float reach = 0;
  for (const Primitive& p : primitives) {
    if (p.circle) reach = std::max(reach, length(p.centre) + std::fabs(p.radius));
    for (const Vec2& v : p.outline) reach = std::max(reach, length(v));
  }
  return reach;
}

void build(const std::vector<Primitive>& primitives, Vec2 scale, std::vector<Piece>& out) {
  out.clear();
  for (const Primitive& p : primitives) {
    if (p.circle)
      addCircle(p, scale, out);
    else
      addPolygon(p.outline.data(), p.outline.size(), scale, out);
  }
}

namespace {

// What b2PolygonShape::Set does after it has found the hull, step for step: the normals
// of the edges and the area-weighted centroid about the first vertex.
void finishPolygon(b2PolygonShape& shape) {
  const int32 m = shape.m_count;
  for (int32 i = 0; i < m; ++i) {
    const int32 i2 = i + 1 < m ? i + 1 : 0;
    const b2Vec2 edge = shape.m_vertices[i2] - shape.m_vertices[i];
    shape.m_normals[i] = b2Cross(edge, 1.0f);
    shape.m_normals[i].Normalize();
  }
  const b2Vec2* vs = shape.m_vertices;
  b2Vec2 c(0.0f, 0.0f);
  float area = 0.0f;
  const b2Vec2 s = vs[0];
  const float inv3 = 1.0f / 3.0f;
  for (int32 i = 0; i < m; ++i) {
    const b2Vec2 p1 = vs[0] - s;
    const b2Vec2 p2 = vs[i] - s;
    const b2Vec2 p3 = i + 1 < m ? vs[i + 1] - s : vs[0] - s;
    const b2Vec2 e1 = p2 - p1;
    const b2Vec2 e2 = p3 - p1;
    const float d = b2Cross(e1, e2);
    const float triangleArea = 0.5f * d;
    area += triangleArea;
    c += triangleArea * inv3 * (p1 + p2 + p3);
  }
  shape.m_centroid = (1.0f / area) * c + s;
  shape.m_radius = b2_polygonRadius;
}

// The point Set's hull starts from: the rightmost, the lowest of those.
int32 hullStart(const b2Vec2* ps, int32 n) {
  int32 i0 = 0;
  float x0 = ps[0].x;
  for (int32 i = 1; i < n; ++i) {
    const float x = ps[i].x;
    if (x > x0 || (x == x0 && ps[i].y < ps[i0].y)) {
      i0 = i;
      x0 = x;
    }
  }
  return i0;
}

void plainPolygon(Primitive& p, Vec2 scale, Piece& piece) {
  const size_t n = p.outline.size();
  b2Vec2 pts[b2_maxPolygonVertices];
  for (size_t i = 0; i < n; ++i) pts[i].Set(p.outline[i].x * scale.x, p.outline[i].y * scale.y);
  const int signX = scale.x > 0 ? 1 : -1, signY = scale.y > 0 ? 1 : -1;
  b2PolygonShape& shape = piece.polygon;
  // The order of a hull that keeps every point turns with the scale only where a sign
  // flips; its start can move only where two points stand equally far right.
  if (p.hullCount == n && p.hullSignX == signX && p.hullSignY == signY &&
      hullStart(pts, static_cast<int32>(n)) == p.hull[0]) {
    shape.m_count = static_cast<int32>(n);
    for (size_t i = 0; i < n; ++i) shape.m_vertices[i] = pts[p.hull[i]];
    finishPolygon(shape);
    return;
  }
  shape.Set(pts, static_cast<int32>(n));
  p.hullCount = 0;
  if (static_cast<size_t>(shape.m_count) != n) return;
  size_t found = 0;
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j)
      if (pts[j].x == shape.m_vertices[i].x && pts[j].y == shape.m_vertices[i].y) {
        p.hull[found++] = static_cast<uint8_t>(j);
        break;
      }
  if (found != n) return;
  p.hullCount = static_cast<uint8_t>(n);
  p.hullSignX = signX;
  p.hullSignY = signY;
}

}  // namespace

void buildPlain(std::vector<Primitive>& primitives, Vec2 scale, std::vector<Piece>& out) {
  out.clear();
  for (Primitive& p : primitives) {
    if (p.circle) {
      addCircle(p, scale, out);
      continue;
    }
    out.emplace_back();
    plainPolygon(p, scale, out.back());
  }
}

bool plain(const std::vector<Primitive>& primitives, const std::vector<Piece>& pieces) {
  if (pieces.size() != primitives.size()) return false;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].isCircle != primitives[i].circle) return false;
    if (!primitives[i].circle &&
        static_cast<size_t>(pieces[i].polygon.m_count) != primitives[i].outline.size())
      return false;
  }
  return true;
}

PlainLimits limitsOf(const std::vector<Primitive>& primitives) {
  PlainLimits l;
  for (const Primitive& p : primitives) {
    if (p.circle) {
      l.circles = true;
      l.minRadius = std::min(l.minRadius, p.radius);
      continue;
    }
    if (p.outline.size() < 3 || p.outline.size() > b2_maxPolygonVertices) l.usable = false;
    l.minDistance = std::min(l.minDistance, p.minDistance);
    l.minArea = std::min(l.minArea, p.area);
    l.minSine = std::min(l.minSine, p.minSine);
  }
  return l;
}

// The same tests as below, on the smallest measures: a product with a positive factor
// keeps their order, so the smallest fails a test exactly when one of them does.
bool surelyPlainAt(const PlainLimits& l, Vec2 scale) {
  const float ax = std::fabs(scale.x), ay = std::fabs(scale.y);
  const float small = std::min(ax, ay), big = std::max(ax, ay);
  if (!(small > 0) || !l.usable) return false;
  if (l.circles && (!evenlyScaled(scale) || l.minRadius * big < kMinCircleRadius)) return false;
  if (small * l.minDistance < 4 * kWeld * 1.5f) return false;
  if (l.minArea * small * big < 2 * kMinPieceArea) return false;
  if (l.minSine * (small / big) < 1e-3f) return false;
  return true;
}

bool surelyPlainAt(const std::vector<Primitive>& primitives, Vec2 scale) {
  const float ax = std::fabs(scale.x), ay = std::fabs(scale.y);
  const float small = std::min(ax, ay), big = std::max(ax, ay);
  if (!(small > 0)) return false;
  for (const Primitive& p : primitives) {
    if (p.circle) {
      if (!evenlyScaled(scale) || p.radius * big < kMinCircleRadius) return false;
      continue;
    }
    // Far (with a wide margin) from Box2D welding points together, from the piece being
    // too small to keep, and from a hull that could drop a point.
    if (p.outline.size() < 3 || p.outline.size() > b2_maxPolygonVertices) return false;
    if (small * p.minDistance < 4 * kWeld * 1.5f) return false;
    if (p.area * small * big < 2 * kMinPieceArea) return false;
    if (p.minSine * (small / big) < 1e-3f) return false;
  }
  return true;
}

}  // namespace qf::pieces
