#include "apps/desktop/desktop_game.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <SDL_image.h>

#include "apps/host/install_paths.h"
#include "platform/log.h"
#include "platform/world.h"

namespace desktop {
namespace {

constexpr int64_t kRealTicksPerSecond = 1'000'000;

bool hasEnvironment(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

void printLine(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace

int64_t frameTicks(uint64_t counterDelta, uint64_t counterFrequency) {
  if (counterFrequency == 0) return 1;
  const long double micros = static_cast<long double>(counterDelta) * kRealTicksPerSecond /
                             static_cast<long double>(counterFrequency);
  return std::clamp<int64_t>(static_cast<int64_t>(micros), 1, kMaxFrameMicros);
}

DesktopGame::DesktopGame(Options options, std::vector<sim::ScriptEvent> script)
    : options_(std::move(options)),
      script_(std::move(script), options_.fast ? options_.game.fps : 0) {
  until_ = options_.game.until;
  if (!until_ && options_.fast && !script_.empty()) until_ = std::max(4.0, script_.lastTime() + 1.0);
}

DesktopGame::~DesktopGame() {
  painter_.reset();
  scene_.reset();
  text_.reset();
  overlay_.reset();
  bot_.reset();
  session_.reset();
  audio_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (sdlStarted_) SDL_Quit();
}

bool DesktopGame::open(std::string& error) {
  // Told before SDL starts: its drivers print their own complaints when there is none.
  if (!SDL_WasInit(SDL_INIT_VIDEO) && !hasEnvironment("SDL_VIDEODRIVER") &&
      !hasEnvironment("DISPLAY") && !hasEnvironment("WAYLAND_DISPLAY")) {
    error = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
  }
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      error = std::string("no display (SDL: ") + SDL_GetError() + ")";
      return false;
    }
    sdlStarted_ = true;
  }
  // Without a display SDL falls back to drivers that draw into memory; unless asked for
  // by name (the tests, screenshots), that is a window nobody sees.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
    error = "no display (SDL: no video device, only its " + driver + " driver)";
    return false;
  }
  window_ = SDL_CreateWindow("Quillfen", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options_.width, options_.height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    error = std::string("no display (SDL: ") + SDL_GetError() + ")";
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 90, 160);
  const Uint32 flags = SDL_RENDERER_ACCELERATED | (options_.fast ? 0 : SDL_RENDERER_PRESENTVSYNC);
  renderer_ = SDL_CreateRenderer(window_, -1, flags);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    error = std::string("no renderer for the window (SDL: ") + SDL_GetError() + ")";
    return false;
  }
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
    refreshSeconds_ = 1.0 / mode.refresh_rate;

  const std::string settingsPath =
      options_.game.settingsFile ? *options_.game.settingsFile : qf::defaultSettingsPath();
  settings_ = std::make_unique<qf::FileSettings>(settingsPath);
  audio_ = std::make_unique<qf::SdlAudio>(host::audioDir());
  share_ = std::make_unique<qf::ClipboardShare>(toast_);

  qf::Services services;
  services.settings = settings_.get();
  services.audio = audio_.get();
  services.share = share_.get();
  services.urls = &urls_;
  session_ = std::make_unique<sim::GameSession>(options_.game, services,
                                                options_.fast ? 0 : kRealTicksPerSecond);
  qf::World& w = world();
  share_->attachClock(w.clock());
  if (options_.game.trace)
    w.setTrace([&w](const std::string& line) {
      char stamp[32];
      std::snprintf(stamp, sizeof stamp, "# %.3f ", w.time());
      printLine(stamp + line);
    });
  overlay_ = std::make_unique<qf::AdOverlay>(session_->ads());

  sprites_.load(w.assetsDir() + "/art/sprites.json");
  text_ = std::make_unique<qf::TextCache>(renderer_,
                                          options_.font.empty() ? host::fontFile() : options_.font);
  scene_ = std::make_unique<qf::SceneRenderer>(sprites_);
  painter_ = std::make_unique<qf::SdlPainter>(renderer_, text_.get());
  painter_->setFeather(1.0f);  // soft edges

  if (!session_->start(error)) return false;
  if (options_.game.bot) bot_ = std::make_unique<sim::Bot>(*session_, options_.game.seed);
  lastCounter_ = SDL_GetPerformanceCounter();
  return true;
}

