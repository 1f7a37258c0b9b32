#include "platform/render/scene_renderer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/geometry.h"
#include "platform/scene_object.h"
#include "platform/shape.h"
#include "platform/world.h"

namespace qf {
namespace {

// Overlays' layouts kept at most (a countdown makes a new one every second).
constexpr size_t kMaxFits = 600;
// Labels whose last text is kept, at most (those drawn last are always kept).
constexpr size_t kMaxLabels = 256;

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

Rgba shaded(Rgba c, float k) {
  if (k >= 1) return c;
  auto f = [k](uint8_t v) { return static_cast<uint8_t>(std::lround(v * k)); };
  return {f(c.r), f(c.g), f(c.b), c.a};
}

// What a walk of the scene finds besides what it draws.
struct Found {
  const SceneObject* modal = nullptr;  // the last panel that takes every press, in scene order
  const DrawnField* field = nullptr;
};

void collect(const SceneObject& o, const SceneObject* entrance, const SceneObject* modal,
             const SceneObject* control, size_t& order, std::vector<DrawItem>& items,
             Found& found) {
  if (!o.activeSelf() || o.pendingDestroy()) return;
  const size_t first = items.size();
  for (const auto& c : o.components()) {
    if (c->pendingDestroy()) continue;
    if (auto* s = c->as<Shape>())
      items.push_back({s->layer, order++, s});
    else if (auto* i = c->as<Image>())
      items.push_back({i->layer, order++, i});
    else if (auto* l = c->as<Label>())
      items.push_back({l->layer, order++, l});
    else if (auto* b = c->as<ProgressBar>())
      items.push_back({b->layer, order++, b});
    else if (auto* f = c->as<Confetti>())
      items.push_back({f->layer, order++, f});
    else if (const Entrance* e = c->as<Entrance>(); e && e->seconds > 0)
      entrance = &o;
    else if (c->is<Modal>())
      modal = found.modal = &o;
    else if (c->is<Button>())
      control = &o;
    else if (auto* d = c->as<DrawnField>())
      found.field = d;
  }
  for (size_t k = first; k < items.size(); ++k) {
    items[k].entrance = entrance;
    items[k].modal = modal;
    items[k].control = control;
  }
  for (const auto& child : o.children())
    collect(*child, entrance, modal, control, order, items, found);
}

// Every item has an order of its own, so a plain sort (which needs no buffer) gives the
// one order there is.
void sortForDrawing(std::vector<DrawItem>& items) {
  std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    return a.layer != b.layer ? a.layer < b.layer : a.order < b.order;
  });
}

// Round parts (circles and the ends of capsules) are the only ones made of sides.
bool madeOfSides(const Geometry& g) {
  return (g.kind == Geometry::Kind::Circle && g.points < 8) || g.kind == Geometry::Kind::Capsule;
}

constexpr float kPi = 3.14159265358979f;
// How many sides a circle is drawn with, at least and at most.
constexpr int kMinCircleSides = 16, kMaxCircleSides = 72;
// Geometries whose pieces are kept, at most.
constexpr size_t kMaxKeptPieces = 4096;
// A part that comes into sight beyond the picture fades in over this long.
constexpr double kAppearSeconds = 0.25;
// What a popup leaves of the light behind it, and of the buttons it covers.
constexpr float kDim = 0.5f, kCoveredAlpha = 0.45f;
// A held button: this much smaller, and this much of its light.
constexpr float kHeldScale = 0.94f, kHeldShade = 0.78f;

// The points of `n` with t(v) = (v.x + v.y) / sqrt 2 on the side of `at` that `side` (+1:
// above, -1: below) names: a convex polygon cut by a line across the stripes.
void cutAcross(const Vec2* in, size_t n, float at, float side, std::vector<Vec2>& out) {
  constexpr float k = 0.70710678f;
  out.clear();
  for (size_t i = 0; i < n; ++i) {
    const Vec2 a = in[i], b = in[(i + 1) % n];
    const float da = side * ((a.x + a.y) * k - at), db = side * ((b.x + b.y) * k - at);
    if (da >= 0) out.push_back(a);
    if ((da >= 0) != (db >= 0)) {
      const float t = da / (da - db);
      out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
    }
  }
}

