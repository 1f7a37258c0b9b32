#pragma once
// The desktop game's command line: the simulator's options that make sense with a window,
// plus its own.
#include <optional>
#include <string>

#include "apps/sim/options.h"

namespace desktop {

struct Options {
  sim::Options game;
  bool fast = false;                   // fixed-step clock, no frame pacing
  std::optional<std::string> script;   // an input script to play
  std::string font;                    // empty: QUILLFEN_FONT or the Debian DejaVu font
  int width = 450, height = 800;       // the window at start
  bool help = false;
};

// Returns an error naming the argument, empty on success.
std::string parseOptions(int argc, char** argv, Options& out);

const char* usage();

}  // namespace desktop
