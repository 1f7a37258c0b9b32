#pragma once
// Draws a world: its vector shapes (through the camera) and its image and text widgets,
// all in one order: by layer, then by their place in the scene tree. Any backend's
// Painter does the drawing.
#include <string>
#include <vector>

#include "platform/render/letterbox.h"
#include "platform/render/painter.h"
#include "platform/render/sprite_catalogue.h"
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
  size_t order;                // place in the scene tree, depth first
  const Component* component;  // a Shape, an Image or a Label
};
// The active shapes, images and labels of the world, sorted by layer, then scene order.
std::vector<DrawItem> collectDrawItems(const World& world);

class SceneRenderer {
 public:
  SceneRenderer(SpriteCatalogue& sprites, const Stage& stage) : sprites_(sprites), stage_(stage) {}

  // Clears the output (the bars black) and draws the scene into the letterboxed picture.
  void draw(const World& world, const Letterbox& box, Painter& painter);
  // One object and what is under it, in the same order, with no clearing and no clip: a
  // figure on its own (the game's icon is the character drawn this way).
  void drawObject(const SceneObject& object, const Letterbox& box, Painter& painter);

  // For overlays, in canvas pixels. Text is centred vertically in `rect`.
  void drawText(Painter& painter, const Letterbox& box, const std::string& text, const Rect& rect,
                float fontSize, Rgba color, TextAlign align, Vec2 scale = {1, 1});
  void drawSprite(Painter& painter, const Letterbox& box, const std::string& name, const Rect& rect,
                  Rgba tint, Vec2 scale = {1, 1});

  // What the last draw() drew, in order (for tests and the curious).
  using Item = DrawItem;
  const std::vector<Item>& lastItems() const { return items_; }

  // World point to canvas pixels (top left origin).
  Vec2 worldToCanvas(Vec2 world) const;
  const Stage& stage() const { return stage_; }

 private:
  void drawItems(Painter& painter, const Letterbox& box);
  void drawShape(Painter& painter, const Letterbox& box, const Shape& shape);

  SpriteCatalogue& sprites_;
  Stage stage_;
  std::vector<Item> items_;
};

}  // namespace qf