// A number in [0, 1) from a seed and two small indices, the same on every platform.
float hashed(uint32_t seed, uint32_t i, uint32_t k) {
  uint32_t h = seed * 0x9E3779B1u ^ (i + 1) * 0x85EBCA77u ^ (k + 1) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return static_cast<float>(h >> 8) / static_cast<float>(1u << 24);
}

}  // namespace

SceneRenderer::SceneRenderer(SpriteCatalogue& sprites, const Stage& stage)
    : sprites_(sprites), stage_(stage) {
  for (int sides = kMinCircleSides; sides <= kMaxCircleSides; ++sides) unitPolygon(sides);
}

SceneRenderer::KeptPieces& SceneRenderer::piecesOf(const Geometry& geometry, uint64_t version,
                                                   int segments, int sides) {
  const uint64_t key = version * (kMaxCircleSides + 1) + static_cast<uint64_t>(sides);
  auto it = pieces_.find(key);
  if (it != pieces_.end()) return it->second;
  // Scenes loaded again bring new versions: past a bound the old ones go, and the shapes
  // that pointed at them look again.
  if (pieces_.size() >= kMaxKeptPieces) {
    pieces_.clear();
    piecesEpoch_ = newGeometryVersion();
  }
  KeptPieces& made = pieces_[key];
  convexPieces(geometry, segments, made.local);
  return made;
}

const std::vector<Vec2>& SceneRenderer::unitPolygon(int sides) {
  const auto index = static_cast<size_t>(sides);
  if (unitPolygons_.size() <= index) unitPolygons_.resize(index + 1);
  std::vector<Vec2>& corners = unitPolygons_[index];
  if (corners.empty())
    for (int k = 0; k < sides; ++k) {
      const float a = 2 * kPi * static_cast<float>(k) / static_cast<float>(sides);
      corners.push_back({std::cos(a), std::sin(a)});
    }
  return corners;
}

std::vector<DrawItem> collectDrawItems(const World& world) {
  std::vector<DrawItem> items;
  collectDrawItems(world, items);
  return items;
}

namespace {
Found collectInto(const World& world, std::vector<DrawItem>& items) {
  items.clear();
  size_t order = 0;
  Found found;
  for (const auto& root : world.roots())
    collect(*root, nullptr, nullptr, nullptr, order, items, found);
  sortForDrawing(items);
  return found;
}
}  // namespace

void collectDrawItems(const World& world, std::vector<DrawItem>& items) {
  collectInto(world, items);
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
  auto it = labelTexts_.find(label.entityId());
  if (it == labelTexts_.end() || it->second.drawn != draws_ || !it->second.fitted) return nullptr;
  return it->second.fit.pixelSize > 0 ? &it->second.fit : nullptr;
}

double SceneRenderer::shownFor(const SceneObject& object, double now) {
  return now - shownSince_.emplace(object.entityId(), now).first->second;
}

float SceneRenderer::entranceProgress(const SceneObject& panel, double now) {
  const Entrance* e = panel.getComponent<Entrance>();
  if (!e || e->seconds <= 0) return 1;
  const float p = static_cast<float>(std::clamp(shownFor(panel, now) / e->seconds, 0.0, 1.0));
  return 1 - (1 - p) * (1 - p) * (1 - p);
}

SceneRenderer::Look SceneRenderer::lookOf(const Item& item, double now) {
  Look look;
  if (world_ && item.control) {
    if (const Button* b = item.control->getComponent<Button>(); b && world_->held(*b)) {
      look.pressCentre = {b->rect.x + b->rect.w / 2, b->rect.y + b->rect.h / 2};
      look.pressScale = kHeldScale;
      look.shade = kHeldShade;
    }
    if (topModal_ && item.control != topModal_ && !item.control->isDescendantOf(*topModal_))
      look.alpha = kCoveredAlpha;
  }
  if (!item.entrance) return look;
  const Entrance* e = item.entrance->getComponent<Entrance>();
  if (!e) return look;
  look.centre = {stage_.canvasWidth / 2, stage_.canvasHeight / 2};
  for (const auto& c : item.entrance->components())
    if (auto* w = c->as<Widget>()) {
      look.centre = {w->rect.x + w->rect.w / 2, w->rect.y + w->rect.h / 2};
      break;
    }
  const float eased = entranceProgress(*item.entrance, now);
  // With less motion the panel only fades in.
  look.scale = reducedMotion_ ? 1 : e->fromScale + (1 - e->fromScale) * eased;
  look.alpha *= 0.35f + 0.65f * eased;
  return look;
}

