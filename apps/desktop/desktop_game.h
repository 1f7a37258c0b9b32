#pragma once
// The desktop game: an SDL window showing one host session, fed by the mouse, touch, the
// keyboard and game controllers, with real sound, fonts and pictures.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/desktop/desktop_controls.h"
#include "apps/host/kept_recordings.h"
#include "apps/host/options.h"
#include "apps/host/recording.h"
#include "apps/host/replayer.h"
#include "apps/host/script.h"
#include "apps/host/session.h"
#include "platform/desktop/desktop_services.h"
#include "platform/desktop/painter.h"
#include "platform/desktop/pointer_input.h"
#include "platform/desktop/sdl_audio.h"
#include "platform/desktop/sdl_haptics.h"
#include "platform/desktop/text_cache.h"
#include "platform/render/letterbox.h"
#include "platform/settings_store.h"

namespace desktop {

// Real frame time in microseconds, as the clock takes it.
int64_t frameTicks(uint64_t counterDelta, uint64_t counterFrequency);

class DesktopGame {
 public:
  // With `replay`, the window shows that recording played again (its own settings, in
  // memory), then the game goes on from where it ended.
  DesktopGame(host::Options options, std::vector<host::ScriptEvent> script,
              std::optional<host::Recording> replay = std::nullopt);
  ~DesktopGame();
  DesktopGame(const DesktopGame&) = delete;
  DesktopGame& operator=(const DesktopGame&) = delete;

  // Opens the window, sound and fonts and loads the first scene. False with a message
  // (the first words say whether it was the display).
  bool open(std::string& error);
  // Runs until the window closes, the game quits or the script's end time passes.
  int run();

  // One frame: events, the session's frame, drawing, present.
  void frame();
  void handleEvent(const SDL_Event& e);
  bool finished() const;

  host::Session& session() { return *session_; }
  qf::World& world() { return session_->world(); }
  SDL_Window* window() const { return window_; }
  // The window shows the game's own icon.
  bool hasIcon() const { return hasIcon_; }
  SDL_Renderer* renderer() const { return renderer_; }
  const qf::Toast& toast() const { return session_->toast(); }
  qf::Letterbox letterbox() const;
  // Draws the current state without running a frame.
  void draw();
  bool saveScreenshot(const std::string& path);

  // What a lost focus, a minimised window or a pad pulled out does: pause an attempt under
  // way, as the pause button would.
  void pauseAttempt();
  // Where the last attempts' recordings are kept, and the newest.
  const host::KeptRecordings* kept() const { return kept_.get(); }
  bool replaying() const { return replayer_ && !replayer_->finished(); }
  const DesktopControls& controls() const { return controls_; }

 private:
  int64_t nextFrameTicks();
  void pace(uint64_t frameStart);
  void runFrame(int64_t ticks);

  std::optional<std::string> settingsFile_;  // as given, a replay's too
  host::Options options_;
  std::optional<double> until_;
  bool sdlStarted_ = false;
  bool watchingFrame_ = false;  // a frame of the recording being watched runs
  bool padsStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<qf::FileSettings> settings_;
  std::unique_ptr<qf::SdlAudio> audio_;
  std::unique_ptr<qf::ClipboardShare> share_;
  std::unique_ptr<qf::SdlHaptics> haptics_ = std::make_unique<qf::SdlHaptics>();
  qf::SdlUrlOpener urls_;
  std::unique_ptr<host::Session> session_;
  std::unique_ptr<qf::TextCache> text_;
  std::unique_ptr<qf::SdlPainter> painter_;
  qf::PointerInput pointer_;
  std::optional<host::Recording> replay_;
  std::unique_ptr<host::Replayer> replayer_;
  double owed_ = 0;  // seconds of the replay due
  std::unique_ptr<host::KeptRecordings> kept_;
  DesktopControls controls_;
  bool quit_ = false;
  bool hasIcon_ = false;
  uint64_t lastCounter_ = 0;
  uint64_t windowShown_ = 0;  // until the first frame is shown
  double refreshSeconds_ = 1.0 / 60;
};

}  // namespace desktop
