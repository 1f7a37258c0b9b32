#pragma once
// A short message over the game for a couple of seconds of game time ("Copied to
// clipboard"), drawn as a dark pill above the bottom of the picture.
#include <string>

#include "platform/render/letterbox.h"
#include "platform/render/painter.h"

namespace qf {

class SceneRenderer;

class Toast {
 public:
  static constexpr double kSeconds = 2.0;
  void show(std::string text, double now) {
    text_ = std::move(text);
    shownAt_ = now;
  }
  // Empty when nothing is shown at `now`.
  const std::string& text(double now) const {
    static const std::string none;
    return now >= shownAt_ && now < shownAt_ + kSeconds ? text_ : none;
  }
  // 1 while shown, fading to 0 over the last quarter second.
  float opacity(double now) const;

 private:
  std::string text_;
  double shownAt_ = -1e9;
};

void drawToast(SceneRenderer& renderer, Painter& painter, const Letterbox& box, const Toast& toast,
               double now);

}  // namespace qf
