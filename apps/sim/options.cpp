/*
 * Turns the command line into an Options value and holds the help text. Arguments are read once
 * from left to right, and the first bad one ends the parse with a message. Number options go
 * through two strict helpers and then a range test, so a field is written only after its value has
 * passed. Fields not named on the command line keep the defaults that Options gives them.
 */
#include "apps/sim/options.h"

#include <cmath>
#include <cstdlib>

namespace sim {
namespace {

// strtod stops at the first character it can't use, so "1.5x" leaves end short of the terminator
// and fails. An empty string needs its own test, because there end already points at the
// terminator. isfinite turns away "inf", "nan" and overflow such as "1e999". v is overwritten even
// on failure.
bool toDouble(const std::string& s, double& v) {
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == '\0' && std::isfinite(v);
}

// Base 10 only: "010" is ten, and "0x10" fails at the x. strtoll clamps a number too large for
// long long instead of failing, so the limits for --fps and --level also catch those.
bool toInt(const std::string& s, long long& v) {
  char* end = nullptr;
  v = std::strtoll(s.c_str(), &end, 10);
  return !s.empty() && end && *end == '\0';
}

}  // namespace

// The defaults quoted here repeat the initialisers in Options, and nothing ties the two together,
// so change both at once.
const char* usage() {
  return R"(quillfen-sim: the whole game with a fixed-step clock, no window and no sound.

usage: quillfen-sim [options] [SCRIPT]

SCRIPT is an input script (default: standard input, unless it is a terminal), one
event per line, "<game time in s> <event> [args]":
  press X Y          the pointer goes down at world point X Y (on the character: a drag)
  drag X Y           the pointer moves to world point X Y
  release            the pointer goes up
  back               the back key
  call Class.method [int]   call a public operation of that behaviour in the scene
  click NAME         press the button of the object named NAME
  ad watch           the showing ad plays to its end (a rewarded video pays)
  ad close           the showing ad is closed now (a video closed early pays nothing)
  state              print the game's state as one JSON line (after that frame)
Blank lines and lines starting with '#' are ignored. An event runs in the first frame
at or after its time. World points: x from -2.8 to 2.8, y from -5 to 5.
While an interstitial or a rewarded video is showing it takes the input: press, drag,
release and click do not reach the game, and back closes the ad.

options:
  --fps N            frames per game second (default 60)
  --until SECONDS    stop at this game time (default: 1 s after the last event, at
                     least 4 s, or 63 s with --bot)
  --seed N           random seed (default 1)
  --level N          start in the play scene at level N, as if the menu had chosen it
  --settings FILE    the settings file (created when missing; default: in memory)
  --network none|carrier|lan   what network reachability reports (default lan)
  --invulnerable     obstacle contacts do not end the attempt
  --trace            engine events as "# <t> ..." lines, ad requests and events as
                     "# <t> ad <kind> <event>"
  --bot              play by itself, as a careful player would
  --ads fill|nofill  whether the simulated ad service fills requests (default fill)
  --ad-latency S     seconds until an ad request answers (default 1)
  --assets DIR       the content folder (default: share/quillfen next to the program's
                     bin folder, or assets/ beside the program in a build folder)
  --help             this text

Output: every line the game logs, as "<game time> <line>".
Exit status: 0 when the run ends, 2 on bad arguments or a bad script line.
)";
}

// out is filled as the arguments are read, so after an error it still holds the options that came
// before. --help does not stop the loop, and a bad argument after it is still reported.
std::string parseOptions(int argc, char** argv, Options& out) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves the loop's own index, so the value is not read again as an option. It takes the next
    // argument whatever it looks like: "--settings --trace" names a file "--trace".
    auto value = [&](std::string& v) -> bool {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    std::string v;
    long long n = 0;
    double d = 0;
    if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a == "--fps") {
      // The order matters: n means something only once toInt has succeeded, and the range test
      // makes the narrowing cast below exact.
      if (!value(v) || !toInt(v, n) || n < 1 || n > 1000)
        return "--fps needs a whole number of frames per second from 1 to 1000";
      out.fps = static_cast<int>(n);
    } else if (a == "--until") {
      if (!value(v) || !toDouble(v, d) || d < 0 || d > 86400)
        return "--until needs a game time in seconds (0 to 86400)";
      out.until = d;
    } else if (a == "--seed") {
      if (!value(v) || !toInt(v, n) || n < 0) return "--seed needs a whole number >= 0";
      out.seed = static_cast<uint64_t>(n);
    } else if (a == "--level") {
      // Negative levels pass; the limits only ensure that the number fits an int.
      if (!value(v) || !toInt(v, n) || n < INT32_MIN || n > INT32_MAX)
        return "--level needs a level number";
      out.level = static_cast<int>(n);
    } else if (a == "--settings") {
      if (!value(v) || v.empty()) return "--settings needs a file name";
      out.settingsFile = v;
    } else if (a == "--network") {
      if (!value(v)) return "--network needs none, carrier or lan";
      if (v == "none") out.network = qf::Reachability::NotReachable;
      else if (v == "carrier") out.network = qf::Reachability::Carrier;
      else if (v == "lan") out.network = qf::Reachability::LocalArea;
      else return "--network needs none, carrier or lan, not '" + v + "'";
    } else if (a == "--invulnerable") {
      out.invulnerable = true;
    } else if (a == "--trace") {
      out.trace = true;
    } else if (a == "--bot") {
      out.bot = true;
    } else if (a == "--ads") {
      if (!value(v) || (v != "fill" && v != "nofill")) return "--ads needs fill or nofill";
      out.adsFill = v == "fill";
    } else if (a == "--ad-latency") {
      if (!value(v) || !toDouble(v, d) || d < 0 || d > 3600)
        return "--ad-latency needs seconds (0 to 3600)";
      out.adLatency = d;
    } else if (a == "--assets") {
      if (!value(v) || v.empty()) return "--assets needs a folder";
      out.assetsDir = v;
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      // A lone "-" is let through to the next branch, where it counts as the script name.
      return "unknown option '" + a + "' (see --help)";
    } else {
      if (out.scriptFile) return "only one script file may be given ('" + a + "')";
      out.scriptFile = a;
    }
  }
  return "";
}

}  // namespace sim
