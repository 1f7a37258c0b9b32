#pragma once
// The desktop game: an SDL window showing one GameSession, fed by the mouse, touch, the
// keyboard's back key and, when given, an input script.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>

#include "apps/desktop/desktop_options.h"
#include "apps/desktop/script_player.h"
#include "apps/sim/bot.h"
#include "apps/sim/session.h"
#include "platform/desktop/desktop_services.h"
#include "platform/desktop/painter.h"
#include "platform/desktop/pointer_input.h"
#include "platform/desktop/sdl_audio.h"
#include "platform/desktop/text_cache.h"
#include "platform/render/ad_overlay.h"
#include "platform/render/letterbox.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/sprite_catalogue.h"
#include "platform/render/toast.h"
#include "platform/settings_store.h"

namespace desktop {

// The longest frame the game is given: a stall never throws it ahead.
constexpr int64_t kMaxFrameMicros = 50'000;
// Real frame time in microseconds, as the clock takes it.
int64_t frameTicks(uint64_t counterDelta, uint64_t counterFrequency);

class DesktopGame {
 public:
  DesktopGame(Options options, std::vector<sim::ScriptEvent> script);
  ~DesktopGame();
  DesktopGame(const DesktopGame&) = delete;
  DesktopGame& operator=(const DesktopGame&) = delete;

  // Opens the window, sound and fonts and loads the first scene. False with a message
  // (the first words say whether it was the display).
  bool open(std::string& error);
  // Runs until the window closes, the game quits or the script's end time passes.
  int run();

  // One frame: events, script, the game's frame, drawing, present.
  void frame();
  void handleEvent(const SDL_Event& e);
  bool finished() const;

  sim::GameSession& session() { return *session_; }
  qf::World& world() { return session_->world(); }
  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }
  qf::SceneRenderer& sceneRenderer() { return *scene_; }
  qf::SpriteCatalogue& sprites() { return sprites_; }
  const qf::Toast& toast() const { return toast_; }
  qf::Letterbox letterbox() const;
  // Draws the current state without running a frame.
  void draw();
  bool saveScreenshot(const std::string& path);

  // What a lost focus or a minimised window does: pause an attempt under way, as the
  // pause button would.
  void pauseRunningAttempt();

 private:
  int64_t nextFrameTicks();
  void pace(uint64_t frameStart);

  Options options_;
  ScriptPlayer script_;
  std::optional<double> until_;
  bool sdlStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<qf::FileSettings> settings_;
  std::unique_ptr<qf::SdlAudio> audio_;
  qf::Toast toast_;
  std::unique_ptr<qf::ClipboardShare> share_;
  qf::SdlUrlOpener urls_;
  std::unique_ptr<sim::GameSession> session_;
  std::unique_ptr<sim::Bot> bot_;
  std::unique_ptr<qf::AdOverlay> overlay_;
  qf::SpriteCatalogue sprites_;
  std::unique_ptr<qf::TextCache> text_;
  std::unique_ptr<qf::SceneRenderer> scene_;
  std::unique_ptr<qf::SdlPainter> painter_;
  qf::PointerInput pointer_;
  bool quit_ = false;
  uint64_t lastCounter_ = 0;
  double refreshSeconds_ = 1.0 / 60;
};

}  // namespace desktop
