/*
 * Splits the command line between the window's own options and those of the simulator.
 * parseOptions() takes out the ones it knows, passes the rest on to sim::parseOptions() and then
 * merges the two results. Errors come back as text, with an empty string for success.
 */
#include "apps/desktop/desktop_options.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace desktop {

// The defaults and limits in this text are written by hand: the 450x800 window repeats the initial
// values in Options, and has to change with them.
const char* usage() {
  return R"(quillfen: the desktop game.

usage: quillfen [options]

Hold the character with the mouse (or a finger) and keep holding; drag to dodge. Escape is
the back key. A lost window focus pauses a running attempt.

options:
  --level N          start in the play scene at level N, as if the menu had chosen it
  --settings FILE    the settings file (default: settings.json in the user's data folder)
  --network none|carrier|lan   what network reachability reports (default lan)
  --ads fill|nofill  whether the test ad service fills requests (default fill)
  --ad-latency S     seconds until an ad request answers (default 1)
  --script FILE      play an input script (the simulator's format, plus
                     "screenshot FILE": save the frame as PNG)
  --fast             fixed-step clock (one tick per frame at --fps) and no frame pacing,
                     so a scripted run finishes quickly
  --fps N            frames per game second with --fast (default 60)
  --until SECONDS    quit at this game time (with --fast and a script, by default 1 s
                     after the last event, at least 4 s)
  --seed N           random seed (default 1)
  --invulnerable     obstacle contacts do not end the attempt
  --bot              play by itself
  --trace            engine events as "# ..." lines
  --assets DIR       the content folder (default: share/quillfen next to the program's
                     bin folder, or assets/ beside the program in a build folder)
  --font FILE        the font for labels (default: QUILLFEN_FONT, else one installed with
                     the game, else /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
  --window WxH       the window size at start (default 450x800)
  --help             this text

Output: every line the game logs, and a JSON line for each "state" script event.
)";
}

// Stops at the first error, when `out` may already hold the options read before it, so a caller
// should not use it then.
std::string parseOptions(int argc, char** argv, Options& out) {
  // The desktop's own options first; the rest are the simulator's.
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Steps `i` past the value it takes, so the loop does not see that value as an option. False
    // when the option is the last argument.
    auto value = [&](std::string& v) -> bool {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--fast") {
      out.fast = true;
    } else if (a == "--script") {
      if (!value(v) || v.empty()) return "--script needs a file name";
      out.script = v;
    } else if (a == "--font") {
      if (!value(v) || v.empty()) return "--font needs a font file";
      out.font = v;
    } else if (a == "--window") {
      int w = 0, h = 0;
      char extra = 0;
      // The extra %c catches trailing text: "450x800" fills two fields and passes, "450x800px"
      // fills three and "450" one, and both are refused.
      if (!value(v) || std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &extra) != 2 || w < 90 ||
          h < 160 || w > 16384 || h > 16384)
        return "--window needs a size like 450x800 (at least 90x160)";
      out.width = w;
      out.height = h;
    } else {
      rest.push_back(argv[i]);
    }
  }
  const std::string bad = sim::parseOptions(static_cast<int>(rest.size()), rest.data(), out.game);
  if (!bad.empty()) return bad;
  // The simulator's parser can find a script of its own. It is moved to out.script so that there
  // is one place to look, and a script from both sides is an error.
  if (out.game.scriptFile) {
    if (out.script) return "give the script once (--script FILE)";
    out.script = out.game.scriptFile;
    out.game.scriptFile.reset();
  }
  out.help = out.game.help;
  return "";
}

}  // namespace desktop
