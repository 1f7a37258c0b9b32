/*
 * Draws the short message a Toast holds: opacity() works out the fade from the time left, and
 * drawToast applies it to shadow, pill and text alike.
 */
#include "platform/render/toast.h"

#include <algorithm>
#include <cmath>

#include "platform/render/scene_renderer.h"

namespace qf {

float Toast::opacity(double now) const {
  if (text(now).empty()) return 0;
  // With 0.1 s left, 0.1 / 0.25 gives 0.4, so alpha(240) in drawToast becomes 96; with a quarter
  // second or more left the clamp holds it at 1.
  const double left = shownAt_ + kSeconds - now;
  return static_cast<float>(std::clamp(left / 0.25, 0.0, 1.0));
}

void drawToast(SceneRenderer& renderer, Painter& painter, const Letterbox& box, const Toast& toast,
               double now) {
  const std::string& text = toast.text(now);
  if (text.empty()) return;
  const float o = toast.opacity(now);
  auto alpha = [o](int a) { return static_cast<uint8_t>(std::lround(static_cast<float>(a) * o)); };
  const Rect r{75, 664, 300, 56};
  const Vec2 at = box.canvasToOutput({r.x, r.y});
  painter.roundedRect(at.x, at.y + 3 * box.scale, r.w * box.scale, r.h * box.scale, 28 * box.scale,
                      {0, 0, 0, alpha(90)}, {0, 0, 0, alpha(90)});
  painter.roundedRect(at.x, at.y, r.w * box.scale, r.h * box.scale, 28 * box.scale,
                      {34, 40, 58, alpha(240)}, {22, 26, 40, alpha(240)});
  renderer.drawText(painter, box, text, r, 22, {255, 255, 255, alpha(255)}, TextAlign::Centre);
  painter.flush();
}

}  // namespace qf
