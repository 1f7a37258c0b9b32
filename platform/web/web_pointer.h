#pragma once
// Browser pointer events (mouse, touch and pen alike) as the game's pointers. Each
// pointer that goes down on the picture gets the smallest id not in use (the first finger
// is 0) until it goes up; the game tells them apart (one drags the character, another
// taps a button). A cancelled pointer (the browser took the gesture, the page lost it)
// counts as a release where it last was. Positions come in CSS pixels of the canvas
// element; a press in the letterbox bars is ignored and a drag that leaves the picture is
// held at its edge.
#include <map>
#include <optional>

#include "platform/render/letterbox.h"
#include "platform/render/pointer_event.h"

namespace qf {

class WebPointer {
 public:
  enum class Phase { Down = 0, Move = 1, Up = 2, Cancel = 3 };

  // `browserId`: the event's pointerId.
  std::optional<PointerEvent> handle(Phase phase, int browserId, Vec2 css, const Letterbox& box);
  bool held() const { return !active_.empty(); }
  // Lets go of every pointer without an event (the page was hidden).
  void reset() { active_.clear(); }

 private:
  struct Tracked {
    int id;
    Vec2 last;
  };
  std::map<int, Tracked> active_;  // by the browser's pointerId
};

}  // namespace qf