void SceneRenderer::useClip(Painter& painter, const Rect& clip) {
  if (clip_ && clip_->x == clip.x && clip_->y == clip.y && clip_->w == clip.w && clip_->h == clip.h)
    return;
  clip_ = clip;
  painter.setClip(clip_);
}

bool SceneRenderer::isBackdrop(const Item& item) const {
  const Image* i = item.component->as<Image>();
  if (!i || item.entrance) return false;
  const Rect& r = i->rect;
  const Vec3 s = i->object().lossyScale();
  return r.x <= 0 && r.y <= 0 && r.x + r.w >= stage_.canvasWidth &&
         r.y + r.h >= stage_.canvasHeight && s.x == 1 && s.y == 1 &&
         sprites_.fillsItsRectangle(i->sprite.name);
}

void SceneRenderer::draw(const World& world, const Letterbox& box, Painter& painter) {
  painter.setClip(std::nullopt);
  painter.clear({0, 0, 0, 255});
  const Found found = collectInto(world, items_);
  world_ = &world;
  topModal_ = found.modal;
  drawnField_ = found.field;
  trimKeptTexts();
  ++draws_;

  // An entrance, and confetti, start again when their panel is shown again.
  panels_.clear();
  for (const Item& item : items_) {
    if (item.entrance) panels_.push_back(item.entrance->entityId());
    if (item.component->is<Confetti>() && !item.entrance)
      panels_.push_back(item.component->object().entityId());
  }
  if (topModal_) panels_.push_back(topModal_->entityId());
  std::sort(panels_.begin(), panels_.end());
  for (auto it = shownSince_.begin(); it != shownSince_.end();)
    it = std::binary_search(panels_.begin(), panels_.end(), it->first) ? std::next(it)
                                                                       : shownSince_.erase(it);

  // Widgets stay in the picture; the field and the background go to the output's edges,
  // or as far as the field's reach.
  output_ = {0, 0, box.outputWidth, box.outputHeight};
  const float left = std::floor(box.offsetX), top = std::floor(box.offsetY);
  picture_ = {left, top, std::ceil(box.canvasWidth * box.scale),
              std::ceil(box.canvasHeight * box.scale)};
  field_ = output_;
  if (drawnField_) {
    const Vec2 a =
        box.canvasToOutput(worldToCanvas({-drawnField_->halfWidth, drawnField_->halfHeight}));
    const Vec2 b =
        box.canvasToOutput(worldToCanvas({drawnField_->halfWidth, -drawnField_->halfHeight}));
    const std::optional<Rect> reach =
        intersection(output_, {std::floor(a.x), std::floor(a.y), std::ceil(b.x - std::floor(a.x)),
                               std::ceil(b.y - std::floor(a.y))});
    field_ = reach ? *reach : picture_;
  }
  clip_.reset();
  drawItems(painter, box, world.time(), true);
  painter.flush();
  clip_.reset();
  painter.setClip(std::nullopt);
  world_ = nullptr;
  topModal_ = nullptr;
  drawnField_ = nullptr;
}

void SceneRenderer::trimKeptTexts() {
  // A score that counts up makes a new layout every second; labels come and go with
  // their scenes.
  if (fits_.size() >= kMaxFits) fits_.clear();
  if (labelTexts_.size() > kMaxLabels)
    for (auto it = labelTexts_.begin(); it != labelTexts_.end();)
      it = it->second.drawn == draws_ ? std::next(it) : labelTexts_.erase(it);
}

void SceneRenderer::drawObject(const SceneObject& object, const Letterbox& box, Painter& painter) {
  items_.clear();
  size_t order = 0;
  Found found;
  collect(object, nullptr, nullptr, nullptr, order, items_, found);
  sortForDrawing(items_);
  drawItems(painter, box, 0, false);
  painter.flush();
}

