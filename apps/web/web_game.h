#pragma once
// The browser game: one host session in real time, drawn on the page's canvas and fed by
// its pointer, back key, visibility and test hook (web/quillfen.js drives it through the
// functions of main.cpp).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/host/options.h"
#include "apps/host/recording.h"
#include "apps/host/replayer.h"
#include "apps/host/session.h"
#include "platform/render/letterbox.h"
#include "platform/web/browser.h"
#include "platform/web/canvas_painter.h"
#include "platform/web/frame_time.h"
#include "platform/web/web_pointer.h"
#include "platform/web/web_settings.h"

namespace web {

class WebGame {
 public:
  // With `replay`, the page plays that recording again (its settings in memory: nothing
  // is saved), then the game goes on from where it ended.
  explicit WebGame(host::Options options, std::optional<host::Recording> replay = std::nullopt);
  ~WebGame();
  WebGame(const WebGame&) = delete;
  WebGame& operator=(const WebGame&) = delete;

  // Starting is in two steps, so the page can draw between them: prepare() sets up the
  // session, its services and the pictures; start() (which prepares first if need be)
  // loads the first scene.
  bool prepare(std::string& error);
  bool start(std::string& error);

  // The canvas element's size in CSS pixels and its backing store in device pixels.
  void resize(float cssWidth, float cssHeight, float pixelWidth, float pixelHeight);
  // The same, with the screen's safe area: the picture fits inside the insets (CSS pixels:
  // a notch, rounded corners, a home bar) while its background fills the whole canvas.
  struct Insets {
    float left = 0, top = 0, right = 0, bottom = 0;
  };
  void resize(float cssWidth, float cssHeight, float pixelWidth, float pixelHeight, Insets safe);
  // One animation frame at page time `nowMs`, then the drawing.
  void frame(double nowMs);
  // Frames of 1/60 s for `seconds` of the player's time (the game's at full speed), at
  // once, then the drawing.
  void advance(double seconds);
  void pointer(qf::WebPointer::Phase phase, int id, qf::Vec2 css);
  void back();
  // The page was hidden (another tab, the phone's home screen) or shown again.
  void visibility(bool visible);
  // One script event without a time; `state` answers with the state line. False with a
  // message when the line is not an event the page can take.
  bool send(const std::string& line, std::string& answer);
  // A key or gamepad event of the page ("key down z", "pad stick 0.5 0"), as a script
  // gives it; false for anything else.
  bool control(const std::string& line);
  // A gamepad went away: an attempt under way pauses (as on the desktop), rather than end
  // by the release of what the pad held.
  void padUnplugged();
  void shareCopied();
  // Another tab saved the settings.
  void settingsChanged();
  // An attempt under way: the first drag has started it and no pause, game over or level
  // completion has stopped it (the page keeps the screen awake meanwhile).
  bool attemptUnderWay() const;
  // The last attempt's recording as text; empty before an attempt has ended.
  std::string lastRecording() const;
  bool replaying() const { return replayer_ && !replayer_->finished(); }
  // Whether the game now shows less motion (the browser's prefers-reduced-motion, or the
  // player's own setting).
  bool reducedMotion() const;

  // For tests: where a widget of the named object is, or where a world point is, in CSS
  // pixels of the canvas element.
  std::optional<qf::Rect> widgetOnPage(const std::string& name) const;
  // How the last frame set the text of the named object's label, in CSS pixels: its
  // size and the block of its lines. None when it drew no text for it.
  struct TextShown {
    float size = 0, width = 0, height = 0;
    std::vector<std::string> lines;
    bool shortened = false;
  };
  std::optional<TextShown> textOnPage(const std::string& name) const;
  qf::Vec2 worldOnPage(qf::Vec2 world) const;
  qf::Letterbox letterbox() const { return box_; }
  qf::World& world() { return session_.world(); }

 private:
  void draw();
  void runFrame(int64_t micros);
  void step(int64_t micros);
  qf::Vec2 canvasOnPage(qf::Vec2 canvas) const;

  host::Session session_;
  qf::LocalStorage storage_;
  std::unique_ptr<qf::WebSettings> settings_;
  qf::WebAudio audio_;
  qf::BrowserNetwork network_;
  std::unique_ptr<qf::BrowserShare> share_;
  qf::BrowserUrls urls_;
  qf::WebHaptics haptics_;
  qf::BrowserApp app_;
  qf::BrowserPreferences preferences_;
  qf::CanvasPainter painter_;
  qf::WebPointer pointer_;
  qf::Letterbox box_;
  std::optional<host::Recording> replay_;
  std::unique_ptr<host::Replayer> replayer_;
  double owed_ = 0;  // seconds of the replay due
  std::optional<double> lastMs_;
  std::string reportedRefusal_;
  bool prepared_ = false;
  bool started_ = false;
};

}  // namespace web
