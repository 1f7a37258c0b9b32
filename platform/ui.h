#pragma once
// UI widgets. They live on scene objects like everything else; their rectangles are in
// canvas pixels of the 450 x 800 portrait picture, origin top left, y down. Scaling the
// object scales the widget about its rectangle's centre.
#include <cstdint>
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

// The widget's rectangle as it shows and takes presses: scaled with its object about the
// rectangle's centre.
Rect shownRect(const Widget& widget);

// Text that fits its rectangle: drawn at `fontSize` when it fits inside the rectangle
// less `padding` at its left and right, else smaller, down to `minFontSize`; a
// `multiLine` label wraps at spaces rather than shrink much. What does not fit even then
// is cut short: nothing is drawn outside the rectangle.
class Label : public Cloneable<Label, Widget> {
 public:
  std::string text;
  float fontSize = 28;
  Color color{};
  std::string align = "center";  // left, center, right
  float minFontSize = 12;
  bool multiLine = false;
  float padding = 0;
  // A rim of this colour and width (canvas pixels) around the letters, so the text reads
  // over whatever passes behind it.
  Color outline{0, 0, 0, 0};
  float outlineWidth = 0;
  // Set: shows that label's text instead of its own (one number in two places).
  Handle<Label> textOf;
  // What is shown: its own text, or that of `textOf`.
  const std::string& shownText() const {
    const Label* other = textOf.get();
    return other && other != this ? other->text : text;
  }
};

// Writes a label's text; nothing when the label is gone.
inline void setText(const Handle<Label>& label, const std::string& text) {
  if (Label* l = label.get()) l->text = text;
}

// A slim bar that fills from the left: `value` from 0 (empty) to 1 (full).
class ProgressBar : public Cloneable<ProgressBar, Widget> {
 public:
  float value = 0;
  Color track{0, 0, 0, 0.4f};
  Color fill{1, 1, 1, 1};
  Color edge{0, 0, 0, 0};  // a rim around the whole bar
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
// can be pressed, and nothing under it or beside it is reached. Its buttons take no press
// during its first `pressDelay` seconds of game time, so a finger that was already on its
// way taps nothing by accident.
class Modal : public Cloneable<Modal> {
 public:
  float pressDelay = 0;

  void attached() override;
  // The game-time tick it last came into sight at (kept by the World).
  int64_t shownAt() const { return shownAt_; }

 private:
  friend class World;
  int64_t shownAt_ = 0;
};

// A panel that comes in when it is shown: its widgets grow from `fromScale` to their
// size about the centre of its own widget, and fade in, over `seconds` of game time.
// Drawing only: its buttons take presses at once.
class Entrance : public Cloneable<Entrance> {
 public:
  float seconds = 0.2f;
  float fromScale = 0.85f;
};

// A small celebration when its panel is shown: `pieces` bits of paper in `colors` are
// thrown up from the middle of `rect`'s top edge and fall, turning, fading out by the end
// of `seconds` of game time. Drawing only. Where less motion is asked for, a soft glow over
// the rectangle fades in and out instead.
class Confetti : public Cloneable<Confetti, Widget> {
 public:
  int pieces = 36;
  float seconds = 1.6f;
  std::vector<Color> colors;
  uint32_t seed = 1;
};

// How far the play field is drawn beyond the picture on a screen of another shape: out
// to `halfWidth` and `halfHeight` world units from its centre, or to the screen's edge
// when that is nearer. Beyond it the background shows, a little darker. Without one the
// field is drawn to the screen's edges.
class DrawnField : public Cloneable<DrawnField> {
 public:
  float halfWidth = 1e6f, halfHeight = 1e6f;
};

// Makes an object easier to take hold of: a press within `radius` world units of its
// origin grabs it, as a press on its collider does.
class GrabArea : public Cloneable<GrabArea> {
 public:
  float radius = 0;
};

}  // namespace qf
