#pragma once
// The outside world on a desktop: there is no share sheet, so sharing copies the text to
// the clipboard and says so on screen; addresses open in the browser; quitting ends the
// main loop.
#include <string>

#include "platform/clock.h"
#include "platform/render/toast.h"
#include "platform/services.h"

namespace qf {

class ClipboardShare : public ShareSheet {
 public:
  static constexpr const char* kConfirmation = "Copied to clipboard";
  explicit ClipboardShare(Toast& toast) : toast_(toast) {}
  // The clock of the toast (the World's, made after its services).
  void attachClock(const GameClock& clock) { clock_ = &clock; }
  void share(const std::string& subject, const std::string& text) override;
  const std::string& lastText() const { return last_; }

 private:
  Toast& toast_;
  const GameClock* clock_ = nullptr;
  std::string last_;
};

class SdlUrlOpener : public UrlOpener {
 public:
  // Under a video driver without a desktop (dummy, offscreen) addresses are only logged.
  void open(const std::string& url) override;
};

class QuitFlag : public AppControl {
 public:
  void quit() override { requested = true; }
  bool requested = false;
};

// The settings file in the user's data folder (SDL_GetPrefPath with the game's fixed
// organisation and app names); the working folder when there is none.
std::string defaultSettingsPath(const std::string& organisation, const std::string& application);

}  // namespace qf
