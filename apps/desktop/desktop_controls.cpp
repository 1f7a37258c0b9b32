/*
 * Turns SDL's keyboard and game controller events into the session's script events, one SDL event
 * at a time. translate() also opens and closes pads as they come and go, and keeps the stick and
 * trigger state between calls. Losing an open pad raises a flag that the caller collects with
 * takeUnplugged() after translate(). close() has to run while SDL's controller subsystem is still
 * up.
 */
#include "apps/desktop/desktop_controls.h"

#include <cmath>
#include <string>

#include "apps/host/control_names.h"

namespace desktop {
namespace {

// Null for a key the game does not take, which translate() then drops. Both Shift keys share one
// name, and so do the two Enter keys.
const char* keyName(SDL_Keycode key) {
  switch (key) {
    case SDLK_LEFT:
      return "left";
    case SDLK_RIGHT:
      return "right";
    case SDLK_UP:
      return "up";
    case SDLK_DOWN:
      return "down";
    case SDLK_w:
      return "w";
    case SDLK_a:
      return "a";
    case SDLK_s:
      return "s";
    case SDLK_d:
      return "d";
    case SDLK_z:
      return "z";
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return "shift";
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return "enter";
    case SDLK_TAB:
      return "tab";
    default:
      return nullptr;
  }
}

host::ScriptEvent event(host::ScriptEvent::Kind kind, const std::string& name = {}) {
  host::ScriptEvent e;
  e.kind = kind;
  e.name = name;
  return e;
}

// An axis reading as -1 to 1.
float axis(Sint16 value) { return std::fmax(-1.0f, static_cast<float>(value) / 32767.0f); }

}  // namespace

DesktopControls::~DesktopControls() { close(); }

// Emptying the map makes a second call do nothing, so the destructor may follow an explicit
// close() made before SDL was shut down.
void DesktopControls::close() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
  pads_.clear();
}

// Notes the loss before SDL's removal event arrives; the entry stays in pads_ until that event
// closes it. An id that is not in the map does not count as lost.
bool DesktopControls::pulledOut(SDL_JoystickID id) {
  auto it = pads_.find(id);
  if (it == pads_.end() || SDL_GameControllerGetAttached(it->second)) return false;
  unplugged_ = true;
  return true;
}

std::vector<host::ScriptEvent> DesktopControls::translate(const SDL_Event& e) {
  using K = host::ScriptEvent::Kind;
  std::vector<host::ScriptEvent> out;
  // A pad pulled out lets go of its buttons and stick in events that come before the news
  // of its going: they are not the player's (the attempt pauses instead).
  if ((e.type == SDL_CONTROLLERBUTTONUP || e.type == SDL_CONTROLLERBUTTONDOWN) &&
      pulledOut(e.cbutton.which))
    return out;
  if (e.type == SDL_CONTROLLERAXISMOTION && pulledOut(e.caxis.which)) return out;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Held keys are tracked by the game; the system's repeats add nothing.
      if (e.key.repeat) break;
      if (const char* name = keyName(e.key.keysym.sym))
        out.push_back(event(e.type == SDL_KEYDOWN ? K::KeyDown : K::KeyUp, name));
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // For an added device `which` is a device index, while later events carry the instance id,
      // so pads_ is keyed by the instance id.
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        // Opening a controller that is already open raises SDL's reference count, so the extra
        // reference is given back.
        if (!pads_.emplace(id, pad).second) SDL_GameControllerClose(pad);  // known already
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
        unplugged_ = true;
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const char* name = SDL_GameControllerGetStringForButton(
          static_cast<SDL_GameControllerButton>(e.cbutton.button));
      if (name && host::isPadButtonName(name))
        out.push_back(event(e.type == SDL_CONTROLLERBUTTONDOWN ? K::PadDown : K::PadUp, name));
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const float v = axis(e.caxis.value);
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
          stickX_ = v;
        else
          stickY_ = -v;  // SDL's y runs down, the game's up
        // SDL reports one axis per event, so the other half comes from the last value remembered.
        host::ScriptEvent stick = event(K::PadStick);
        stick.x = stickX_;
        stick.y = stickY_;
        out.push_back(stick);
      } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ||
                 e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        // A trigger is a button once pulled half way, and lets go nearly back.
        const bool right = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        bool& down = triggerDown_[right ? 1 : 0];
        // Readings of 0.6, 0.3 and 0.2 give a press, nothing, then a release: the gap between the
        // two limits keeps a trembling finger from sending a stream of events.
        const bool now = down ? v > 0.25f : v > 0.5f;
        if (now != down) {
          down = now;
          out.push_back(event(now ? K::PadDown : K::PadUp, right ? "righttrigger" : "lefttrigger"));
        }
      }
      break;
    }
    default:
      break;
  }
  return out;
}

bool DesktopControls::takeUnplugged() {
  const bool was = unplugged_;
  unplugged_ = false;
  return was;
}

}  // namespace desktop
