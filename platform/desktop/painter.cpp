#include "platform/desktop/painter.h"

#include <algorithm>
#include <cmath>

namespace qf {
namespace {

constexpr float kPi = 3.14159265358979f;

uint8_t channel(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

int segmentsFor(float radius) {
  return std::clamp(static_cast<int>(std::ceil(2 * kPi * std::abs(radius) / 5.0f)), 12, 120);
}

float signedArea(const std::vector<Vec2>& p) {
  float a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const Vec2& u = p[i];
    const Vec2& v = p[(i + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return a / 2;
}

}  // namespace

SDL_Color toSdlColor(const Color& c) {
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

SDL_Color multiply(SDL_Color a, SDL_Color b) {
  auto m = [](uint8_t x, uint8_t y) { return static_cast<uint8_t>((x * y + 127) / 255); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

SDL_Color mix(SDL_Color a, SDL_Color b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  auto m = [t](uint8_t x, uint8_t y) {
    return static_cast<uint8_t>(std::lround(x + (static_cast<float>(y) - x) * t));
  };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

void Painter::vertex(Vec2 p, SDL_Color c) {
  SDL_Vertex v;
  v.position = {p.x, p.y};
  v.color = c;
  v.tex_coord = {0, 0};
  vertices_.push_back(v);
}

void Painter::triangle(Vec2 a, Vec2 b, Vec2 c, SDL_Color ca, SDL_Color cb, SDL_Color cc) {
  if (ca.a == 0 && cb.a == 0 && cc.a == 0) return;
  vertex(a, ca);
  vertex(b, cb);
  vertex(c, cc);
}

// Small polygons fan out from their first corner; bigger ones from their centre, so no
// sliver triangles meet in one corner (translucent fills would show a seam there).
template <class ColourAt>
void Painter::fan(const std::vector<Vec2>& points, ColourAt colourAt) {
  const size_t n = points.size();
  if (n <= 4) {
    for (size_t i = 1; i + 1 < n; ++i)
      triangle(points[0], points[i], points[i + 1], colourAt(points[0]), colourAt(points[i]),
               colourAt(points[i + 1]));
    return;
  }
  Vec2 c{0, 0};
  for (const Vec2& p : points) {
    c.x += p.x;
    c.y += p.y;
  }
  c = {c.x / n, c.y / n};
  const SDL_Color cc = colourAt(c);
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    triangle(c, points[i], points[j], cc, colourAt(points[i]), colourAt(points[j]));
  }
}

template <class ColourAt>
void Painter::rim(const std::vector<Vec2>& points, ColourAt colourAt) {
  if (feather_ <= 0) return;
  const std::vector<Vec2> out = grown(points, feather_);
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    SDL_Color ci = colourAt(points[i]), cj = colourAt(points[j]);
    SDL_Color oi = ci, oj = cj;
    oi.a = 0;
    oj.a = 0;
    triangle(points[i], points[j], out[j], ci, cj, oj);
    triangle(points[i], out[j], out[i], ci, oj, oi);
  }
}

void Painter::polygon(const std::vector<Vec2>& points, SDL_Color color) {
  if (points.size() < 3 || color.a == 0) return;
  fan(points, [color](const Vec2&) { return color; });
  rim(points, [color](const Vec2&) { return color; });
}

void Painter::polygonGradient(const std::vector<Vec2>& points, SDL_Color top, SDL_Color bottom,
                              float y0, float y1) {
  if (points.size() < 3) return;
  const float span = y1 - y0;
  auto at = [&](const Vec2& p) { return span == 0 ? top : mix(top, bottom, (p.y - y0) / span); };
  fan(points, at);
  rim(points, at);
}

void Painter::rect(float x, float y, float w, float h, SDL_Color color) {
  gradientRect(x, y, w, h, color, color);
}

void Painter::gradientRect(float x, float y, float w, float h, SDL_Color top, SDL_Color bottom) {
  if (w <= 0 || h <= 0) return;
  polygonGradient({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, top, bottom, y, y + h);
}

std::vector<Vec2> Painter::roundedRectOutline(float x, float y, float w, float h, float radius) {
  radius = std::clamp(radius, 0.0f, std::min(w, h) / 2);
  if (radius <= 0.5f) return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
  const int quarter = std::max(3, segmentsFor(radius) / 4);
  std::vector<Vec2> out;
  const Vec2 centres[4] = {{x + w - radius, y + radius},
                           {x + radius, y + radius},
                           {x + radius, y + h - radius},
                           {x + w - radius, y + h - radius}};
  for (int c = 0; c < 4; ++c) {
    for (int k = 0; k <= quarter; ++k) {
      const float a = (90.0f * c + 90.0f * k / quarter) * kPi / 180;
      out.push_back({centres[c].x + radius * std::cos(a), centres[c].y - radius * std::sin(a)});
    }
  }
  return out;
}

void Painter::roundedRect(float x, float y, float w, float h, float radius, SDL_Color top,
                          SDL_Color bottom) {
  if (w <= 0 || h <= 0) return;
  polygonGradient(roundedRectOutline(x, y, w, h, radius), top, bottom, y, y + h);
}

std::vector<Vec2> Painter::ellipseOutline(Vec2 centre, float rx, float ry, int segments) {
  if (segments <= 0) segments = segmentsFor(std::max(rx, ry));
  std::vector<Vec2> out;
  out.reserve(segments);
  for (int k = 0; k < segments; ++k) {
    const float a = 2 * kPi * k / segments;
    out.push_back({centre.x + rx * std::cos(a), centre.y - ry * std::sin(a)});
  }
  return out;
}

void Painter::ellipse(Vec2 centre, float rx, float ry, SDL_Color color) {
  if (rx <= 0 || ry <= 0) return;
  polygon(ellipseOutline(centre, rx, ry), color);
}

void Painter::ellipseGradient(Vec2 centre, float rx, float ry, SDL_Color top, SDL_Color bottom) {
  if (rx <= 0 || ry <= 0) return;
  polygonGradient(ellipseOutline(centre, rx, ry), top, bottom, centre.y - ry, centre.y + ry);
}

void Painter::arc(Vec2 centre, float innerRadius, float outerRadius, float a0, float a1,
                  SDL_Color color) {
  if (outerRadius <= 0 || a1 == a0) return;
  innerRadius = std::max(0.0f, innerRadius);
  const int n = std::max(2, static_cast<int>(segmentsFor(outerRadius) * std::abs(a1 - a0) / 360));
  auto at = [&](float r, float deg) {
    const float a = deg * kPi / 180;
    return Vec2{centre.x + r * std::cos(a), centre.y - r * std::sin(a)};
  };
  for (int k = 0; k < n; ++k) {
    const float d0 = a0 + (a1 - a0) * k / n, d1 = a0 + (a1 - a0) * (k + 1) / n;
    const Vec2 i0 = at(innerRadius, d0), o0 = at(outerRadius, d0);
    const Vec2 i1 = at(innerRadius, d1), o1 = at(outerRadius, d1);
    triangle(i0, o0, o1, color, color, color);
    triangle(i0, o1, i1, color, color, color);
  }
}

void Painter::star(Vec2 centre, float outerRadius, float innerRadius, int points, float rotationDeg,
                   SDL_Color color) {
  points = std::max(points, 3);
  const float half = kPi / points;
  const float turn = rotationDeg * kPi / 180;
  auto at = [&](float r, float a) {
    return Vec2{centre.x + r * std::cos(a), centre.y - r * std::sin(a)};
  };
  for (int k = 0; k < points; ++k) {
    const float tip = kPi / 2 + turn + 2 * kPi * k / points;
    polygon({centre, at(innerRadius, tip - half), at(outerRadius, tip), at(innerRadius, tip + half)},
            color);
  }
}

void Painter::line(Vec2 a, Vec2 b, float width, SDL_Color color) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len = std::sqrt(dx * dx + dy * dy);
  const float r = width / 2;
  if (len > 0) {
    const float nx = -dy / len * r, ny = dx / len * r;
    polygon({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}},
            color);
  }
  ellipse(a, r, r, color);
  ellipse(b, r, r, color);
}

std::vector<Vec2> Painter::grown(const std::vector<Vec2>& convex, float width) {
  const size_t n = convex.size();
  if (n < 3 || width == 0) return convex;
  const float side = signedArea(convex) >= 0 ? 1.0f : -1.0f;
  // Outward unit normal of the edge from point i to point i + 1.
  std::vector<Vec2> normals(n);
  for (size_t i = 0; i < n; ++i) {
    const Vec2 a = convex[i], b = convex[(i + 1) % n];
    float dx = b.x - a.x, dy = b.y - a.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len < 1e-6f) {
      normals[i] = {0, 0};
      continue;
    }
    dx /= len;
    dy /= len;
    normals[i] = {dy * side, -dx * side};
  }
  std::vector<Vec2> out(n);
  for (size_t i = 0; i < n; ++i) {
    Vec2 n1 = normals[(i + n - 1) % n], n2 = normals[i];
    if (n1.x == 0 && n1.y == 0) n1 = n2;
    if (n2.x == 0 && n2.y == 0) n2 = n1;
    float mx = n1.x + n2.x, my = n1.y + n2.y;
    const float ml = std::sqrt(mx * mx + my * my);
    if (ml < 1e-6f) {
      out[i] = {convex[i].x + n2.x * width, convex[i].y + n2.y * width};
      continue;
    }
    mx /= ml;
    my /= ml;
    const float cosHalf = std::max(mx * n2.x + my * n2.y, 1.0f / 3.0f);  // mitre at most 3x
    const float d = width / cosHalf;
    out[i] = {convex[i].x + mx * d, convex[i].y + my * d};
  }
  return out;
}

void Painter::flush() {
  if (vertices_.empty()) return;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                     nullptr, 0);
  vertices_.clear();
}

}  // namespace qf
