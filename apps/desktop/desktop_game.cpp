/*
 * Owns the window, the renderer and the platform services around one host session, and drives that
 * session frame by frame. open() builds everything in order of dependence, run() repeats frame()
 * until finished(), and the destructor takes it down again, also after an open() that failed half
 * way. Each frame handles the waiting SDL events, advances the session by real time, by one tick
 * or by recorded frames, then draws and presents. While a recording plays, the player's input is
 * kept from the session; afterwards the same session goes on live.
 */
#include "apps/desktop/desktop_game.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "apps/host/bot.h"
#include "apps/host/install_paths.h"
#include "game/game_config.h"
#include "platform/desktop/present_path.h"
#include "platform/diagnostics.h"
#include "platform/world.h"

namespace desktop {
namespace {

bool hasEnvironment(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// The font for labels: --font, else the game's font variable or one installed with the
// game, else Debian's DejaVu.
std::string fontPath(const std::string& given) {
  if (!given.empty()) return given;
  if (const char* env = std::getenv(gameConfig().fontVariable.c_str()); env && *env) return env;
  if (std::string installed = host::fontFile(); !installed.empty()) return installed;
  return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}

void printLine(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace

// Converts in floating point, so a large counter difference cannot overflow when multiplied. With
// a counter of 1,000,000,000 per second, 16,666,667 counts become 16,666 microseconds. The result
// is at least 1, also for an unknown frequency, and at most kMaxFrameMicros, so a long stall does
// not become one huge step.
int64_t frameTicks(uint64_t counterDelta, uint64_t counterFrequency) {
  if (counterFrequency == 0) return 1;
  const long double micros = static_cast<long double>(counterDelta) * qf::kMicrosPerSecond /
                             static_cast<long double>(counterFrequency);
  return std::clamp<int64_t>(static_cast<int64_t>(micros), 1, qf::kMaxFrameMicros);
}

// The wall-clock moment, for the names of kept recordings.
static std::string stampNow() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

// Members are initialised in the order the class declares them: settingsFile_ is copied before
// `options` may be moved from, and optionsFor() reads the recording before replay_ takes it.
// Reordering the declarations would break this.
DesktopGame::DesktopGame(host::Options options, std::vector<host::ScriptEvent> script,
                         std::optional<host::Recording> replay)
    : settingsFile_(options.settingsFile),
      options_(replay ? host::Session::optionsFor(*replay, options) : std::move(options)),
      session_(std::make_unique<host::Session>(options_)),
      replay_(std::move(replay)) {
  session_->setScript(std::move(script), options_.fast ? options_.fps : 0);
  // The bot keeps a reference to the very session that it is handed to, so it must not outlive it.
  if (options_.bot)
    session_->setAutoPlayer(std::make_unique<host::Bot>(*session_, options_.seed,
                                                        host::Bot::handsNamed(options_.botHands)));
  until_ = options_.until;
  // A script whose last event is at 2 s runs to 4 s, one that ends at 10 s runs to 11 s. Because
  // this comes first, a script's end also wins over the recording's end below.
  if (!until_ && options_.fast && !session_->script().empty())
    until_ = std::max(4.0, session_->script().lastTime() + 1.0);
  if (!until_ && options_.fast && replay_)
    until_ = static_cast<double>(replay_->endTick()) / static_cast<double>(replay_->ticksPerSecond);
}

// Users go before what they use: the painter before its text cache, both before the renderer, and
// the session before the haptics and audio it was given pointers to. Pads are closed before their
// subsystem ends. The two flags limit the shutdown to what open() itself started, so an SDL
// already running for the caller stays up.
DesktopGame::~DesktopGame() {
  painter_.reset();
  text_.reset();
  session_.reset();
  haptics_.reset();
  audio_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  controls_.close();
  if (padsStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (sdlStarted_) SDL_Quit();
}

// May return at any step with only part of the members set; the destructor copes with that, but
// the other methods need a successful open(). main() looks for messages that begin with "no
// display", so that wording must be kept.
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
  // Game controllers: a missing subsystem leaves the keyboard, the mouse and touch.
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
      padsStarted_ = true;
    else
      qf::warn(std::string("gamepads: none can be used (SDL: ") + SDL_GetError() + ")");
  }
  windowShown_ = SDL_GetPerformanceCounter();
  window_ = SDL_CreateWindow(gameConfig().title.c_str(), SDL_WINDOWPOS_CENTERED,
                             SDL_WINDOWPOS_CENTERED, options_.width, options_.height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    error = std::string("no display (SDL: ") + SDL_GetError() + ")";
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 90, 160);
  const std::string icon = host::windowIconFile();
  if (SDL_Surface* picture = IMG_Load(icon.c_str())) {
    SDL_SetWindowIcon(window_, picture);
    SDL_FreeSurface(picture);
    hasIcon_ = true;
  } else {
    qf::warn("window: no icon (" + icon + ": " + IMG_GetError() + "); the system's is shown");
  }
  const qf::PresentPath path = qf::createRenderer(window_, !options_.fast);
  renderer_ = path.renderer;
  if (!renderer_) {
    error = std::string("no renderer for the window (SDL: ") + SDL_GetError() + ")";
    return false;
  }
  SDL_DisplayMode mode;
  // SDL gives a rate of 0 when it does not know it; the default of 1/60 s then stands.
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
    refreshSeconds_ = 1.0 / mode.refresh_rate;

  // The settings file asked for (a replay's session has none: it reads and writes none).
  const std::string settingsPath =
      settingsFile_ ? *settingsFile_
                    : qf::defaultSettingsPath(gameConfig().organisation, gameConfig().application);
  // A replay keeps its recording's settings in memory: watching changes no progress.
  if (!replay_)
    settings_ = std::make_unique<qf::FileSettings>(settingsPath, gameConfig().settingsMerge);
  // The last attempts' recordings go beside the settings, in recordings/.
  const std::filesystem::path dataFolder = std::filesystem::path(settingsPath).parent_path();
  // Needed for a replay too, since attempts played after it are kept. A settings path of
  // "data/settings.json" gives "data/recordings"; a bare file name gives "recordings" in the
  // working directory.
  kept_ = std::make_unique<host::KeptRecordings>((dataFolder / "recordings").string());
  // An attempt watched again from a recording is not kept again: only attempts played here
  // take the places of the oldest.
  session_->onAttemptRecorded([this](const host::Recording& r) {
    if (!watchingFrame_) kept_->keep(r, stampNow());
  });
  session_->onSaveAsked([this](const host::Recording&) {
    session_->toast().show("Kept in " + kept_->folder(), session_->world().time());
  });
  audio_ = std::make_unique<qf::SdlAudio>(host::audioDir());
  share_ = std::make_unique<qf::ClipboardShare>(session_->toast());

  if (options_.trace) {
    printLine("# renderer: " + path.name);
    session_->setTrace([this](const std::string& line) {
      char stamp[32];
      std::snprintf(stamp, sizeof stamp, "# %.3f ", session_->playSeconds());
      printLine(stamp + line);
    });
  }
  // These are borrowed pointers: the objects stay owned here and must live as long as the session
  // uses them. During a replay settings is null.
  qf::Services services;
  services.settings = settings_.get();
  services.audio = audio_.get();
  services.share = share_.get();
  services.urls = &urls_;
  services.haptics = haptics_.get();
  bool started = false;
  if (replay_) {
    session_->prepareReplay(*replay_, services);
    started = session_->begin(error);
    // Made after begin(), so replaying() is false until the session has been set going.
    replayer_ = std::make_unique<host::Replayer>(*replay_);
  } else {
    // The rate has to match nextFrameTicks(), which counts microseconds normally but a single tick
    // per frame with fast.
    started = session_->start(services, options_.fast ? 0 : qf::kMicrosPerSecond, error);
  }
  if (session_->started()) share_->attachClock(world().clock());
  if (!started) return false;

  text_ = std::make_unique<qf::TextCache>(renderer_, fontPath(options_.font));
  painter_ = std::make_unique<qf::SdlPainter>(renderer_, text_.get());
  painter_->setFeather(1.0f);  // soft edges
  // Taken last, so the time spent loading is not counted into the first frame.
  lastCounter_ = SDL_GetPerformanceCounter();
  return true;
}

// Worked out afresh on each call, so a resize counts at once. Both sizes are needed because on a
// high-density display they differ: a 450x800 window may have a 900x1600 output. Drawing uses
// output pixels, while mouse positions come in window coordinates.
qf::Letterbox DesktopGame::letterbox() const {
  int ow = 0, oh = 0, ww = 0, wh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  SDL_GetWindowSize(window_, &ww, &wh);
  return session_->fit(static_cast<float>(ow), static_cast<float>(oh), static_cast<float>(ww),
                       static_cast<float>(wh));
}

void DesktopGame::pauseAttempt() {
  // The press that was under way is over for us; the next press starts afresh.
  pointer_.reset();
  session_->pauseAttempt();
}

void DesktopGame::handleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      return;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
          e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN)
        pauseAttempt();
      return;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      pauseAttempt();
      return;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      // Painted again when next drawn.
      painter_->releaseTextures();
      // A device reset loses every texture, the cached text included; a targets reset loses only
      // what was drawn into render targets.
      if (e.type == SDL_RENDER_DEVICE_RESET) text_->clear();
      return;
    case SDL_KEYDOWN:
      // While the recording plays, the back key ends the window; nothing else is taken.
      if (replaying()) {
        if (qf::PointerInput::isBackKey(e)) quit_ = true;
        return;
      }
      if (qf::PointerInput::isBackKey(e)) {
        session_->back();
        return;
      }
      if (const std::string key = qf::PointerInput::buttonKey(e); !key.empty()) {
        session_->key(key);
        return;
      }
      break;
    default:
      break;
  }
  // Translated during a replay as well, so that pads plugged in or pulled out are still followed;
  // only the resulting events are dropped.
  const std::vector<host::ScriptEvent> controls = controls_.translate(e);
  if (!replaying())
    for (const host::ScriptEvent& c : controls) session_->post(c);
  // Asked after each translate(), because a lost pad can show up in a call that returned no
  // events.
  if (controls_.takeUnplugged()) pauseAttempt();
  if (!controls.empty() || e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) return;
  // The pointer too is followed during a replay, with its result thrown away.
  if (const std::optional<qf::PointerEvent> p = pointer_.translate(e, letterbox()))
    if (!replaying()) session_->pointer(*p);
}

