#pragma once
// A buzz on the desktop: the rumble of the first game controller that has one, or else of
// the first haptic device SDL finds; with neither, nothing. A pattern's "on" times are
// played as rumbles at their times, as the frames come (update()).
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/services.h"

namespace qf {

class SdlHaptics : public Haptics {
 public:
  SdlHaptics() = default;
  ~SdlHaptics() override;
  SdlHaptics(const SdlHaptics&) = delete;
  SdlHaptics& operator=(const SdlHaptics&) = delete;

  void vibrate(const std::vector<int>& pattern) override;
  // Once a frame: starts the rumbles of the pattern whose time has come.
  void update();
  // Whether a device to rumble was found (looked for at the first buzz).
  bool hasDevice() const { return controller_ || haptic_; }

 private:
  void findDevice();
  void rumble(int milliseconds);

  bool looked_ = false;
  bool ownsSubsystems_ = false;
  SDL_GameController* controller_ = nullptr;
  SDL_Haptic* haptic_ = nullptr;
  std::vector<int> pattern_;
  size_t next_ = 0;      // the next entry of the pattern to start
  uint64_t nextAt_ = 0;  // when, in SDL ticks
};

}  // namespace qf
