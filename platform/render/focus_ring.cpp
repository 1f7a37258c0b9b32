/*
 * Maps a canvas rectangle's corners to output pixels and strokes its four sides twice, wide and
 * dark, then half as wide and bright, which leaves 2.25 scaled pixels of rim visible on either
 * side.
 */
#include "platform/render/focus_ring.h"

namespace qf {

void drawFocusRing(Painter& painter, const Letterbox& box, const Rect& rect) {
  constexpr float kGap = 5;  // canvas pixels between the control and the frame
  const Vec2 a = box.canvasToOutput({rect.x - kGap, rect.y - kGap});
  const Vec2 c = box.canvasToOutput({rect.x + rect.w + kGap, rect.y + rect.h + kGap});
  const Vec2 b{c.x, a.y}, d{a.x, c.y};
  const Vec2 corners[] = {a, b, c, d};
  auto frame = [&](float width, Rgba colour) {
    for (int i = 0; i < 4; ++i) painter.line(corners[i], corners[(i + 1) % 4], width, colour);
  };
  frame(9 * box.scale, {20, 16, 8, 220});
  frame(4.5f * box.scale, {255, 214, 64, 255});
  painter.flush();
}

}  // namespace qf
