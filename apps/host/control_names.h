#pragma once
// The keys and gamepad buttons the game answers to, by the names that input scripts, the
// desktop game and the web page give them (SDL's game controller names for the pad).
#include <string>

namespace host {

// Keys: the arrows and W A S D move (the held character, else the focus), Z or Shift
// holds the character, Enter presses the focused button, Tab moves the focus on (Shift
// back), Escape is the back key, P or Space pauses.
inline constexpr const char* kKeyNames[] = {"left",  "right", "up",     "down", "w",
                                            "a",     "s",     "d",      "z",    "shift",
                                            "enter", "tab",   "escape", "p",    "space"};
// Pad buttons: A holds the character where one can be held, else presses the focused
// button; a shoulder or a trigger holds; B and Back are the back key; Start pauses; the
// d-pad and the left stick move.
inline constexpr const char* kPadButtonNames[] = {"a",
                                                  "b",
                                                  "x",
                                                  "y",
                                                  "back",
                                                  "start",
                                                  "leftshoulder",
                                                  "rightshoulder",
                                                  "lefttrigger",
                                                  "righttrigger",
                                                  "dpup",
                                                  "dpdown",
                                                  "dpleft",
                                                  "dpright"};

template <size_t N>
bool namedIn(const std::string& name, const char* const (&names)[N]) {
  for (const char* n : names)
    if (name == n) return true;
  return false;
}
inline bool isKeyName(const std::string& name) { return namedIn(name, kKeyNames); }
inline bool isPadButtonName(const std::string& name) { return namedIn(name, kPadButtonNames); }

}  // namespace host
