#pragma once
// Mouse and touch as one pointer, in canvas pixels. One finger or the left mouse button
// drives it; the mouse events SDL makes from touches are skipped so nothing counts twice.
// A press in the letterbox bars is ignored; a drag that leaves the picture is held at its
// edge.
#include <optional>

#include <SDL.h>

#include "platform/render/letterbox.h"
#include "platform/render/pointer_event.h"

namespace qf {

class PointerInput {
 public:
  std::optional<PointerEvent> translate(const SDL_Event& e, const Letterbox& box);
  bool held() const { return mouse_ || finger_.has_value(); }
  // The pointer is let go without an event (the window lost it).
  void reset() {
    mouse_ = false;
    finger_.reset();
  }

  // True for Escape and the Android back key.
  static bool isBackKey(const SDL_Event& e);

 private:
  bool mouse_ = false;
  std::optional<SDL_FingerID> finger_;
};

}  // namespace qf