void SceneRenderer::drawItems(Painter& painter, const Letterbox& box, double now, bool whole) {
  const Rect canvas{0, 0, stage_.canvasWidth, stage_.canvasHeight};
  bool beyondShaded = false, dimmed = false;
  for (const Item& item : items_) {
    if (whole) {
      const bool backdrop = isBackdrop(item);
      if (!backdrop && !beyondShaded) {
        // Past the field's reach only the background shows, a little darker.
        beyondShaded = true;
        if (field_.x > output_.x || field_.y > output_.y || field_.w < output_.w ||
            field_.h < output_.h) {
          useClip(painter, output_);
          const Rgba shade{0, 0, 0, 64};
          const float x1 = field_.x + field_.w, y1 = field_.y + field_.h;
          painter.rect(0, 0, output_.w, field_.y, shade);
          painter.rect(0, y1, output_.w, output_.h - y1, shade);
          painter.rect(0, field_.y, field_.x, field_.h, shade);
          painter.rect(x1, field_.y, output_.w - x1, field_.h, shade);
        }
      }
      if (topModal_ && !dimmed && item.modal == topModal_) {
        // A popup dims everything behind it, over the whole screen, as it comes in.
        dimmed = true;
        useClip(painter, output_);
        const float a = kDim * entranceProgress(*topModal_, now);
        painter.rect(0, 0, output_.w, output_.h,
                     {0, 0, 0, static_cast<uint8_t>(std::lround(255 * a))});
      }
      useClip(painter, backdrop ? output_ : item.component->is<Shape>() ? field_ : picture_);
      if (backdrop) {
        const auto* i = static_cast<const Image*>(item.component);
        const Vec2 at = box.canvasToOutput({i->rect.x, i->rect.y});
        sprites_.drawBackdrop(painter, i->sprite.name, at.x, at.y, i->rect.w * box.scale,
                              i->rect.h * box.scale, box.scale, toRgba(i->color), output_);
        continue;
      }
    }
    if (auto* shape = item.component->as<Shape>()) {
      drawShape(painter, box, *shape, now, whole);
      continue;
    }
    const Look look = lookOf(item, now);
    const auto* widget = static_cast<const Widget*>(item.component);
    const Vec3 s = widget->object().lossyScale();
    const float k = look.scale * look.pressScale;
    const Vec2 scale{s.x * k, s.y * k};
    auto place = [&](const Rect& r) {
      return scaledAbout(scaledAbout(scaled(r, {s.x, s.y}), look.pressCentre, look.pressScale),
                         look.centre, look.scale);
    };
    const Rect placed = place(widget->rect);
    if (auto* i = widget->as<Image>()) {
      const Vec2 at = box.canvasToOutput({placed.x, placed.y});
      sprites_.draw(painter, i->sprite.name, at.x, at.y, placed.w * box.scale, placed.h * box.scale,
                    box.scale * std::min(std::abs(scale.x), std::abs(scale.y)),
                    shaded(withAlpha(toRgba(i->color), look.alpha), look.shade));
    } else if (auto* l = widget->as<Label>()) {
      TextStyle style = TextStyle::of(*l);
      style.color = shaded(withAlpha(style.color, look.alpha), look.shade);
      style.outline = withAlpha(style.outline, look.alpha);
      // Laid out in its own rectangle as far as it is on the screen.
      const std::optional<Rect> layout = intersection(l->rect, canvas);
      if (!layout) continue;
      const Rect shown = place(*layout);
      LabelText& kept = labelTexts_[l->entityId()];
      if (setText(painter, box, l->shownText(), *layout, shown, style, scale, &kept))
        kept.drawn = draws_;
    } else if (auto* b = widget->as<ProgressBar>()) {
      drawBar(painter, box, *b, placed, look.alpha);
    } else if (auto* c = widget->as<Confetti>()) {
      // It goes off when its panel comes in (or, on none, when it is first shown).
      drawConfetti(painter, box, *c, placed, look,
                   shownFor(item.entrance ? *item.entrance : c->object(), now));
    }
  }
}

