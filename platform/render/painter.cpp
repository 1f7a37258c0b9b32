/*
 * Breaks ellipses, rounded rectangles, bands, stars and thick lines into convex polygons and
 * passes them to the backend's polygon() and polygonGradient(). The drawing calls build their
 * points in the shared outline_, so an outline has to be handed on before another shape is
 * started. Angles run counter-clockwise on screen while y points down, which is why sines are
 * subtracted from a centre's y. The text part estimates sizes from the pixel size alone and builds
 * an outlined text from repeated text() calls.
 */
#include "platform/render/painter.h"

#include <algorithm>
#include <cmath>

#include "platform/geometry.h"

namespace qf {
namespace {

constexpr float kPi = 3.14159265358979f;

}  // namespace

float Painter::textWidth(const std::string& line, int pixelSize) {
  // A bold sans-serif's average advance; UTF-8 continuation bytes are not characters.
  size_t characters = 0;
  for (char c : line) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  // At 20 pixels a two-byte "é" counts once and gives 0.65 * 20 * 1 = 13.
  return 0.65f * static_cast<float>(pixelSize) * static_cast<float>(characters);
}

float Painter::lineHeight(int pixelSize) { return 1.164f * static_cast<float>(pixelSize); }

void Painter::textOutlined(const std::string& line, const Rect& rect, float pixelSize, Rgba color,
                           TextAlign align, Vec2 scale, Rgba outline, float outlineWidth) {
  // The copies are shifted by moving the rectangle, which text() does not scale, so the scale goes
  // in here. The smaller factor keeps the rim even: width 3 at scale (2, 1) gives 3 both ways.
  const float d = outlineWidth * std::min(std::abs(scale.x), std::abs(scale.y));
  // cos 45°, so that the diagonal copies lie as far out as the straight ones.
  const float diagonal = d * 0.7071f;
  const Vec2 offsets[8] = {{d, 0},
                           {-d, 0},
                           {0, d},
                           {0, -d},
                           {diagonal, diagonal},
                           {-diagonal, diagonal},
                           {diagonal, -diagonal},
                           {-diagonal, -diagonal}};
  if (outline.a > 0 && d > 0)
    for (const Vec2& at : offsets)
      text(line, {rect.x + at.x, rect.y + at.y, rect.w, rect.h}, pixelSize, outline, align, scale);
  // Drawn last, to cover the inner part of the rim's copies.
  text(line, rect, pixelSize, color, align, scale);
}

// Both functions hold `this`, so the result must not outlive the painter; the calls are virtual
// and reach a backend's own measurements.
TextMeasure Painter::measure() {
  return {[this](const std::string& line, int size) { return textWidth(line, size); },
          [this](int size) { return lineHeight(size); }};
}

TextAlign textAlignOf(const std::string& a) {
  // Any other word, the empty string included, centres the text.
  return a == "left" ? TextAlign::Left : a == "right" ? TextAlign::Right : TextAlign::Centre;
}

int Painter::segmentsFor(float radius) {
  // One side for about 5 pixels of circumference: radius 40 gives ceil(50.3) = 51. Radius 5 would
  // give 7 and is raised to 12; from a radius of about 96 on, the count stays at 120.
  return std::clamp(static_cast<int>(std::ceil(2 * kPi * std::abs(radius) / 5.0f)), 12, 120);
}

void Painter::rect(float x, float y, float w, float h, Rgba color) {
  gradientRect(x, y, w, h, color, color);
}

void Painter::gradientRect(float x, float y, float w, float h, Rgba top, Rgba bottom) {
  if (w <= 0 || h <= 0) return;
  outline_.assign({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
  polygonGradient(outline_, top, bottom, y, y + h);
}

std::vector<Vec2> Painter::roundedRectOutline(float x, float y, float w, float h, float radius) {
  std::vector<Vec2> out;
  roundedRectOutline(x, y, w, h, radius, out);
  return out;
}

namespace {

// The turns of a rounded corner's points, all four corners in order: (cos, sin) of
// 90 c + 90 k / quarter degrees.
void cornerTurns(int quarter, std::vector<Vec2>& out) {
  out.clear();
  // Both ends of each quarter are included, so a corner has quarter + 1 points, and the straight
  // sides arise between one corner's last point and the next one's first.
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k <= quarter; ++k) {
      const float a = (90.0f * static_cast<float>(c) +
                       90.0f * static_cast<float>(k) / static_cast<float>(quarter)) *
                      kPi / 180;
      out.push_back({std::cos(a), std::sin(a)});
    }
}

void roundedRectFrom(float x, float y, float w, float h, float radius, int quarter,
                     const std::vector<Vec2>& turns, std::vector<Vec2>& out) {
  // Top right, top left, bottom left, bottom right: the order must match the quarters in `turns`,
  // which start at +x and go counter-clockwise.
  const Vec2 centres[4] = {{x + w - radius, y + radius},
                           {x + radius, y + radius},
                           {x + radius, y + h - radius},
                           {x + w - radius, y + h - radius}};
  size_t i = 0;
  for (const Vec2& centre : centres)
    for (int k = 0; k <= quarter; ++k, ++i)
      out.push_back({centre.x + radius * turns[i].x, centre.y - radius * turns[i].y});
}

}  // namespace

void Painter::roundedRectOutline(float x, float y, float w, float h, float radius,
                                 std::vector<Vec2>& out) {
  out.clear();
  // Beyond half the shorter side the corners would overlap; 100 x 20 with radius 50 gets 10 and
  // becomes a capsule.
  radius = std::clamp(radius, 0.0f, std::min(w, h) / 2);
  if (radius <= 0.5f) {
    out.insert(out.end(), {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
    return;
  }
  const int quarter = std::max(3, segmentsFor(radius) / 4);
  std::vector<Vec2> turns;
  cornerTurns(quarter, turns);
  roundedRectFrom(x, y, w, h, radius, quarter, turns, out);
}

void Painter::roundedRect(float x, float y, float w, float h, float radius, Rgba top, Rgba bottom) {
  // Leaving here also keeps the clamp's upper bound from falling below its lower one, which
  // std::clamp does not allow.
  if (w <= 0 || h <= 0) return;
  radius = std::clamp(radius, 0.0f, std::min(w, h) / 2);
  outline_.clear();
  if (radius <= 0.5f) {
    outline_.insert(outline_.end(), {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
  } else {
    // The corners' turns are worked out once for each number of points.
    const int quarter = std::max(3, segmentsFor(radius) / 4);
    const auto index = static_cast<size_t>(quarter);
    // segmentsFor() stops at 120, so `quarter` is at most 30 and the table stays small. It grows
    // before the reference is taken, as resizing could move the lists.
    if (cornerTurns_.size() <= index) cornerTurns_.resize(index + 1);
    std::vector<Vec2>& turns = cornerTurns_[index];
    if (turns.empty()) cornerTurns(quarter, turns);
    roundedRectFrom(x, y, w, h, radius, quarter, turns, outline_);
  }
  polygonGradient(outline_, top, bottom, y, y + h);
}

std::vector<Vec2> Painter::ellipseOutline(Vec2 centre, float rx, float ry, int segments) {
  std::vector<Vec2> out;
  ellipseOutline(centre, rx, ry, segments, out);
  return out;
}

void Painter::ellipseOutline(Vec2 centre, float rx, float ry, int segments,
                             std::vector<Vec2>& out) {
  if (segments <= 0) segments = segmentsFor(std::max(rx, ry));
  out.clear();
  for (int k = 0; k < segments; ++k) {
    // The last point stops one step short of the full turn, so the first is not repeated.
    const float a = 2 * kPi * static_cast<float>(k) / static_cast<float>(segments);
    out.push_back({centre.x + rx * std::cos(a), centre.y - ry * std::sin(a)});
  }
}

void Painter::ellipse(Vec2 centre, float rx, float ry, Rgba color) {
  ellipseGradient(centre, rx, ry, color, color);
}

void Painter::ellipseGradient(Vec2 centre, float rx, float ry, Rgba top, Rgba bottom) {
  if (rx <= 0 || ry <= 0) return;
  ellipseOutline(centre, rx, ry, 0, outline_);
  if (top == bottom)
    polygon(outline_, top);
  else
    polygonGradient(outline_, top, bottom, centre.y - ry, centre.y + ry);
}

void Painter::arc(Vec2 centre, float innerRadius, float outerRadius, float a0, float a1,
                  Rgba color) {
  if (outerRadius <= 0 || a1 == a0) return;
  innerRadius = std::max(0.0f, innerRadius);
  // The sweep's share of a full circle's sides: radius 40 over 90 degrees gives 51 * 90 / 360, cut
  // to 12. A band is not convex as a whole, hence one four-cornered piece per step.
  const int n = std::max(
      2, static_cast<int>(static_cast<float>(segmentsFor(outerRadius)) * std::abs(a1 - a0) / 360));
  auto at = [&](float r, float deg) {
    const float a = deg * kPi / 180;
    return Vec2{centre.x + r * std::cos(a), centre.y - r * std::sin(a)};
  };
  for (int k = 0; k < n; ++k) {
    const float d0 = a0 + (a1 - a0) * static_cast<float>(k) / static_cast<float>(n),
                d1 = a0 + (a1 - a0) * static_cast<float>(k + 1) / static_cast<float>(n);
    outline_.assign(
        {at(innerRadius, d0), at(outerRadius, d0), at(outerRadius, d1), at(innerRadius, d1)});
    polygon(outline_, color);
  }
}

void Painter::star(Vec2 centre, float outerRadius, float innerRadius, int points, float rotationDeg,
                   Rgba color) {
  points = std::max(points, 3);
  const float half = kPi / static_cast<float>(points);
  const float turn = rotationDeg * kPi / 180;
  auto at = [&](float r, float a) {
    return Vec2{centre.x + r * std::cos(a), centre.y - r * std::sin(a)};
  };
  for (int k = 0; k < points; ++k) {
    // With no rotation the first tip points straight up. Five points put tips 72 degrees apart and
    // the inner corners 36 degrees to each side, where neighbouring pieces meet.
    const float tip = kPi / 2 + turn + 2 * kPi * static_cast<float>(k) / static_cast<float>(points);
    outline_.assign(
        {centre, at(innerRadius, tip - half), at(outerRadius, tip), at(innerRadius, tip + half)});
    polygon(outline_, color);
  }
}

void Painter::line(Vec2 a, Vec2 b, float width, Rgba color) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len = std::sqrt(dx * dx + dy * dy);
  const float r = width / 2;
  // A segment without length has no normal to divide out; only the round ends are drawn, as a dot.
  if (len > 0) {
    const float nx = -dy / len * r, ny = dx / len * r;
    outline_.assign(
        {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}});
    polygon(outline_, color);
  }
  ellipse(a, r, r, color);
  ellipse(b, r, r, color);
}

std::vector<Vec2> Painter::grown(const std::vector<Vec2>& convex, float width) {
  std::vector<Vec2> out;
  grown(convex.data(), convex.size(), width, out);
  return out;
}

// `convex` must not point into `out`, which is overwritten first while the original points are
// still read. Fewer than three points, or no width, give a plain copy.
void Painter::grown(const Vec2* convex, size_t n, float width, std::vector<Vec2>& out) {
  out.assign(convex, convex + n);
  if (n < 3 || width == 0) return;
  // The area's sign tells the winding, so that the normals point outwards for either one.
  const float side = signedArea(convex, n) >= 0 ? 1.0f : -1.0f;
  // Outward unit normal of the edge from point i to point i + 1.
  auto normal = [&](size_t i) -> Vec2 {
    const Vec2 a = convex[i], b = convex[(i + 1) % n];
    float dx = b.x - a.x, dy = b.y - a.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    // Repeated points make an edge without direction; its zero normal is replaced below by that of
    // the neighbouring edge.
    if (len < 1e-6f) return {0, 0};
    dx /= len;
    dy /= len;
    return {dy * side, -dx * side};
  };
  Vec2 before = normal(n - 1);
  for (size_t i = 0; i < n; ++i) {
    const Vec2 after = normal(i);
    Vec2 n1 = before, n2 = after;
    before = after;
    if (n1.x == 0 && n1.y == 0) n1 = n2;
    if (n2.x == 0 && n2.y == 0) n2 = n1;
    float mx = n1.x + n2.x, my = n1.y + n2.y;
    const float ml = std::sqrt(mx * mx + my * my);
    // Normals that cancel out leave no mitre direction, so the point moves along the following
    // edge's normal instead.
    if (ml < 1e-6f) {
      out[i] = {convex[i].x + n2.x * width, convex[i].y + n2.y * width};
      continue;
    }
    mx /= ml;
    my /= ml;
    // Moving both edges by `width` takes the corner width / cos(half the angle between their
    // normals): at a right angle, 10 becomes 10 / 0.7071 = 14.1. The floor of 1/3 holds it to 30.
    const float cosHalf = std::max(mx * n2.x + my * n2.y, 1.0f / 3.0f);  // mitre at most 3x
    const float d = width / cosHalf;
    out[i] = {convex[i].x + mx * d, convex[i].y + my * d};
  }
}

}  // namespace qf
