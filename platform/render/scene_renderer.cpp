#include "platform/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/geometry.h"
#include "platform/scene_object.h"
#include "platform/shape.h"
#include "platform/world.h"

namespace qf {
namespace {

// Layouts kept at most; a score that counts up makes a new one every second.
constexpr size_t kMaxFits = 600;

// A widget's rectangle scaled about its centre.
Rect scaled(const Rect& r, Vec2 s) {
  const float w = r.w * s.x, h = r.h * s.y;
  return {r.x + (r.w - w) / 2, r.y + (r.h - h) / 2, w, h};
}

// A rectangle scaled by `k` about a point.
Rect scaledAbout(const Rect& r, Vec2 c, float k) {
  return {c.x + (r.x - c.x) * k, c.y + (r.y - c.y) * k, r.w * k, r.h * k};
}

Rect inset(const Rect& r, float across, float down) {
  const float w = std::max(0.0f, r.w - 2 * across), h = std::max(0.0f, r.h - 2 * down);
  return {r.x + (r.w - w) / 2, r.y + (r.h - h) / 2, w, h};
}

std::optional<Rect> intersection(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

Rgba withAlpha(Rgba c, float alpha) {
  return alpha >= 1
             ? c
             : faded(c, static_cast<uint8_t>(std::lround(255 * std::clamp(alpha, 0.0f, 1.0f))));
}

void collect(const SceneObject& o, const SceneObject* entrance, size_t& order,
             std::vector<DrawItem>& items) {
  if (!o.activeSelf() || o.pendingDestroy()) return;
  if (const Entrance* e = o.getComponent<Entrance>(); e && e->seconds > 0) entrance = &o;
  for (const auto& c : o.components()) {
    if (c->pendingDestroy()) continue;
    if (auto* s = c->as<Shape>())
      items.push_back({s->layer, order++, s, entrance});
    else if (auto* i = c->as<Image>())
      items.push_back({i->layer, order++, i, entrance});
    else if (auto* l = c->as<Label>())
      items.push_back({l->layer, order++, l, entrance});
    else if (auto* b = c->as<ProgressBar>())
      items.push_back({b->layer, order++, b, entrance});
  }
  for (const auto& child : o.children()) collect(*child, entrance, order, items);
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
  for (const auto& root : world.roots()) collect(*root, nullptr, order, items);
  sortForDrawing(items);
  return items;
}

TextStyle TextStyle::of(const Label& l) {
  TextStyle s;
  s.fontSize = l.fontSize;
  s.minFontSize = l.minFontSize;
  s.multiLine = l.multiLine;
  s.padding = l.padding;
  s.color = toRgba(l.color);
  s.align = textAlignOf(l.align);
  s.outline = toRgba(l.outline);
  s.outlineWidth = l.outlineWidth;
  return s;
}

Vec2 SceneRenderer::worldToCanvas(Vec2 w) const { return stage_.worldToCanvas(w); }

const TextFit* SceneRenderer::lastFit(const Label& label) const {
  auto it = labelFits_.find(label.entityId());
  return it == labelFits_.end() ? nullptr : &it->second;
}

SceneRenderer::Look SceneRenderer::lookOf(const Item& item, double now) {
  Look look;
  if (!item.entrance) return look;
  const Entrance* e = item.entrance->getComponent<Entrance>();
  if (!e) return look;
  look.centre = {stage_.canvasWidth / 2, stage_.canvasHeight / 2};
  for (const auto& c : item.entrance->components())
    if (auto* w = dynamic_cast<const Widget*>(c.get())) {
      look.centre = {w->rect.x + w->rect.w / 2, w->rect.y + w->rect.h / 2};
      break;
    }
  const double since = shownSince_.emplace(item.entrance->entityId(), now).first->second;
  const float p = static_cast<float>(std::clamp((now - since) / e->seconds, 0.0, 1.0));
  const float eased = 1 - (1 - p) * (1 - p) * (1 - p);
  look.scale = e->fromScale + (1 - e->fromScale) * eased;
  look.alpha = 0.35f + 0.65f * eased;
  return look;
}

void SceneRenderer::draw(const World& world, const Letterbox& box, Painter& painter) {
  painter.setClip(std::nullopt);
  painter.clear({0, 0, 0, 255});
  items_ = collectDrawItems(world);
  labelFits_.clear();

  // An entrance starts again when its panel is shown again.
  std::set<uint64_t> panels;
  for (const Item& item : items_)
    if (item.entrance) panels.insert(item.entrance->entityId());
  for (auto it = shownSince_.begin(); it != shownSince_.end();)
    it = panels.count(it->first) ? std::next(it) : shownSince_.erase(it);

  // Nothing spills into the bars.
  const float left = std::floor(box.offsetX), top = std::floor(box.offsetY);
  clip_ = Rect{left, top, std::ceil(box.canvasWidth * box.scale),
               std::ceil(box.canvasHeight * box.scale)};
  painter.setClip(clip_);
  drawItems(painter, box, world.time());
  painter.flush();
  clip_.reset();
  painter.setClip(std::nullopt);
}

void SceneRenderer::drawObject(const SceneObject& object, const Letterbox& box, Painter& painter) {
  items_.clear();
  size_t order = 0;
  collect(object, nullptr, order, items_);
  sortForDrawing(items_);
  drawItems(painter, box, 0);
  painter.flush();
}

void SceneRenderer::drawItems(Painter& painter, const Letterbox& box, double now) {
  const Rect canvas{0, 0, stage_.canvasWidth, stage_.canvasHeight};
  for (const Item& item : items_) {
    if (auto* shape = item.component->as<Shape>()) {
      drawShape(painter, box, *shape);
      continue;
    }
    const Look look = lookOf(item, now);
    const auto* widget = static_cast<const Widget*>(item.component);
    const Vec3 s = widget->object().lossyScale();
    const Vec2 scale{s.x * look.scale, s.y * look.scale};
    const Rect placed = scaledAbout(scaled(widget->rect, {s.x, s.y}), look.centre, look.scale);
    if (auto* i = widget->as<Image>()) {
      const Vec2 at = box.canvasToOutput({placed.x, placed.y});
      sprites_.draw(painter, i->sprite.name, at.x, at.y, placed.w * box.scale,
                    placed.h * box.scale,
                    box.scale * std::min(std::abs(scale.x), std::abs(scale.y)),
                    withAlpha(toRgba(i->color), look.alpha));
    } else if (auto* l = widget->as<Label>()) {
      TextStyle style = TextStyle::of(*l);
      style.color = withAlpha(style.color, look.alpha);
      style.outline = withAlpha(style.outline, look.alpha);
      // Laid out in its own rectangle as far as it is on the screen.
      const std::optional<Rect> layout = intersection(l->rect, canvas);
      if (!layout) continue;
      const Rect shown = scaledAbout(scaled(*layout, {s.x, s.y}), look.centre, look.scale);
      TextFit f = setText(painter, box, l->shownText(), *layout, shown, style, scale);
      if (f.pixelSize > 0) labelFits_[l->entityId()] = std::move(f);
    } else if (auto* b = widget->as<ProgressBar>()) {
      drawBar(painter, box, *b, placed, look.alpha);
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

void SceneRenderer::drawBar(Painter& painter, const Letterbox& box, const ProgressBar& bar,
                            const Rect& rect, float alpha) {
  const Vec2 at = box.canvasToOutput({rect.x, rect.y});
  const float w = rect.w * box.scale, h = rect.h * box.scale;
  if (w <= 0 || h <= 0) return;
  const float radius = h / 2;
  const Rgba edge = withAlpha(toRgba(bar.edge), alpha);
  if (edge.a > 0) {
    const float e = std::max(1.0f, 1.5f * box.scale);
    painter.roundedRect(at.x - e, at.y - e, w + 2 * e, h + 2 * e, radius + e, edge, edge);
  }
  const Rgba track = withAlpha(toRgba(bar.track), alpha);
  if (track.a > 0) painter.roundedRect(at.x, at.y, w, h, radius, track, track);
  const float filled = w * std::clamp(bar.value, 0.0f, 1.0f);
  const Rgba fill = withAlpha(toRgba(bar.fill), alpha);
  if (filled > 0 && fill.a > 0) painter.roundedRect(at.x, at.y, filled, h, radius, fill, fill);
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
  TextStyle style;
  style.fontSize = fontSize;
  style.color = color;
  style.align = align;
  drawText(painter, box, text, rect, style, scale);
}

void SceneRenderer::drawText(Painter& painter, const Letterbox& box, const std::string& text,
                             const Rect& rect, const TextStyle& style, Vec2 scale) {
  setText(painter, box, text, rect, scaled(rect, scale), style, scale);
}

const TextFit& SceneRenderer::fit(Painter& painter, const std::string& text, float width,
                                  float height, int size, int minSize, bool wrap) {
  std::string key = text;
  key += '\x1f';
  key += std::to_string(std::lround(width * 4)) + ' ' + std::to_string(std::lround(height * 4)) +
         ' ' + std::to_string(size) + ' ' + std::to_string(minSize) + (wrap ? " w" : " s");
  auto it = fits_.find(key);
  if (it != fits_.end()) return it->second;
  if (fits_.size() >= kMaxFits) fits_.clear();
  return fits_
      .emplace(std::move(key), fitText(text, width, height, size, minSize, wrap, painter.measure()))
      .first->second;
}

TextFit SceneRenderer::setText(Painter& painter, const Letterbox& box, const std::string& text,
                               const Rect& layout, const Rect& placed, const TextStyle& style,
                               Vec2 scale) {
  if (text.empty() || style.color.a == 0) return {};
  // The outline is inside the rectangle too.
  const float rim = style.outline.a > 0 ? style.outlineWidth : 0;
  const Rect room = inset(layout, style.padding + rim, rim);
  const int size = static_cast<int>(std::lround(style.fontSize * box.scale));
  const int smallest =
      static_cast<int>(std::lround(std::min(style.minFontSize, style.fontSize) * box.scale));
  if (size < 1 || room.w <= 0 || room.h <= 0) return {};
  TextFit f = fit(painter, text, room.w * box.scale, room.h * box.scale, size,
                  std::max(smallest, 1), style.multiLine);
  if (f.lines.empty()) return {};

  const float k = std::min(std::abs(scale.x), std::abs(scale.y));
  const Rect inner = inset(placed, (style.padding + rim) * k, rim * k);
  const Vec2 topLeft = box.canvasToOutput({inner.x, inner.y});
  const Rect out{topLeft.x, topLeft.y, inner.w * box.scale, inner.h * box.scale};
  // Text that did not fit even at its smallest is kept inside its rectangle by a clip.
  const bool overflows =
      f.shortened || f.width > room.w * box.scale + 0.5f || f.height > room.h * box.scale + 0.5f;
  if (overflows) {
    const Vec2 o = box.canvasToOutput({placed.x, placed.y});
    const Rect whole{o.x, o.y, placed.w * box.scale, placed.h * box.scale};
    const std::optional<Rect> c = clip_ ? intersection(*clip_, whole) : whole;
    if (!c) return f;
    painter.setClip(c);
  }
  const std::string lines = f.joined();
  if (rim > 0)
    painter.textOutlined(lines, out, static_cast<float>(f.pixelSize), style.color, style.align,
                         scale, style.outline, rim * box.scale);
  else
    painter.text(lines, out, static_cast<float>(f.pixelSize), style.color, style.align, scale);
  if (overflows) painter.setClip(clip_);
  return f;
}

}  // namespace qf
