#pragma once
// Browser pointer events (mouse, touch and pen alike) as the game's one pointer. The
// first pointer to go down drives it until it goes up; other fingers are ignored. A
// cancelled pointer (the browser took the gesture, the page lost it) counts as a release
// where it last was. Positions come in CSS pixels of the canvas element; a press in the
// letterbox bars is ignored and a drag that leaves the picture is held at its edge.
#include <optional>

#include "platform/render/letterbox.h"
#include "platform/render/pointer_event.h"

namespace qf {

class WebPointer {
 public:
  enum class Phase { Down = 0, Move = 1, Up = 2, Cancel = 3 };

  std::optional<PointerEvent> handle(Phase phase, int id, Vec2 css, const Letterbox& box);
  bool held() const { return active_.has_value(); }
  // Lets go without an event (the page was hidden).
  void reset() { active_.reset(); }

 private:
  std::optional<int> active_;
  Vec2 last_{};
};

}  // namespace qf
