#pragma once
// The device's services in a browser, each a thin call into the page's host object
// (web/quillfen.js, `pageHost`): localStorage, WebAudio, navigator.onLine, the share
// sheet or the clipboard, new tabs, the console, and the Canvas 2D that replays a
// CanvasPainter's commands. Built only with emscripten.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/services.h"
#include "platform/web/canvas_painter.h"
#include "platform/web/web_settings.h"

namespace qf {

// window.localStorage; every refusal (no storage, a security error, a full quota) is an
// error for WebSettings to handle.
class LocalStorage : public StringStorage {
 public:
  std::optional<std::string> read(const std::string& key, std::string& error) override;
  bool write(const std::string& key, const std::string& value, std::string& error) override;
};

// Clips are decoded from "<folder>/<clip>.wav" by the page. Browsers give sound only
// after a gesture: until the first touch or key, a looping clip waits and starts then;
// a short one asked for long before is dropped. A waiting source counts as playing.
class WebAudio : public AudioBackend {
 public:
  void play(uint64_t source, const std::string& clip, bool loop, float volume) override;
  void stop(uint64_t source) override;
  bool isPlaying(uint64_t source) const override;
  void setVolume(uint64_t source, float volume) override;
};

// The page's media query (prefers-reduced-motion: reduce), asked each time.
class BrowserPreferences : public SystemPreferences {
 public:
  bool reducedMotion() const override;
};

// navigator.onLine: online counts as a local network, offline as unreachable.
class BrowserNetwork : public NetworkStatus {
 public:
  Reachability reachability() const override;
};

// navigator.share where the browser has it; otherwise the text goes to the clipboard and
// `copied` is called, so the game can show a confirmation. The page calls back (through
// shareCopied) when a share sheet was refused and the clipboard took the text instead.
class BrowserShare : public ShareSheet {
 public:
  explicit BrowserShare(std::function<void()> copied) : copied_(std::move(copied)) {}
  void share(const std::string& subject, const std::string& text) override;
  // The page's own address, without its query or fragment (the options it was opened
  // with are not for whoever it is shared with).
  std::string ownAddress() const override;
  void copiedLater() {
    if (copied_) copied_();
  }

 private:
  std::function<void()> copied_;
};

// navigator.vibrate, where the browser has it.
class WebHaptics : public Haptics {
 public:
  void vibrate(const std::vector<int>& pattern) override;
};

// A new tab.
class BrowserUrls : public UrlOpener {
 public:
  void open(const std::string& url) override;
};

// A page cannot close itself: quitting leaves it the way the back button would.
class BrowserApp : public AppControl {
 public:
  void quit() override;
};

// Hands a CanvasPainter's commands to the page, which draws them on its canvas.
void drawOnCanvas(const CanvasPainter& painter);
// Whether the page can show a picture file (true while it is still loading).
bool canvasImageAvailable(const std::string& file);
// How wide the page's canvas sets a line of text at a pixel size, in canvas pixels.
float canvasTextWidth(const std::string& line, int pixelSize);
// The game's log lines go to the browser console.
void logToConsole(const std::string& line);
// Hands the player a text file of that name (the browser's download).
void saveTextFile(const std::string& name, const std::string& text);
// The engine's warnings and errors: console.warn and console.error.
void diagnosticToConsole(Severity severity, const std::string& message);

}  // namespace qf