qf::Letterbox DesktopGame::letterbox() const {
  int ow = 0, oh = 0, ww = 0, wh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  SDL_GetWindowSize(window_, &ww, &wh);
  return qf::Letterbox::fit(static_cast<float>(ow), static_cast<float>(oh), static_cast<float>(ww),
                            static_cast<float>(wh));
}

void DesktopGame::pauseRunningAttempt() {
  // The press that was under way is over for us; the next press starts afresh.
  pointer_.reset();
  if (overlay_ && overlay_->covering()) return;  // the ad is in front; the attempt waits for it
  session_->pauseRunningAttempt();
}

void DesktopGame::handleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      return;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
          e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN)
        pauseRunningAttempt();
      return;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      pauseRunningAttempt();
      return;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      // Painted again when next drawn.
      painter_->releaseTextures();
      if (e.type == SDL_RENDER_DEVICE_RESET) text_->clear();
      return;
    case SDL_KEYDOWN:
      if (qf::PointerInput::isBackKey(e) && !overlay_->back()) world().input().back();
      return;
    default:
      break;
  }
  const std::optional<qf::PointerEvent> p = pointer_.translate(e, letterbox());
  if (!p) return;
  overlay_->route(*p, world());
}

int64_t DesktopGame::nextFrameTicks() {
  if (options_.fast) return 1;
  const uint64_t now = SDL_GetPerformanceCounter();
  const uint64_t delta = now - lastCounter_;
  lastCounter_ = now;
  return frameTicks(delta, SDL_GetPerformanceFrequency());
}

void DesktopGame::frame() {
  const uint64_t started = SDL_GetPerformanceCounter();
  SDL_Event e;
  while (SDL_PollEvent(&e)) handleEvent(e);

  qf::World& w = world();
  const int64_t ticks = nextFrameTicks();
  const double frameEnd =
      static_cast<double>(w.clock().now() + ticks) / static_cast<double>(w.clock().ticksPerSecond());
  size_t states = 0;
  std::vector<std::string> shots;
  for (const sim::ScriptEvent& ev : script_.due(static_cast<int64_t>(w.clock().frameIndex()) + 1, frameEnd)) {
    if (ev.kind == sim::ScriptEvent::Kind::State)
      ++states;
    else if (ev.kind == sim::ScriptEvent::Kind::Screenshot)
      shots.push_back(ev.name);
    else
      session_->post(ev);
  }
  if (bot_) bot_->think();
  w.frame(ticks);
  overlay_->update(w.time());
  for (size_t i = 0; i < states; ++i) printLine(session_->stateJson());

  draw();
  for (const std::string& path : shots) saveScreenshot(path);
  SDL_RenderPresent(renderer_);
  text_->endFrame();
  if (!options_.fast) pace(started);
}

void DesktopGame::draw() {
  const qf::Letterbox box = letterbox();
  const double now = world().time();
  scene_->draw(world(), box, *painter_);
  overlay_->draw(*scene_, *painter_, box, now);
  qf::drawToast(*scene_, *painter_, box, toast_, now);
  painter_->flush();
}

void DesktopGame::pace(uint64_t frameStart) {
  // With vsync the present has already waited; without it (software, minimised
  // windows) the frame waits here, so the loop never spins.
  const double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) /
                         static_cast<double>(SDL_GetPerformanceFrequency());
  const double left = refreshSeconds_ - elapsed;
  if (left > 0.001) SDL_Delay(static_cast<Uint32>(left * 1000));
}

bool DesktopGame::saveScreenshot(const std::string& path) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  bool ok = shot && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels,
                                         shot->pitch) == 0;
  if (ok) ok = IMG_SavePNG(shot, path.c_str()) == 0;
  if (!ok) qf::log("screenshot: cannot save " + path + " (" + SDL_GetError() + ")");
  if (shot) SDL_FreeSurface(shot);
  return ok;
}

bool DesktopGame::finished() const {
  if (quit_ || session_->quitRequested()) return true;
  return until_ && session_->world().time() >= *until_ - 1e-9;
}

int DesktopGame::run() {
  while (!finished()) frame();
  return 0;
}

}  // namespace desktop
