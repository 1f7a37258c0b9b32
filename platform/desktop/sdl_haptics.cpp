/*
 * Plays vibration patterns on a rumble device that is looked for once, at the first vibrate().
 * That call stores the pattern and its start time, and update() must then run every frame to start
 * the later entries.
 */
#include "platform/desktop/sdl_haptics.h"

#include <algorithm>

namespace qf {

// Devices are closed before the subsystems they belong to are shut down.
SdlHaptics::~SdlHaptics() {
  if (controller_) SDL_GameControllerClose(controller_);
  if (haptic_) SDL_HapticClose(haptic_);
  if (ownsSubsystems_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC);
}

void SdlHaptics::findDevice() {
  // Set before the search, so a machine without a device is not searched at every buzz.
  looked_ = true;
  // Not there on every machine: without them there is simply nothing to buzz.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC) != 0) return;
  ownsSubsystems_ = true;
  for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i) {
    if (!SDL_IsGameController(i)) continue;
    SDL_GameController* c = SDL_GameControllerOpen(i);
    if (c && SDL_GameControllerHasRumble(c))
      controller_ = c;
    else if (c)
      SDL_GameControllerClose(c);
  }
  // Runs only when no controller with rumble was found, so at most one of the two devices is held.
  for (int i = 0; i < SDL_NumHaptics() && !controller_ && !haptic_; ++i) {
    SDL_Haptic* h = SDL_HapticOpen(i);
    if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0)
      haptic_ = h;
    else if (h)
      SDL_HapticClose(h);
  }
}

// 0xB000 of 0xFFFF is about 0.69, close to the 0.7 used for the haptic device.
void SdlHaptics::rumble(int milliseconds) {
  const Uint32 ms = static_cast<Uint32>(std::clamp(milliseconds, 1, 2000));
  if (controller_)
    SDL_GameControllerRumble(controller_, 0xB000, 0xB000, ms);
  else if (haptic_)
    SDL_HapticRumblePlay(haptic_, 0.7f, ms);
}

void SdlHaptics::vibrate(const std::vector<int>& pattern) {
  if (!looked_) findDevice();
  if (!hasDevice() || pattern.empty()) return;
  pattern_ = pattern;
  next_ = 0;
  nextAt_ = SDL_GetTicks64();
  update();
}

// For {100, 50, 200} started at 0, buzzes begin at 0 and 150. nextAt_ grows from the planned time,
// not from now, so late frames do not add up; a frame at 160 passes the rest and starts the second
// buzz in one call.
void SdlHaptics::update() {
  const uint64_t now = SDL_GetTicks64();
  while (next_ < pattern_.size() && now >= nextAt_) {
    const int length = std::max(0, pattern_[next_]);
    if (next_ % 2 == 0 && length > 0) rumble(length);  // even entries buzz, odd ones rest
    nextAt_ += static_cast<uint64_t>(length);
    ++next_;
  }
}

}  // namespace qf
