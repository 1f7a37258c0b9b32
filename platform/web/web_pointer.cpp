/*
 * Turns a browser pointer's phase and CSS position into a press, move or release in canvas pixels,
 * or into nothing when a press lands outside the picture or the event's pointer is not being
 * followed.
 */
#include "platform/web/web_pointer.h"

namespace qf {

std::optional<PointerEvent> WebPointer::handle(Phase phase, int id, Vec2 css,
                                               const Letterbox& box) {
  using K = PointerEvent::Kind;
  // Converted before the phase is looked at, since the inside test and the clamping both work in
  // canvas pixels.
  const Vec2 canvas = box.windowToCanvas(css);
  switch (phase) {
    case Phase::Down:
      if (active_ || !box.insideCanvas(canvas)) return std::nullopt;
      active_ = id;
      last_ = canvas;
      return PointerEvent{K::Down, canvas};
    case Phase::Move:
      if (active_ != id) return std::nullopt;
      last_ = box.clampToCanvas(canvas);
      return PointerEvent{K::Move, last_};
    case Phase::Up:
      if (active_ != id) return std::nullopt;
      active_.reset();
      last_ = box.clampToCanvas(canvas);
      return PointerEvent{K::Up, last_};
    case Phase::Cancel:
      // Where the pointer was last seen: a cancel's own position means nothing.
      if (active_ != id) return std::nullopt;
      active_.reset();
      return PointerEvent{K::Up, last_};
  }
  return std::nullopt;
}

}  // namespace qf
