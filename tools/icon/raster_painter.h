#pragma once
// A Painter that draws into memory, with no window and no graphics library: convex
// polygons filled with exact horizontal coverage on 16 sub-rows a pixel (smooth edges),
// blended over what is there. Text and picture files are not drawn (an icon has none).
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/render/painter.h"

namespace icon {

class RasterPainter : public qf::Painter {
 public:
  RasterPainter(int width, int height);  // starts fully transparent

  void polygon(const std::vector<qf::Vec2>& points, qf::Rgba color) override;
  void polygonGradient(const std::vector<qf::Vec2>& points, qf::Rgba top, qf::Rgba bottom, float y0,
                       float y1) override;
  void text(const std::string&, const qf::Rect&, float, qf::Rgba, qf::TextAlign,
            qf::Vec2) override {}
  bool image(const std::string&, const qf::Rect&, qf::Rgba) override { return false; }
  void setClip(const std::optional<qf::Rect>& clip) override { clip_ = clip; }
  void clear(qf::Rgba color) override;

  int width() const { return width_; }
  int height() const { return height_; }
  // Rows top to bottom, 4 bytes a pixel (red, green, blue, alpha; not premultiplied).
  std::vector<uint8_t> rgba() const;
  qf::Rgba at(int x, int y) const;

 private:
  struct Premultiplied {
    float r = 0, g = 0, b = 0, a = 0;
  };
  void fill(const std::vector<qf::Vec2>& points, qf::Rgba top, qf::Rgba bottom, float y0, float y1);

  int width_, height_;
  std::vector<Premultiplied> pixels_;
  std::optional<qf::Rect> clip_;
};

}  // namespace icon
