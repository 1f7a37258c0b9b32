/*
 * Carries out sharing, opening addresses and finding the settings path through SDL; failures are
 * logged as warnings and not returned to the caller.
 */
#include "platform/desktop/desktop_services.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/diagnostics.h"

namespace qf {

void ClipboardShare::share(const std::string& subject, const std::string& text) {
  // An empty text falls back to the subject. The string is kept whether or not the clipboard takes
  // it.
  last_ = text.empty() ? subject : text;
  if (SDL_SetClipboardText(last_.c_str()) != 0)
    warn(std::string("share: the clipboard did not take the text (") + SDL_GetError() + ")");
  // Until attachClock is called there is no clock, and the toast is timed from 0.
  toast_.show(kConfirmation, clock_ ? clock_->seconds() : 0.0);
}

void SdlUrlOpener::open(const std::string& url) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) {
    warn("no desktop to open " + url + " in");
    return;
  }
  if (SDL_OpenURL(url.c_str()) != 0) warn("could not open " + url + " (" + SDL_GetError() + ")");
}

std::string defaultSettingsPath(const std::string& organisation, const std::string& application) {
  char* folder = SDL_GetPrefPath(organisation.c_str(), application.c_str());
  if (!folder) {
    warn(std::string("settings: no user data folder (") + SDL_GetError() +
         "); keeping settings.json in the working folder");
    return "settings.json";
  }
  // SDL's folder ends with a separator, so the name is simply appended. The copy is made before
  // SDL's buffer is freed.
  std::string path = std::string(folder) + "settings.json";
  SDL_free(folder);
  return path;
}

}  // namespace qf