void SceneRenderer::drawConfetti(Painter& painter, const Letterbox& box, const Confetti& confetti,
                                 const Rect& rect, const Look& look, double t) {
  const float seconds = confetti.seconds;
  if (t >= seconds || confetti.pieces <= 0 || look.alpha <= 0) return;
  const float p = static_cast<float>(t / seconds);
  static const Color kGold{1, 0.82f, 0.4f, 1};
  const size_t colours = confetti.colors.size();
  if (reducedMotion_) {
    // A glow that comes and goes, and nothing that moves.
    const Color c = colours ? confetti.colors.front() : kGold;
    const float a = 0.45f * std::sin(kPi * p) * look.alpha;
    const Vec2 centre = box.canvasToOutput({rect.x + rect.w / 2, rect.y + rect.h / 2});
    painter.ellipse(centre, rect.w * 0.6f * box.scale, rect.h * 0.45f * box.scale,
                    withAlpha(toRgba(c), a));
    return;
  }
  const float k = look.scale * look.pressScale;
  const Vec2 from{rect.x + rect.w / 2, rect.y};
  const float gravity = 520 * k, fade = p < 0.7f ? 1 : (1 - p) / 0.3f;
  const float time = static_cast<float>(t);
  for (int i = 0; i < confetti.pieces; ++i) {
    const uint32_t n = static_cast<uint32_t>(i);
    const float up = (-90 + 80 * (2 * hashed(confetti.seed, n, 0) - 1)) * kPi / 180;
    const float speed = (280 + 300 * hashed(confetti.seed, n, 1)) * k;
    const float turn =
        hashed(confetti.seed, n, 2) * 2 * kPi + (hashed(confetti.seed, n, 3) - 0.5f) * 14 * time;
    const float size = (6 + 6 * hashed(confetti.seed, n, 4)) * k;
    // Air holds them back: their speed falls away, gravity wins.
    const float held = (1 - std::exp(-2.2f * time)) / 2.2f;
    const Vec2 c{from.x + std::cos(up) * speed * held,
                 from.y + std::sin(up) * speed * held + 0.5f * gravity * time * time};
    const Color colour = colours ? confetti.colors[n % colours] : kGold;
    const Rgba rgba = withAlpha(toRgba(colour), fade * look.alpha);
    // A bit of paper turning over: as wide as it is long only now and then.
    const float w = size * (0.35f + 0.65f * std::abs(std::cos(turn * 1.7f))) / 2, h = size * 0.3f;
    const float cs = std::cos(turn), sn = std::sin(turn);
    stripe_.clear();
    for (const Vec2 corner : {Vec2{-w, -h}, Vec2{w, -h}, Vec2{w, h}, Vec2{-w, h}})
      stripe_.push_back(box.canvasToOutput(
          {c.x + cs * corner.x - sn * corner.y, c.y + sn * corner.x + cs * corner.y}));
    painter.polygon(stripe_, rgba);
  }
}

