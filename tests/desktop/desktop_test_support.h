#pragma once
// Shared pieces of the desktop tests: the headless SDL setup, reading pixels back, and a
// game opened in a hidden dummy window.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "apps/desktop/desktop_game.h"
#include "tests/log_capture.h"

namespace desktop_test {

// Deterministic, display-free SDL for every test in the binary.
inline const bool kHeadlessSdl = [] {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  return true;
}();

struct Pixels {
  int width = 0, height = 0;
  std::vector<SDL_Color> data;
  SDL_Color at(int x, int y) const { return data[static_cast<size_t>(y) * width + x]; }
};

inline Pixels grab(SDL_Renderer* renderer) {
  Pixels p;
  SDL_GetRendererOutputSize(renderer, &p.width, &p.height);
  p.data.resize(static_cast<size_t>(p.width) * p.height);
  SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, p.data.data(), p.width * 4);
  return p;
}

// A full-canvas picture of one sprite, as the game's background image would draw it.
inline Pixels spriteAlone(desktop::DesktopGame& game, const std::string& name) {
  SDL_Renderer* r = game.renderer();
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  qf::SdlPainter painter(r);
  game.session().sprites().draw(painter, name, 0, 0, 450, 800, 1, {255, 255, 255, 255});
  painter.flush();
  return grab(r);
}

// A touch-screen finger event at (x, y), fractions of the window.
inline SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

inline bool near(SDL_Color a, SDL_Color b, int tolerance = 2) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

inline std::string show(SDL_Color c) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", c.r, c.g, c.b, c.a);
  return buf;
}

using testlog::LogCapture;

inline std::string tempPath(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/quillfen-desktop-test-" +
         std::to_string(::getpid()) + "-" + name;
}

// A fixed-step game in a hidden window; the test is skipped when SDL cannot start.
#define OPEN_GAME_OR_SKIP(game)                                           \
  do {                                                                    \
    std::string why_;                                                     \
    if (!(game)->open(why_)) GTEST_SKIP() << "SDL unavailable: " << why_; \
  } while (0)

inline std::unique_ptr<desktop::DesktopGame> makeGame(std::optional<int> level, int width = 450,
                                                      int height = 800, bool invulnerable = false) {
  host::Options o;
  o.fast = true;
  o.invulnerable = invulnerable;
  o.level = level;
  o.settingsFile = tempPath("settings.json");
  std::remove(o.settingsFile->c_str());
  o.width = width;
  o.height = height;
  return std::make_unique<desktop::DesktopGame>(o, std::vector<host::ScriptEvent>{});
}

inline void frames(desktop::DesktopGame& game, int n) {
  for (int i = 0; i < n; ++i) game.frame();
}

inline host::ScriptEvent event(const std::string& text) {
  host::ScriptEvent e;
  const std::string why = host::parseEvent(text, false, e);
  EXPECT_EQ(why, "") << text;
  return e;
}

}  // namespace desktop_test
