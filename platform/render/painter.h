#pragma once
// What a backend draws with, in its output pixels (top left origin, y down): filled
// convex polygons in one colour or a vertical gradient, text, pictures from files and a
// clip rectangle. The rounder shapes are built here from polygons, so every backend
// draws the same outlines; a backend may draw some of them natively instead.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/render/colour.h"
#include "platform/render/text_layout.h"
#include "platform/ui.h"

namespace qf {

enum class TextAlign { Left = -1, Centre = 0, Right = 1 };
TextAlign textAlignOf(const std::string& align);  // "left", "center", "right"

class Painter {
 public:
  virtual ~Painter() = default;

  // ---- what a backend provides
  // A convex polygon in either winding, one colour.
  virtual void polygon(const std::vector<Vec2>& points, Rgba color) = 0;
  // The same from `count` points in place; by default copied into a kept list for
  // polygon(), which a backend may spare.
  virtual void polygon(const Vec2* points, size_t count, Rgba color) {
    outline_.assign(points, points + count);
    polygon(outline_, color);
  }
  // A convex polygon whose colour runs from `top` at y = y0 to `bottom` at y = y1.
  virtual void polygonGradient(const std::vector<Vec2>& points, Rgba top, Rgba bottom, float y0,
                               float y1) = 0;
  // `text` at `pixelSize` (lines split at '\n'), centred vertically in the rectangle and
  // placed across it by `align`; `scale` stretches the set text about that place.
  virtual void text(const std::string& text, const Rect& rect, float pixelSize, Rgba color,
                    TextAlign align, Vec2 scale = {1, 1}) = 0;
  // The same with a rim of `outline` around every letter, `outlineWidth` output pixels
  // wide before `scale` (as `pixelSize` is). By default the text in the rim's colour, moved that
  // far in eight directions, then the text itself; a backend may stroke it natively.
  virtual void textOutlined(const std::string& text, const Rect& rect, float pixelSize, Rgba color,
                            TextAlign align, Vec2 scale, Rgba outline, float outlineWidth);
  // A picture file (a path the backend can open) stretched over the rectangle and
  // tinted. False when it cannot be shown; the caller then draws a placeholder.
  virtual bool image(const std::string& file, const Rect& rect, Rgba tint) = 0;
  // Later drawing stays inside `clip` (none: the whole output).
  virtual void setClip(const std::optional<Rect>& clip) = 0;
  // Fills the whole output, ignoring the clip.
  virtual void clear(Rgba color) = 0;
  // Sends what is collected to the screen.
  virtual void flush() {}
  // How wide one line of text is at `pixelSize`, and how far one line's top is from the
  // next one's (also a single line's height), in output pixels, as text() draws them:
  // what labels are fitted by (text_layout.h). The defaults guess from the size; a
  // backend that can measure its font says exactly.
  virtual float textWidth(const std::string& line, int pixelSize);
  virtual float lineHeight(int pixelSize);
  // Those two, for fitText().
  TextMeasure measure();
  // A picture the backend may keep between frames (a sprite that covers its rectangle,
  // like a background): painted once by `paint` into a `width` x `height` picture at its
  // origin, then copied to (x, y) in its colour multiplied by `tint` (opaque) on every
  // call with the same key. False when the backend keeps no pictures; the caller then
  // paints it where it goes.
  virtual bool keptPicture(const std::string& key, float x, float y, int width, int height,
                           Rgba tint, const std::function<void(Painter&)>& paint) {
    (void)key, (void)x, (void)y, (void)width, (void)height, (void)tint, (void)paint;
    return false;
  }

  // ---- built from those (a backend may draw them natively)
  virtual void ellipseGradient(Vec2 centre, float rx, float ry, Rgba top, Rgba bottom);
  // A band between two radii from angle a0 to a1 (degrees, counter-clockwise from +x,
  // y down as on screen).
  virtual void arc(Vec2 centre, float innerRadius, float outerRadius, float a0, float a1,
                   Rgba color);
  virtual void star(Vec2 centre, float outerRadius, float innerRadius, int points,
                    float rotationDeg, Rgba color);
  // A thick segment with round ends.
  virtual void line(Vec2 a, Vec2 b, float width, Rgba color);

  void rect(float x, float y, float w, float h, Rgba color);
  void gradientRect(float x, float y, float w, float h, Rgba top, Rgba bottom);
  void roundedRect(float x, float y, float w, float h, float radius, Rgba top, Rgba bottom);
  void ellipse(Vec2 centre, float rx, float ry, Rgba color);

  // Points of shapes, for callers that build their own polygons; the forms with `out`
  // fill it, keeping its storage.
  static std::vector<Vec2> roundedRectOutline(float x, float y, float w, float h, float radius);
  static void roundedRectOutline(float x, float y, float w, float h, float radius,
                                 std::vector<Vec2>& out);
  static std::vector<Vec2> ellipseOutline(Vec2 centre, float rx, float ry, int segments = 0);
  static void ellipseOutline(Vec2 centre, float rx, float ry, int segments, std::vector<Vec2>& out);
  // Sides an ellipse outline gets at a radius.
  static int segmentsFor(float radius);
  // The polygon pushed outwards by `width` on every side (mitred corners, the mitre
  // limited so sharp tips do not spike).
  static std::vector<Vec2> grown(const std::vector<Vec2>& convex, float width);
  static void grown(const Vec2* convex, size_t count, float width, std::vector<Vec2>& out);

 protected:
  // The outline the shapes above are built in, kept from call to call so that drawing
  // allocates nothing once it is long enough.
  std::vector<Vec2> outline_;

 private:
  // The turns of rounded corners' points, by the number of points a corner has.
  std::vector<std::vector<Vec2>> cornerTurns_;
};

}  // namespace qf
