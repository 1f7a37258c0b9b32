/*
 * Turns SDL mouse and touch events into Down, Move and Up events in canvas pixels. A press is
 * remembered between calls, so a motion or release counts only if its press was accepted; other
 * events give nullopt. Events therefore have to be passed in the order they arrive.
 */
#include "platform/desktop/pointer_input.h"

namespace qf {

std::optional<PointerEvent> PointerInput::translate(const SDL_Event& e, const Letterbox& box) {
  using K = PointerEvent::Kind;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN: {
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      if (held()) break;
      const Vec2 c = box.windowToCanvas({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
      // A press outside the picture is dropped before mouse_ is set, so its later motion and
      // release are ignored as well.
      if (!box.insideCanvas(c)) break;
      mouse_ = true;
      return PointerEvent{K::Down, c};
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouse_) break;
      const Vec2 c = box.windowToCanvas({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
      // Clamped rather than dropped, so a drag that leaves the picture goes on along its edge.
      return PointerEvent{K::Move, box.clampToCanvas(c)};
    }
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouse_) break;
      // The press ends wherever the button comes up, even outside the picture.
      mouse_ = false;
      const Vec2 c = box.windowToCanvas({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
      return PointerEvent{K::Up, box.clampToCanvas(c)};
    }
    case SDL_FINGERDOWN: {
      if (held()) break;
      // SDL gives finger positions as fractions of the window: 0.5 in a window 1280 wide is 640.
      const Vec2 c = box.windowToCanvas({e.tfinger.x * box.windowWidth, e.tfinger.y * box.windowHeight});
      if (!box.insideCanvas(c)) break;
      finger_ = e.tfinger.fingerId;
      return PointerEvent{K::Down, c};
    }
    case SDL_FINGERMOTION: {
      if (!finger_ || *finger_ != e.tfinger.fingerId) break;
      const Vec2 c = box.windowToCanvas({e.tfinger.x * box.windowWidth, e.tfinger.y * box.windowHeight});
      return PointerEvent{K::Move, box.clampToCanvas(c)};
    }
    case SDL_FINGERUP: {
      if (!finger_ || *finger_ != e.tfinger.fingerId) break;
      finger_.reset();
      const Vec2 c = box.windowToCanvas({e.tfinger.x * box.windowWidth, e.tfinger.y * box.windowHeight});
      return PointerEvent{K::Up, box.clampToCanvas(c)};
    }
    default:
      break;
  }
  return std::nullopt;
}

bool PointerInput::isBackKey(const SDL_Event& e) {
  // Holding the key down sends repeats; only the first press counts, so one press goes back one
  // step.
  if (e.type != SDL_KEYDOWN || e.key.repeat) return false;
  return e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK ||
         e.key.keysym.scancode == SDL_SCANCODE_AC_BACK;
}

}  // namespace qf
