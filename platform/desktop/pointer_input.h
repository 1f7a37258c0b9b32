#pragma once
// The mouse and the fingers on a touch screen as the game's pointers, in canvas pixels.
// The left mouse button is pointer 0; each finger that goes down gets the smallest id not
// in use until it goes up, so a second finger can tap a button while the first holds the
// character. The mouse events SDL makes from touches are skipped so nothing counts twice.
// A press in the letterbox bars is ignored; a drag that leaves the picture is held at its
// edge.
#include <SDL.h>

#include <map>
#include <optional>

#include "platform/render/letterbox.h"
#include "platform/render/pointer_event.h"

namespace qf {

class PointerInput {
 public:
  std::optional<PointerEvent> translate(const SDL_Event& e, const Letterbox& box);
  bool held() const { return mouse_ || !fingers_.empty(); }
  // Every pointer is let go without an event (the window lost them).
  void reset() {
    mouse_ = false;
    fingers_.clear();
  }

  // True for Escape and the Android back key.
  static bool isBackKey(const SDL_Event& e);
  // The name of a key that buttons may answer to ("p", "space"); empty for others.
  static const char* buttonKey(const SDL_Event& e);

 private:
  int freeId() const;

  bool mouse_ = false;
  std::map<SDL_FingerID, int> fingers_;
};

}  // namespace qf
