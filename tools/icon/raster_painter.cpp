/*
 * Turns convex outlines into smooth-edged pixels held in memory. Both polygon calls go through one
 * fill routine, which works row by row: it gathers horizontal coverage from the sub-rows into a
 * scratch line, then blends the row's colour over the stored pixels. Pixels stay premultiplied
 * floats between calls, and reading one back divides the alpha out and rounds to bytes. A clip
 * limits the fills that come after it.
 */
#include "tools/icon/raster_painter.h"

#include <algorithm>
#include <cmath>

namespace icon {
namespace {

constexpr int kSubRows = 16;

float channel(uint8_t v) { return v / 255.0f; }
uint8_t byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

}  // namespace

RasterPainter::RasterPainter(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      pixels_(static_cast<size_t>(width_) * height_) {}

void RasterPainter::clear(qf::Rgba c) {
  const float a = channel(c.a);
  std::fill(pixels_.begin(), pixels_.end(),
            Premultiplied{channel(c.r) * a, channel(c.g) * a, channel(c.b) * a, a});
}

void RasterPainter::polygon(const std::vector<qf::Vec2>& points, qf::Rgba color) {
  fill(points, color, color, 0, 1);
}

void RasterPainter::polygonGradient(const std::vector<qf::Vec2>& points, qf::Rgba top,
                                    qf::Rgba bottom, float y0, float y1) {
  fill(points, top, bottom, y0, y1);
}

void RasterPainter::fill(const std::vector<qf::Vec2>& points, qf::Rgba top, qf::Rgba bottom,
                         float y0, float y1) {
  if (points.size() < 3 || (top.a == 0 && bottom.a == 0)) return;
  float left = 0, right = static_cast<float>(width_), up = 0, down = static_cast<float>(height_);
  if (clip_) {
    left = std::max(left, clip_->x);
    right = std::min(right, clip_->x + clip_->w);
    up = std::max(up, clip_->y);
    down = std::min(down, clip_->y + clip_->h);
  }
  float minY = points[0].y, maxY = points[0].y;
  for (const qf::Vec2& p : points) {
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  // An outline from y 2.3 to 5.0 visits rows 2 to 4: taking one from the ceiling leaves out a row
  // touched just at its top edge.
  const int firstRow = std::max(0, static_cast<int>(std::floor(std::max(minY, up))));
  const int lastRow = std::min(height_ - 1, static_cast<int>(std::ceil(std::min(maxY, down))) - 1);
  std::vector<float> coverage(static_cast<size_t>(width_));

  for (int row = firstRow; row <= lastRow; ++row) {
    std::fill(coverage.begin(), coverage.end(), 0.0f);
    int touchedFrom = width_, touchedTo = -1;
    for (int sub = 0; sub < kSubRows; ++sub) {
      const float y = row + (sub + 0.5f) / kSubRows;
      if (y < up || y >= down) continue;
      // A convex outline crosses a horizontal line at most twice: the span between.
      float from = INFINITY, to = -INFINITY;
      for (size_t i = 0; i < points.size(); ++i) {
        const qf::Vec2 a = points[i], b = points[(i + 1) % points.size()];
        // This half-open test counts a vertex on the line once where the outline passes through
        // it, and skips horizontal edges, so the division below never sees a zero height.
        if ((a.y <= y) == (b.y <= y)) continue;
        const float x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
        from = std::min(from, x);
        to = std::max(to, x);
      }
      from = std::max(from, left);
      to = std::min(to, right);
      // Also skips a sub-row with no crossing, where from is still above to.
      if (!(to > from)) continue;
      const int first = static_cast<int>(std::floor(from));
      const int last = std::min(width_ - 1, static_cast<int>(std::ceil(to)) - 1);
      for (int x = std::max(first, 0); x <= last; ++x) {
        // A span from 2.25 to 4.5 covers 0.75 of pixel 2, all of pixel 3 and half of pixel 4.
        const float covered = std::min(to, x + 1.0f) - std::max(from, static_cast<float>(x));
        coverage[static_cast<size_t>(x)] += covered / kSubRows;
      }
      touchedFrom = std::min(touchedFrom, std::max(first, 0));
      touchedTo = std::max(touchedTo, last);
    }
    if (touchedTo < touchedFrom) continue;

    // The colour is picked once a row, at its centre; if y1 is not greater than y0, the top colour
    // is used.
    const float t = y1 > y0 ? std::clamp((row + 0.5f - y0) / (y1 - y0), 0.0f, 1.0f) : 0.0f;
    const qf::Rgba c = qf::mix(top, bottom, t);
    const float alpha = channel(c.a);
    for (int x = touchedFrom; x <= touchedTo; ++x) {
      const float a = alpha * std::min(coverage[static_cast<size_t>(x)], 1.0f);
      if (a <= 0) continue;
      Premultiplied& d = pixels_[static_cast<size_t>(row) * width_ + x];
      // Premultiplied values let all four channels blend by the same formula.
      d.r = channel(c.r) * a + d.r * (1 - a);
      d.g = channel(c.g) * a + d.g * (1 - a);
      d.b = channel(c.b) * a + d.b * (1 - a);
      d.a = a + d.a * (1 - a);
    }
  }
}

// x and y must lie inside the picture. A transparent pixel has no colour to recover, so it returns
// zeros before the division.
qf::Rgba RasterPainter::at(int x, int y) const {
  const Premultiplied& p = pixels_[static_cast<size_t>(y) * width_ + x];
  if (p.a <= 0) return {0, 0, 0, 0};
  return {byte(p.r / p.a), byte(p.g / p.a), byte(p.b / p.a), byte(p.a)};
}

std::vector<uint8_t> RasterPainter::rgba() const {
  std::vector<uint8_t> out;
  out.reserve(pixels_.size() * 4);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const qf::Rgba c = at(x, y);
      out.insert(out.end(), {c.r, c.g, c.b, c.a});
    }
  }
  return out;
}

}  // namespace icon
