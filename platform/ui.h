#pragma once
// UI widgets. They live on scene objects like everything else; their rectangles are in
// canvas pixels of the 450 x 800 portrait picture, origin top left, y down. Scaling the
// object scales the widget about its rectangle's centre.
#include <optional>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/sprite.h"

namespace qf {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  // "#rrggbb" or "#rrggbbaa"; throws SceneError otherwise.
  static Color parse(const std::string& text);
};

// Every widget has a rectangle and a draw layer (higher on top; world shapes use the
// same layers).
class Widget : public Component {
 public:
  Rect rect;
  int layer = 100;
};

class Label : public Cloneable<Label, Widget> {
 public:
  std::string text;
  float fontSize = 28;
  Color color{};
  std::string align = "center";  // left, center, right
};

class Image : public Cloneable<Image, Widget> {
 public:
  Sprite sprite;
  Color color{};
};

// A click list entry: call the public operation `method` of the component `target`.
struct ClickCall {
  Handle<Component> target;
  std::string method;
  std::optional<int> arg;
};

// Pressed and released inside its rectangle (or clicked by a script, or one of its keys
// pressed): runs its click list in order.
class Button : public Cloneable<Button, Widget> {
 public:
  std::vector<ClickCall> onClick;
  bool interactable = true;
  std::vector<std::string> keys;  // "p", "space": keys that press it too
};

// Marks a panel that takes every press while it shows (a popup): only its own buttons
// can be pressed, and nothing under it or beside it is reached.
class Modal : public Cloneable<Modal> {};

// Makes an object easier to take hold of: a press within `radius` world units of its
// origin grabs it, as a press on its collider does.
class GrabArea : public Cloneable<GrabArea> {
 public:
  float radius = 0;
};

}  // namespace qf
