#pragma once
// A painter that takes every call and keeps nothing but a count of polygons: what
// drawing costs the game itself, without a backend.
#include <optional>
#include <string>
#include <vector>

#include "platform/render/painter.h"

namespace testpaint {

class NullPainter : public qf::Painter {
 public:
  size_t polygons = 0;
  void polygon(const std::vector<qf::Vec2>&, qf::Rgba) override { ++polygons; }
  void polygonGradient(const std::vector<qf::Vec2>&, qf::Rgba, qf::Rgba, float, float) override {
    ++polygons;
  }
  void text(const std::string&, const qf::Rect&, float, qf::Rgba, qf::TextAlign,
            qf::Vec2) override {}
  bool image(const std::string&, const qf::Rect&, qf::Rgba) override { return true; }
  void setClip(const std::optional<qf::Rect>&) override {}
  void clear(qf::Rgba) override {}
};

}  // namespace testpaint
