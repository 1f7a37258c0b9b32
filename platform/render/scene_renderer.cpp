#include "platform/render/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/geometry.h"
#include "platform/scene_object.h"
#include "platform/shape.h"
#include "platform/world.h"

namespace qf {
namespace {

// A widget's rectangle scaled about its centre.
Rect scaled(const Rect& r, Vec2 s) {
  const float w = r.w * s.x, h = r.h * s.y;
  return {r.x + (r.w - w) / 2, r.y + (r.h - h) / 2, w, h};
}

void collect(const SceneObject& o, size_t& order, std::vector<DrawItem>& items) {
  if (!o.activeSelf() || o.pendingDestroy()) return;
  for (const auto& c : o.components()) {
    if (c->pendingDestroy()) continue;
    if (auto* s = c->as<Shape>())
      items.push_back({s->layer, order++, s});
    else if (auto* i = c->as<Image>())
      items.push_back({i->layer, order++, i});
    else if (auto* l = c->as<Label>())
      items.push_back({l->layer, order++, l});
  }
  for (const auto& child : o.children()) collect(*child, order, items);
}

void sortForDrawing(std::vector<DrawItem>& items) {
  std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    return a.layer != b.layer ? a.layer < b.layer : a.order < b.order;
  });
}

}  // namespace

std::vector<DrawItem> collectDrawItems(const World& world) {
  std::vector<DrawItem> items;
  size_t order = 0;
  for (const auto& root : world.roots()) collect(*root, order, items);
  sortForDrawing(items);
  return items;
}

Vec2 SceneRenderer::worldToCanvas(Vec2 w) const { return stage_.worldToCanvas(w); }

void SceneRenderer::draw(const World& world, const Letterbox& box, Painter& painter) {
  painter.setClip(std::nullopt);
  painter.clear({0, 0, 0, 255});
  items_ = collectDrawItems(world);

  // Nothing spills into the bars.
  const float left = std::floor(box.offsetX), top = std::floor(box.offsetY);
  painter.setClip(Rect{left, top, std::ceil(box.canvasWidth * box.scale),
                       std::ceil(box.canvasHeight * box.scale)});
  drawItems(painter, box);
  painter.flush();
  painter.setClip(std::nullopt);
}

void SceneRenderer::drawObject(const SceneObject& object, const Letterbox& box, Painter& painter) {
  items_.clear();
  size_t order = 0;
  collect(object, order, items_);
  sortForDrawing(items_);
  drawItems(painter, box);
  painter.flush();
}

void SceneRenderer::drawItems(Painter& painter, const Letterbox& box) {
  for (const Item& item : items_) {
    if (auto* shape = item.component->as<Shape>()) {
      drawShape(painter, box, *shape);
    } else if (auto* i = item.component->as<Image>()) {
      const Vec3 s = i->object().lossyScale();
      drawSprite(painter, box, i->sprite.name, i->rect, toRgba(i->color), {s.x, s.y});
    } else if (auto* l = item.component->as<Label>()) {
      const Vec3 s = l->object().lossyScale();
      drawText(painter, box, l->text, l->rect, l->fontSize, toRgba(l->color), textAlignOf(l->align),
               {s.x, s.y});
    }
  }
}

void SceneRenderer::drawShape(Painter& painter, const Letterbox& box, const Shape& shape) {
  const SceneObject& o = shape.object();
  const Vec3 position = o.position();
  const Quat rotation = o.rotation();
  const Vec3 scale = o.lossyScale();
  const float pixelsPerUnit = box.scale * stage_.canvasHeight / (2 * stage_.fieldHalfHeight);

  // Enough sides that a circle looks round at its size on screen.
  const float extent = std::max(std::abs(scale.x), std::abs(scale.y)) *
                       std::max(shape.geometry.radius, 0.05f) * pixelsPerUnit;
  const int segments = std::clamp(static_cast<int>(extent * 0.9f), 16, 72);

  std::vector<std::vector<Vec2>> pieces = convexPieces(shape.geometry, segments);
  for (auto& piece : pieces) {
    for (Vec2& v : piece) {
      const Vec3 w = position + rotation.rotate(hadamard(scale, {v.x, v.y, 0}));
      v = box.canvasToOutput(worldToCanvas({w.x, w.y}));
    }
  }
  const Rgba fill = toRgba(shape.color);
  const Rgba edge = toRgba(shape.outline);
  if (shape.outlineWidth > 0 && edge.a > 0) {
    const float width = shape.outlineWidth * pixelsPerUnit;
    for (const auto& piece : pieces) painter.polygon(Painter::grown(piece, width), edge);
  }
  if (fill.a > 0)
    for (const auto& piece : pieces) painter.polygon(piece, fill);
}

void SceneRenderer::drawSprite(Painter& painter, const Letterbox& box, const std::string& name,
                               const Rect& rect, Rgba tint, Vec2 scale) {
  const Rect r = scaled(rect, scale);
  const Vec2 at = box.canvasToOutput({r.x, r.y});
  const float pixel = box.scale * std::min(std::abs(scale.x), std::abs(scale.y));
  sprites_.draw(painter, name, at.x, at.y, r.w * box.scale, r.h * box.scale, pixel, tint);
}

void SceneRenderer::drawText(Painter& painter, const Letterbox& box, const std::string& text,
                             const Rect& rect, float fontSize, Rgba color, TextAlign align,
                             Vec2 scale) {
  if (text.empty() || color.a == 0) return;
  const Rect r = scaled(rect, scale);
  const Vec2 topLeft = box.canvasToOutput({r.x, r.y});
  painter.text(text, {topLeft.x, topLeft.y, r.w * box.scale, r.h * box.scale},
               std::round(fontSize * box.scale), color, align, scale);
}

}  // namespace qf