// Moves lastCounter_ on, so it must be called exactly once per frame; a second call would swallow
// part of the elapsed time.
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

  const int64_t ticks = nextFrameTicks();
  std::vector<std::string> screenshots;
  if (replaying()) {
    // The recorded frames that fit in the time that passed, each as long as it was.
    const double rate = static_cast<double>(replay_->ticksPerSecond);
    // With fast, exactly one recorded frame falls due per window frame. Otherwise real time adds
    // up: at 144 Hz about 6.94 ms is added each time, so a recorded frame of 16.67 ms plays on the
    // third pass and about 4.17 ms is carried over.
    owed_ += options_.fast ? static_cast<double>(replayer_->nextTicks()) / rate
                           : static_cast<double>(ticks) / static_cast<double>(qf::kMicrosPerSecond);
    // The small allowance lets a frame play when rounding leaves the sum a hair short. replaying()
    // is tested first, so a finished replayer is not asked for another length.
    while (replaying() && owed_ + 1e-9 >= static_cast<double>(replayer_->nextTicks()) / rate) {
      owed_ -= static_cast<double>(replayer_->nextTicks()) / rate;
      // Read before post(), together with the charge to owed_, so that both use the length of the
      // frame about to play.
      const int64_t recorded = replayer_->nextTicks();
      replayer_->post(*session_);
      watchingFrame_ = true;
      const host::FrameRequests asked = session_->frame(recorded);
      watchingFrame_ = false;
      for (size_t i = 0; i < asked.states; ++i) printLine(session_->stateJson());
      screenshots.insert(screenshots.end(), asked.screenshots.begin(), asked.screenshots.end());
    }
  } else {
    // After a replay the session still counts in the recording's ticks, so microseconds are
    // converted. At 60 ticks per second, 50,000 microseconds make 3 ticks; 16,666 would round down
    // to 0 and are raised to 1.
    const host::FrameRequests asked = session_->frame(
        replay_ ? std::max<int64_t>(1, ticks * replay_->ticksPerSecond / qf::kMicrosPerSecond)
                : ticks);
    for (size_t i = 0; i < asked.states; ++i) printLine(session_->stateJson());
    screenshots = asked.screenshots;
  }

  haptics_->update();
  draw();
  // Has to come between draw() and the present, since SDL does not promise the back buffer's
  // contents after presenting.
  for (const std::string& path : screenshots) saveScreenshot(path);
  SDL_RenderPresent(renderer_);
  if (windowShown_ && options_.trace) {
    // How long the player looked at an empty window.
    const double ms = static_cast<double>(SDL_GetPerformanceCounter() - windowShown_) * 1000 /
                      static_cast<double>(SDL_GetPerformanceFrequency());
    char line[96];
    std::snprintf(line, sizeof line, "# first frame %.1f ms after the window appeared", ms);
    printLine(line);
  }
  windowShown_ = 0;
  text_->endFrame();
  if (!options_.fast) pace(started);
}