void SceneRenderer::drawShape(Painter& painter, const Letterbox& box, const Shape& shape,
                              double now, bool whole) {
  const SceneObject& o = shape.object();
  const Vec3 position = o.position();
  const Quat rotation = o.rotation();
  const Vec3 scale = o.lossyScale();
  const float pixelsPerUnit = box.scale * stage_.canvasHeight / (2 * stage_.fieldHalfHeight);
  const Geometry& geometry = shape.geometry();

  // Enough sides that a circle looks round at its size on screen.
  const float extent = std::max(std::abs(scale.x), std::abs(scale.y)) *
                       std::max(geometry.radius, 0.05f) * pixelsPerUnit;
  const int segments =
      std::clamp(static_cast<int>(extent * 0.9f), kMinCircleSides, kMaxCircleSides);

  // A circle's sides follow its size on screen, which a pulse changes every frame: it is
  // made from the kept corners of the unit polygon of that many sides (the same points
  // as convexPieces gives). Other pieces in the object's space are made again only when
  // the geometry changed, or a capsule's ends ask for another number of sides.
  Shape::Drawn& kept = shape.drawn;
  const bool circle = geometry.kind == Geometry::Kind::Circle && geometry.points < 8;
  const float turnC = circle ? std::cos(geometry.rotation * kPi / 180) : 1;
  const float turnS = circle ? std::sin(geometry.rotation * kPi / 180) : 0;
  auto circleAt = [&](float radius, ConvexPieces& out) {
    const std::vector<Vec2>& unit = unitPolygon(segments);
    out.points.resize(unit.size());
    for (size_t k = 0; k < unit.size(); ++k) {
      const Vec2 v{radius * unit[k].x, radius * unit[k].y};
      out.points[k] = {geometry.offset.x + turnC * v.x - turnS * v.y,
                       geometry.offset.y + turnS * v.x + turnC * v.y};
    }
    out.ends.assign(1, static_cast<uint32_t>(unit.size()));
  };
  const int sides = madeOfSides(geometry) ? segments : 0;
  if (circle) {
    circleAt(geometry.radius, circle_);
  } else if (kept.epoch != piecesEpoch_ || kept.version != shape.geometryVersion() ||
             kept.sides != sides) {
    kept.pieces = &piecesOf(geometry, shape.geometryVersion(), segments, sides);
    kept.epoch = piecesEpoch_;
    kept.version = shape.geometryVersion();
    kept.sides = sides;
  }
  KeptPieces* shared = circle ? nullptr : static_cast<KeptPieces*>(const_cast<void*>(kept.pieces));
  const ConvexPieces& pieces = circle ? circle_ : shared->local;

  // Object space to output pixels in one affine map: the object's turn and scale, the
  // world to the canvas (y down), the canvas to the output.
  const Vec3 ax = rotation.rotate({1, 0, 0}), ay = rotation.rotate({0, 1, 0});
  const float kx = box.scale * (stage_.canvasWidth / (2 * stage_.fieldHalfWidth));
  const float ky = box.scale * (stage_.canvasHeight / (2 * stage_.fieldHalfHeight));
  const Vec2 atCanvas = worldToCanvas({position.x, position.y});
  const Vec2 origin = box.canvasToOutput(atCanvas);
  auto mapOf = [&](Vec2 s) {
    return Affine{kx * ax.x * s.x, kx * ay.x * s.y, -ky * ax.y * s.x, -ky * ay.y * s.y, origin};
  };
  auto place = [&](const ConvexPieces& from, Vec2 s, std::vector<Vec2>& out) {
    const Affine map = mapOf(s);
    out.resize(from.points.size());
    for (size_t i = 0; i < from.points.size(); ++i) out[i] = map(from.points[i]);
  };
  // A part that comes into sight beyond the picture (above it on a tall screen) fades in,
  // so that the field's real edge shows none appearing out of nothing.
  float appearing = 1;
  if (whole) {
    if (kept.lastDraw + 1 != draws_) kept.appeared = stage_.insideCanvas(atCanvas) ? -1e9 : now;
    kept.lastDraw = draws_;
    appearing = static_cast<float>(std::clamp((now - kept.appeared) / kAppearSeconds, 0.0, 1.0));
  }
  auto same = [](const Color& a, const Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
  };
  if (!same(kept.fillFrom, shape.color)) {
    kept.fillFrom = shape.color;
    kept.fill = toRgba(shape.color);
  }
  if (!same(kept.edgeFrom, shape.outline)) {
    kept.edgeFrom = shape.outline;
    kept.edge = toRgba(shape.outline);
  }
  if (!same(kept.stripesFrom, shape.stripes)) {
    kept.stripesFrom = shape.stripes;
    kept.stripes = toRgba(shape.stripes);
  }
  const Rgba fill = withAlpha(kept.fill, appearing);
  const Rgba edge = withAlpha(kept.edge, appearing);
  const Rgba stripes = withAlpha(kept.stripes, appearing);
  auto draw = [&](const std::vector<Vec2>& points, const ConvexPieces& cut, Rgba colour) {
    for (size_t i = 0; i < cut.count(); ++i) {
      const size_t from = i == 0 ? 0 : cut.ends[i - 1];
      painter.polygon(points.data() + from, cut.ends[i] - from, colour);
    }
  };

  // What is made once for an outline is made even while the part is still fading in
  // (unseen), so that the frames after it make nothing.
  if (shape.outlineWidth > 0 && kept.edge.a > 0) {
    // The outline grows each piece by the same width every way. Growing commutes with a
    // map that keeps angles (a turn in the plane of the screen, an even scale, a mirror),
    // so while the object's map is one, each corner moves along its own mitre, worked out
    // once with the pieces; otherwise (squashed, or tilted out of the screen) the pieces
    // are grown on screen. The field's canvas is 0.4 % wider than tall per world unit:
    // an outline a hundredth of a pixel wider across than down is the same outline.
    const float sx = std::abs(scale.x), sy = std::abs(scale.y);
    const float turnX = ax.x * ax.x + ax.y * ax.y, turnY = ay.x * ay.x + ay.y * ay.y;
    const bool keepsAngles = sx > 1e-6f && std::abs(sx - sy) <= 1e-6f * sx &&
                             std::abs(turnX - 1) < 1e-5f && std::abs(turnY - 1) < 1e-5f &&
                             std::abs(ax.x * ay.x + ax.y * ay.y) < 1e-5f &&
                             std::abs(kx - ky) <= 0.01f * kx;
    if (keepsAngles && circle) {
      // Every corner of a regular polygon moves outwards along its radius.
      const float grownBy = shape.outlineWidth / sx / std::cos(kPi / static_cast<float>(segments));
      circleAt(geometry.radius + grownBy, grownLocal_);
      place(grownLocal_, {scale.x, scale.y}, onScreen_);
      draw(onScreen_, pieces, edge);
    } else if (keepsAngles) {
      std::vector<Vec2>& mitres = shared->mitres;
      if (mitres.size() != pieces.points.size()) {
        mitres.resize(pieces.points.size());
        for (size_t i = 0; i < pieces.count(); ++i) {
          const size_t from = i == 0 ? 0 : pieces.ends[i - 1];
          Painter::grown(pieces.points.data() + from, pieces.ends[i] - from, 1, piece_);
          for (size_t k = 0; k < piece_.size(); ++k)
            mitres[from + k] = {piece_[k].x - pieces.points[from + k].x,
                                piece_[k].y - pieces.points[from + k].y};
        }
      }
      const float width = shape.outlineWidth / sx;  // in the object's own units
      grownLocal_.points.resize(pieces.points.size());
      for (size_t i = 0; i < pieces.points.size(); ++i)
        grownLocal_.points[i] = {pieces.points[i].x + mitres[i].x * width,
                                 pieces.points[i].y + mitres[i].y * width};
      place(grownLocal_, {scale.x, scale.y}, onScreen_);
      draw(onScreen_, pieces, edge);
    } else {
      place(pieces, {scale.x, scale.y}, onScreen_);
      const float width = shape.outlineWidth * pixelsPerUnit;
      for (size_t i = 0; i < pieces.count(); ++i) {
        const size_t from = i == 0 ? 0 : pieces.ends[i - 1];
        Painter::grown(onScreen_.data() + from, pieces.ends[i] - from, width, piece_);
        painter.polygon(piece_, edge);
      }
    }
  }
  if (kept.fill.a > 0) {
    place(pieces, {scale.x, scale.y}, onScreen_);
    draw(onScreen_, pieces, fill);
  }
  // Stripes too thin to see are not drawn.
  if (kept.stripes.a > 0 && shape.stripeWidth > 0 &&
      shape.stripeWidth * std::min(std::abs(scale.x), std::abs(scale.y)) * pixelsPerUnit >= 1.2f) {
    KeptStripes* cut = shared ? &shared->stripes : nullptr;
    if (!cut) {
      if (circleStripes_.size() >= kMaxKeptPieces) circleStripes_.clear();
      cut = &circleStripes_[{geometry.radius, geometry.offset.x, geometry.offset.y,
                             geometry.rotation, segments}];
    }
    drawStripes(painter, pieces, *cut, shape, stripes, mapOf({scale.x, scale.y}));
  }
}

