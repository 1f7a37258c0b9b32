#pragma once
// A short message over the game for a couple of seconds of game time ("Copied to
// clipboard"), drawn as a dark pill above the bottom of the picture. It belongs to what was
// on the screen when it came: once its anchor (the button that asked for it, or its scene)
// is hidden or gone, it is gone too.
#include <functional>
#include <string>

#include "platform/render/letterbox.h"
#include "platform/render/painter.h"
#include "platform/scene_object.h"

namespace qf {

class SceneRenderer;

class Toast {
 public:
  static constexpr double kSeconds = 2.0;
  // What a message shown now belongs to; unset: nothing (it stays its two seconds).
  void setAnchorSource(std::function<ObjectRef()> source) { anchorSource_ = std::move(source); }
  void show(std::string text, double now) {
    text_ = std::move(text);
    shownAt_ = now;
    anchor_ = anchorSource_ ? anchorSource_() : ObjectRef{};
    anchored_ = anchor_.get() != nullptr;
  }
  // Empty when nothing is shown at `now`.
  const std::string& text(double now) const {
    static const std::string none;
    return now >= shownAt_ && now < shownAt_ + kSeconds && anchorShown() ? text_ : none;
  }
  // 1 while shown, fading to 0 over the last quarter second.
  float opacity(double now) const;
  // Once a frame: a message whose anchor went out of sight is over, and does not come
  // back with it.
  void update() {
    if (!anchorShown()) shownAt_ = -1e9;
  }

 private:
  bool anchorShown() const {
    if (!anchored_) return true;
    const SceneObject* o = anchor_.get();
    return o && !o->pendingDestroy() && o->activeInHierarchy();
  }

  std::string text_;
  double shownAt_ = -1e9;
  std::function<ObjectRef()> anchorSource_;
  ObjectRef anchor_;
  bool anchored_ = false;
};

void drawToast(SceneRenderer& renderer, Painter& painter, const Letterbox& box, const Toast& toast,
               double now);

}  // namespace qf
