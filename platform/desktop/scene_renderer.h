#pragma once
// Draws a world: its vector shapes (through the camera) and its image and text widgets,
// all in one order: by layer, then by their place in the scene tree.
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/desktop/letterbox.h"
#include "platform/desktop/painter.h"
#include "platform/desktop/sprite_catalogue.h"
#include "platform/desktop/text_cache.h"
#include "platform/ui.h"

namespace qf {

class World;
class Component;
class Shape;
class SceneObject;

class SceneRenderer {
 public:
  SceneRenderer(SDL_Renderer* renderer, SpriteCatalogue& sprites, TextCache& text)
      : renderer_(renderer), sprites_(sprites), text_(text) {}

  // Clears the output (the bars black) and draws the scene into the letterboxed picture.
  void draw(const World& world, const Letterbox& box, Painter& painter);

  // For overlays, in canvas pixels. Text is centred vertically in `rect`.
  void drawText(Painter& painter, const Letterbox& box, const std::string& text, const Rect& rect,
                float fontSize, SDL_Color color, int align, Vec2 scale = {1, 1});
  void drawSprite(Painter& painter, const Letterbox& box, const std::string& name,
                  const Rect& rect, SDL_Color tint, Vec2 scale = {1, 1});

  // What the last draw() drew, in order (for tests and the curious).
  struct Item {
    int layer;
    size_t order;
    const Component* component;
  };
  const std::vector<Item>& lastItems() const { return items_; }

  // World point to canvas pixels (top left origin).
  static Vec2 worldToCanvas(Vec2 world);

 private:
  void collect(const SceneObject& object, size_t& order);
  void drawShape(Painter& painter, const Letterbox& box, const Shape& shape);

  SDL_Renderer* renderer_;
  SpriteCatalogue& sprites_;
  TextCache& text_;
  std::vector<Item> items_;
};

}  // namespace qf