void SceneRenderer::drawStripes(Painter& painter, const ConvexPieces& pieces, KeptStripes& kept,
                                const Shape& shape, Rgba colour, const Affine& toScreen) {
  const float width = shape.stripeWidth, period = 3 * width;
  ConvexPieces& cut = kept.cut;
  if (kept.width != width) {
    kept.width = width;
    cut.points.clear();
    cut.ends.clear();
    constexpr float k = 0.70710678f;
    for (size_t i = 0; i < pieces.count(); ++i) {
      const size_t from = i == 0 ? 0 : pieces.ends[i - 1];
      const size_t n = pieces.ends[i] - from;
      const Vec2* p = pieces.points.data() + from;
      float lo = std::numeric_limits<float>::max(), hi = -lo;
      for (size_t j = 0; j < n; ++j) {
        const float t = (p[j].x + p[j].y) * k;
        lo = std::min(lo, t);
        hi = std::max(hi, t);
      }
      // A piece this many stripes across is drawn plain.
      if (n < 3 || (hi - lo) / period > 64) continue;
      for (long band = static_cast<long>(std::floor(lo / period));
           static_cast<float>(band) * period < hi; ++band) {
        const float start = static_cast<float>(band) * period;
        cutAcross(p, n, start, 1, stripe_);
        cutAcross(stripe_.data(), stripe_.size(), start + width, -1, stripeCut_);
        if (stripeCut_.size() < 3) continue;
        cut.points.insert(cut.points.end(), stripeCut_.begin(), stripeCut_.end());
        cut.ends.push_back(static_cast<uint32_t>(cut.points.size()));
      }
    }
  }
  for (size_t i = 0; i < cut.count(); ++i) {
    const size_t from = i == 0 ? 0 : cut.ends[i - 1];
    stripeCut_.resize(cut.ends[i] - from);
    for (size_t j = 0; j < stripeCut_.size(); ++j) stripeCut_[j] = toScreen(cut.points[from + j]);
    painter.polygon(stripeCut_, colour);
  }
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
  setText(painter, box, text, rect, scaled(rect, scale), style, scale, nullptr);
}

