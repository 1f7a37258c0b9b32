#include "platform/desktop/pointer_input.h"

#include <set>

namespace qf {

int PointerInput::freeId() const {
  std::set<int> used;
  if (mouse_) used.insert(0);
  for (const auto& [finger, id] : fingers_) used.insert(id);
  int id = 0;
  while (used.count(id)) ++id;
  return id;
}

std::optional<PointerEvent> PointerInput::translate(const SDL_Event& e, const Letterbox& box) {
  using K = PointerEvent::Kind;
  auto fingerAt = [&] {
    return box.windowToCanvas({e.tfinger.x * box.windowWidth, e.tfinger.y * box.windowHeight});
  };
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN: {
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      if (mouse_) break;
      const Vec2 c =
          box.windowToCanvas({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
      if (!box.insideCanvas(c)) break;
      const int id = freeId();
      if (id != 0) break;  // a finger holds pointer 0: the mouse waits
      mouse_ = true;
      return PointerEvent{K::Down, c, 0};
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouse_) break;
      const Vec2 c =
          box.windowToCanvas({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
      return PointerEvent{K::Move, box.clampToCanvas(c), 0};
    }
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouse_)
        break;
      mouse_ = false;
      const Vec2 c =
          box.windowToCanvas({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
      return PointerEvent{K::Up, box.clampToCanvas(c), 0};
    }
    case SDL_FINGERDOWN: {
      if (fingers_.count(e.tfinger.fingerId)) break;
      const Vec2 c = fingerAt();
      if (!box.insideCanvas(c)) break;
      const int id = freeId();
      fingers_[e.tfinger.fingerId] = id;
      return PointerEvent{K::Down, c, id};
    }
    case SDL_FINGERMOTION: {
      auto it = fingers_.find(e.tfinger.fingerId);
      if (it == fingers_.end()) break;
      return PointerEvent{K::Move, box.clampToCanvas(fingerAt()), it->second};
    }
    case SDL_FINGERUP: {
      auto it = fingers_.find(e.tfinger.fingerId);
      if (it == fingers_.end()) break;
      const int id = it->second;
      fingers_.erase(it);
      return PointerEvent{K::Up, box.clampToCanvas(fingerAt()), id};
    }
    default:
      break;
  }
  return std::nullopt;
}

bool PointerInput::isBackKey(const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN || e.key.repeat) return false;
  return e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK ||
         e.key.keysym.scancode == SDL_SCANCODE_AC_BACK;
}

const char* PointerInput::buttonKey(const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN || e.key.repeat) return "";
  if (e.key.keysym.sym == SDLK_p) return "p";
  if (e.key.keysym.sym == SDLK_SPACE) return "space";
  return "";
}

}  // namespace qf
