#pragma once
// The options of the game's programs and the rules for their values, written once: the
// simulator's and the desktop game's command lines (command_line.h) and the web page's
// address (a few of the same options) all set them through here.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/services.h"

namespace host {

// The latest game time a run may reach (--until) or a script may name: a day.
constexpr double kMaxGameSeconds = 86400;

struct Options {
  // ---- the game
  int fps = 60;
  std::optional<double> until;
  uint64_t seed = 1;
  std::optional<int> level;
  // The game speed in percent (100, 90, 80 or 70), chosen at start as the settings panel
  // would: it is saved with the settings.
  std::optional<int> gameSpeed;
  std::optional<std::string> settingsFile;
  qf::Reachability network = qf::Reachability::LocalArea;
  bool invulnerable = false;
  bool trace = false;
  bool bot = false;
  // What the bot plays with: "finger" (a pointer), "pad" (a shoulder button and the
  // left stick) or "keys" (Z and the arrows).
  std::string botHands = "finger";
  bool adsFill = true;
  // The game's log lines on standard output (the desktop game and the page keep quiet
  // without it; the simulator always prints them).
  bool log = false;
  // The device asks for less motion (the desktop has no such setting of its own to read).
  bool reducedMotion = false;
  double adLatency = 1.0;
  std::string assetsDir;                  // empty: the game's own content
  std::optional<std::string> scriptFile;  // "-": standard input
  std::optional<std::string> recordFile;  // the run's recording is written there at its end
  std::optional<std::string> replayFile;  // the input comes from this recording
  // ---- the desktop window
  bool fast = false;  // fixed-step clock, no frame pacing
  std::string font;   // empty: the game's font variable, else Debian's DejaVu
  int width = 450, height = 800;
};

// An option that takes a value, by its name without the dashes ("fps", "level").
struct ValueOption {
  const char* name;
  const char* form;  // what the help shows: "N", "SECONDS", "none|carrier|lan"
};

// Sets option `name` from `value`. False when the value does not fit; `needs` then says
// what it needs ("needs a level number").
bool setValueOption(const std::string& name, const std::string& value, Options& out,
                    std::string& needs);
// Sets a flag ("invulnerable", "trace", "bot", "fast", "log", "reduced-motion"); false when
// there is none of that name.
bool setFlag(const std::string& name, Options& out);
// The form of a value option; null when there is none of that name.
const char* valueForm(const std::string& name);

}  // namespace host
