#pragma once
// The keyboard's movement keys and every game controller plugged in (SDL's game
// controller API, which names the buttons of any pad it knows by one layout) as the
// session's key and pad events. Escape, P and Space stay the window's back and pause keys.
#include <SDL.h>

#include <map>
#include <vector>

#include "apps/host/script.h"

namespace desktop {

class DesktopControls {
 public:
  DesktopControls() = default;
  ~DesktopControls();
  DesktopControls(const DesktopControls&) = delete;
  DesktopControls& operator=(const DesktopControls&) = delete;

  // The events `e` makes (none for most); a pad plugged in is opened, one pulled out
  // closed.
  std::vector<host::ScriptEvent> translate(const SDL_Event& e);
  // Closes every pad (before SDL's game controller subsystem ends).
  void close();
  // True once after a pad was pulled out (an attempt under way then pauses).
  bool takeUnplugged();
  size_t padsOpen() const { return pads_.size(); }

 private:
  // The pad `id` is open but no longer there (noted as pulled out).
  bool pulledOut(SDL_JoystickID id);

  std::map<SDL_JoystickID, SDL_GameController*> pads_;
  float stickX_ = 0, stickY_ = 0;
  bool triggerDown_[2] = {false, false};  // left, right
  bool unplugged_ = false;
};

}  // namespace desktop
