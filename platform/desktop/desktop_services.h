#pragma once
// The outside world on a desktop: there is no share sheet, so sharing copies the text to
// the clipboard and says so on screen; addresses open in the browser; quitting ends the
// main loop.
#include <string>

#include "platform/clock.h"
#include "platform/services.h"

namespace qf {

// A short message over the game, for a couple of seconds of game time.
class Toast {
 public:
  static constexpr double kSeconds = 2.0;
  void show(std::string text, double now) {
    text_ = std::move(text);
    shownAt_ = now;
  }
  // Empty when nothing is shown at `now`.
  const std::string& text(double now) const {
    static const std::string none;
    return now >= shownAt_ && now < shownAt_ + kSeconds ? text_ : none;
  }
  // 1 while shown, fading to 0 over the last quarter second.
  float opacity(double now) const;

 private:
  std::string text_;
  double shownAt_ = -1e9;
};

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
std::string defaultSettingsPath();

}  // namespace qf