const TextFit& SceneRenderer::fit(Painter& painter, const std::string& text, float width,
                                  float height, int size, int minSize, bool wrap) {
  // The key is made in storage kept from call to call: a layout seen before costs no
  // allocation.
  std::string& key = fitKey_;
  key.assign(text);
  key += '\x1f';
  char number[24];
  auto add = [&](long v, char after) {
    key.append(number, std::to_chars(number, number + sizeof number, v).ptr);
    key += after;
  };
  add(std::lround(width * 4), ' ');
  add(std::lround(height * 4), ' ');
  add(size, ' ');
  add(minSize, ' ');
  key += wrap ? 'w' : 's';
  auto it = fits_.find(key);
  if (it != fits_.end()) return it->second;
  return fits_.emplace(key, fitText(text, width, height, size, minSize, wrap, painter.measure()))
      .first->second;
}

const TextFit* SceneRenderer::setText(Painter& painter, const Letterbox& box,
                                      const std::string& text, const Rect& layout,
                                      const Rect& placed, const TextStyle& style, Vec2 scale,
                                      LabelText* label) {
  if (text.empty() || style.color.a == 0) return nullptr;
  // The outline is inside the rectangle too.
  const float rim = style.outline.a > 0 ? style.outlineWidth : 0;
  const Rect room = inset(layout, style.padding + rim, rim);
  const int size = static_cast<int>(std::lround(style.fontSize * box.scale));
  const int smallest =
      static_cast<int>(std::lround(std::min(style.minFontSize, style.fontSize) * box.scale));
  if (size < 1 || room.w <= 0 || room.h <= 0) return nullptr;
  const float width = room.w * box.scale, height = room.h * box.scale;
  const int minSize = std::max(smallest, 1);
  const TextFit* fitted = nullptr;
  const std::string* lines = nullptr;
  if (label && label->fitted && label->text == text && label->width == width &&
      label->height == height && label->size == size && label->minSize == minSize &&
      label->wrap == style.multiLine) {
    fitted = &label->fit;
    lines = &label->joined;
  } else if (label) {
    fitTextInto(label->fit, text, width, height, size, minSize, style.multiLine, painter.measure());
    label->fit.joinInto(label->joined);
    label->text = text;
    label->width = width;
    label->height = height;
    label->size = size;
    label->minSize = minSize;
    label->wrap = style.multiLine;
    label->fitted = true;
    fitted = &label->fit;
    lines = &label->joined;
  } else {
    fitted = &fit(painter, text, width, height, size, minSize, style.multiLine);
    fitted->joinInto(joined_);
    lines = &joined_;
  }
  const TextFit& f = *fitted;
  if (f.lines.empty()) return nullptr;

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
    if (!c) return fitted;
    painter.setClip(c);
  }
  if (rim > 0)
    painter.textOutlined(*lines, out, static_cast<float>(f.pixelSize), style.color, style.align,
                         scale, style.outline, rim * box.scale);
  else
    painter.text(*lines, out, static_cast<float>(f.pixelSize), style.color, style.align, scale);
  if (overflows) painter.setClip(clip_);
  return fitted;
}

}  // namespace qf
