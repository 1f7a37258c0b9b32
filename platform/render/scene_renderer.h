#pragma once
// Draws a world: its vector shapes (through the camera) and its image, text and bar
// widgets, all in one order: by layer, then by their place in the scene tree. Any
// backend's Painter does the drawing; the layout of text (fitting, wrapping) is done here,
// once for every backend.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/letterbox.h"
#include "platform/render/painter.h"
#include "platform/render/sprite_catalogue.h"
#include "platform/render/text_layout.h"
#include "platform/stage.h"
#include "platform/ui.h"

namespace qf {

class World;
class Component;
class Shape;
class SceneObject;

// What a frame draws, in order.
struct DrawItem {
  int layer;
  size_t order;                           // place in the scene tree, depth first
  const Component* component;             // a Shape, an Image, a Label or a ProgressBar
  const SceneObject* entrance = nullptr;  // the nearest panel above it with an Entrance
};
// The active shapes, images, labels and bars of the world, sorted by layer, then scene
// order.
std::vector<DrawItem> collectDrawItems(const World& world);

// How a text is set: its size, the smallest it may shrink to, wrapping, padding inside
// its rectangle, colour, alignment and an outline (sizes in canvas pixels).
struct TextStyle {
  float fontSize = 28;
  float minFontSize = 12;
  bool multiLine = false;
  float padding = 0;
  Rgba color{};
  TextAlign align = TextAlign::Centre;
  Rgba outline{0, 0, 0, 0};
  float outlineWidth = 0;
  static TextStyle of(const Label& label);
};

class SceneRenderer {
 public:
  SceneRenderer(SpriteCatalogue& sprites, const Stage& stage) : sprites_(sprites), stage_(stage) {}

  // Clears the output (the bars black) and draws the scene into the letterboxed picture.
  void draw(const World& world, const Letterbox& box, Painter& painter);
  // One object and what is under it, in the same order, with no clearing and no clip: a
  // figure on its own (the game's icon is the character drawn this way).
  void drawObject(const SceneObject& object, const Letterbox& box, Painter& painter);

  // For overlays, in canvas pixels. The text fits `rect` as a label's does; it is centred
  // vertically in it.
  void drawText(Painter& painter, const Letterbox& box, const std::string& text, const Rect& rect,
                float fontSize, Rgba color, TextAlign align, Vec2 scale = {1, 1});
  void drawText(Painter& painter, const Letterbox& box, const std::string& text, const Rect& rect,
                const TextStyle& style, Vec2 scale = {1, 1});
  void drawSprite(Painter& painter, const Letterbox& box, const std::string& name, const Rect& rect,
                  Rgba tint, Vec2 scale = {1, 1});

  // What the last draw() drew, in order (for tests and the curious).
  using Item = DrawItem;
  const std::vector<Item>& lastItems() const { return items_; }
  // How the last draw() set a label's text (sizes in output pixels); null when it drew
  // none for that label.
  const TextFit* lastFit(const Label& label) const;

  // World point to canvas pixels (top left origin).
  Vec2 worldToCanvas(Vec2 world) const;
  const Stage& stage() const { return stage_; }

 private:
  // Where an entrance puts a panel's widgets: scaled by `scale` about `centre` (canvas
  // pixels), colours at `alpha`.
  struct Look {
    Vec2 centre{0, 0};
    float scale = 1;
    float alpha = 1;
  };
  Look lookOf(const Item& item, double now);
  // Draws items_ as they are sorted; entrances at the time `now`.
  void drawItems(Painter& painter, const Letterbox& box, double now);
  void drawShape(Painter& painter, const Letterbox& box, const Shape& shape);
  void drawBar(Painter& painter, const Letterbox& box, const ProgressBar& bar, const Rect& rect,
               float alpha);
  // Sets `text` for `layout` (canvas pixels, before any scaling) and draws it into
  // `placed`, the same rectangle as it shows on screen, stretched by `scale`.
  TextFit setText(Painter& painter, const Letterbox& box, const std::string& text,
                  const Rect& layout, const Rect& placed, const TextStyle& style, Vec2 scale);
  const TextFit& fit(Painter& painter, const std::string& text, float width, float height, int size,
                     int minSize, bool wrap);

  SpriteCatalogue& sprites_;
  Stage stage_;
  std::vector<Item> items_;
  std::map<std::string, TextFit> fits_;    // text layouts, by what decides them
  std::map<uint64_t, TextFit> labelFits_;  // the last draw's, by label
  std::map<uint64_t, double> shownSince_;  // entrance panels, when first drawn
  std::optional<Rect> clip_;               // the painter's clip while drawing
};

}  // namespace qf