void DesktopGame::draw() { session_->draw(*painter_, letterbox()); }

void DesktopGame::pace(uint64_t frameStart) {
  // With vsync the present has already waited; without it (software, minimised
  // windows) the frame waits here, so the loop never spins.
  const double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) /
                         static_cast<double>(SDL_GetPerformanceFrequency());
  const double left = refreshSeconds_ - elapsed;
  // SDL_Delay takes whole milliseconds. At 60 Hz with 4 ms used, 12.67 ms are left and the wait is
  // 12 ms; a remainder of 1 ms or less is not waited for.
  if (left > 0.001) SDL_Delay(static_cast<Uint32>(left * 1000));
}

bool DesktopGame::saveScreenshot(const std::string& path) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  bool ok = shot && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels,
                                         shot->pitch) == 0;
  if (ok) ok = IMG_SavePNG(shot, path.c_str()) == 0;
  if (!ok) qf::warn("screenshot: cannot save " + path + " (" + SDL_GetError() + ")");
  if (shot) SDL_FreeSurface(shot);
  return ok;
}

bool DesktopGame::finished() const {
  if (quit_ || session_->quitRequested() || !session_->scriptRefusal().empty()) return true;
  // The allowance keeps rounding in the play time from costing an extra frame.
  return until_ && session_->playSeconds() >= *until_ - 1e-9;
}

// The result is the process's exit code: 2 when the session refused the script, otherwise 0.
int DesktopGame::run() {
  while (!finished()) frame();
  if (!session_->scriptRefusal().empty()) {
    std::fprintf(stderr, "quillfen: the script stopped: %s\n", session_->scriptRefusal().c_str());
    return 2;
  }
  return 0;
}

}  // namespace desktop
