/*
 * Turns an argument list into option settings, a help text or an error message, for two programs
 * that share one set of value rules. Lists of rows name each program's options, and a table
 * registers them with CLI11, binding each to a string or a bool that the table holds. Parsing
 * fills those members and tries each value against the options.h rules on scratch data. The rules
 * then run a second time to write the caller's options, so a refused command line leaves those
 * untouched.
 */
#include "apps/host/command_line.h"

#include <CLI/CLI.hpp>
#include <map>
#include <memory>
#include <vector>

namespace host {
namespace {

// Help text only: nothing here parses these events, so a change to the script reader needs a
// matching edit. As a raw string it keeps its line breaks and indentation, and its opening line
// break sets it off from the option list.
constexpr const char* kScriptEvents = R"(
Input scripts have one event per line, "<game time in s> <event> [args]":
  press X Y [ID]     pointer ID (0 unless given) goes down at world point X Y
  drag X Y [ID]      the pointer moves to world point X Y
  release [ID]       the pointer goes up (only the dragging one ends an attempt)
  back               the back key
  call Class.method [int]   call a public operation of that behaviour in the scene
  click NAME         tap the button of the object named NAME (refused, status 2, when
                     a player could not: hidden, under a popup or an ad)
  ad watch           the showing ad plays to its end (a rewarded video pays)
  ad close           the showing ad is closed now (a video closed early pays nothing)
  ad tap             the showing ad (or the banner) is tapped: it leaves the application
  key down|up NAME   a key goes down or up: left right up down (or w a s d) move the
                     held character, else the focus; z or shift holds the character;
                     enter presses the focused button; tab moves the focus on (back
                     with shift); escape is the back key; p or space pauses
  pad down|up BUTTON a gamepad button: a holds the character where one can be held,
                     else presses the focused button; leftshoulder rightshoulder
                     lefttrigger righttrigger hold; b and back are the back key; start
                     pauses; dpup dpdown dpleft dpright move; x y do nothing
  pad stick X Y      the left stick's deflection (X right, Y up, each -1 to 1)
  state              print the game's state as one JSON line (after that frame)
Blank lines and lines starting with '#' are ignored. An event runs in the first frame
at or after its time, in the player's time (at a slower game speed the game's own time
runs behind it). World points: x from -2.8 to 2.8, y from -5 to 5.
While an interstitial or a rewarded video is showing it takes the input: press, drag,
release and keys and buttons going down do not reach the game, a click on the game is
refused, and back closes the ad.
)";

// Holds plain pointers and owns nothing, so both texts must outlive the table; string literals do.
struct Row {
  // Also the key handed to valueForm, setValueOption and setFlag, so it must be spelled as those
  // expect; the dashes are added only for CLI11.
  const char* name;  // without the dashes
  const char* help;
};

// The options, in the order --help lists them. Values follow the rules of options.h.
const std::vector<Row>& simulatorRows() {
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid.
  static const std::vector<Row> rows = {
      {"fps", "frames per game second (default 60)"},
      {"until",
       "stop at this time, the player's (default: 1 s after the last event, at least "
       "4 s, or 63 s with --bot, longer at a slower game speed)"},
      {"seed", "random seed (default 1)"},
      {"level", "start in the play scene at level N, as if the menu had chosen it"},
      {"game-speed",
       "choose the game speed in percent, as the settings panel does (saved with the "
       "settings); a slower game's times stretch: 60 points at 70 % take 86 s"},
      {"settings", "the settings file (created when missing; default: in memory)"},
      {"network", "what network reachability reports (default lan)"},
      {"invulnerable", "obstacle contacts do not end the attempt"},
      {"trace",
       "engine events as \"# <t> ...\" lines, ad requests and events as "
       "\"# <t> ad <kind> <event>\""},
      {"bot", "play by itself, as a careful player would"},
      {"bot-hands",
       "what the bot plays with (default finger; pad: a shoulder button and the left "
       "stick; keys: Z and the arrows), through the keys' and pad's way to the game"},
      {"ads", "whether the ad service fills requests (default fill)"},
      {"ad-latency", "seconds until an ad request answers (default 1)"},
      {"assets", "the content folder (default: the game's own)"},
      {"record", "write the run's recording (its input, frame by frame) to FILE when it ends"},
      {"replay",
       "take the input from the recording FILE (its level, seed and options with it; a "
       "script may add only \"state\" events)"},
  };
  return rows;
}

// The desktop's own list and order. A name found in both lists, such as "level", gets the same
// value rule, because the rules are asked by name alone; only the help text can differ.
const std::vector<Row>& desktopRows() {
  static const std::vector<Row> rows = {
      {"level", "start in the play scene at level N, as if the menu had chosen it"},
      {"game-speed",
       "choose the game speed in percent, as the settings panel does (saved with the "
       "settings)"},
      {"settings", "the settings file (default: settings.json in the user's data folder)"},
      {"network", "what network reachability reports (default lan)"},
      {"ads", "whether the test ad service fills requests (default fill)"},
      {"ad-latency", "seconds until an ad request answers (default 1)"},
      {"script",
       "play an input script (the simulator's events, plus \"screenshot FILE\": "
       "save the frame as PNG)"},
      {"fast",
       "fixed-step clock (one tick per frame at --fps) and no frame pacing, so a "
       "scripted run finishes quickly"},
      {"fps", "frames per game second with --fast (default 60)"},
      {"until",
       "quit at this time, the player's (with --fast and a script, by default 1 s after the "
       "last event, at least 4 s)"},
      {"seed", "random seed (default 1)"},
      {"invulnerable", "obstacle contacts do not end the attempt"},
      {"bot", "play by itself"},
      {"bot-hands", "what the bot plays with (default finger; or pad, keys)"},
      {"trace", "engine events as \"# ...\" lines"},
      {"log", "print the game's log lines on standard output (default: quiet)"},
      {"reduced-motion",
       "less motion, as a system setting would ask (the \"reducedMotion\" setting, when "
       "stored, decides)"},
      {"assets", "the content folder (default: the game's own)"},
      {"font", "the font for labels (default: QUILLFEN_FONT, else Debian's DejaVu Sans Bold)"},
      {"window", "the window size at start (default 450x800)"},
      {"replay", "watch the recording FILE (one the game kept, or one from elsewhere)"},
  };
  return rows;
}

std::string description(Program program) {
  if (program == Program::Desktop)
    return "quillfen: the desktop game.\nHold the character with the mouse (or a finger) and "
           "keep holding; drag to dodge. Keys and a gamepad\nplay too: hold Z or Shift (or A) "
           "and steer with the arrows (or the stick); the arrows,\nTab and Enter (or the d-pad "
           "and A) walk the menus. Escape (or B) is the back key; P or\nSpace (or Start) "
           "pauses. A lost window focus pauses a running attempt.";
  return "quillfen-sim: the whole game with a fixed-step clock, no window and no sound.";
}

std::string footer(Program program) {
  if (program == Program::Desktop)
    return "\nScripts are the simulator's (see quillfen-sim --help).\n"
           "Output: a JSON line for each \"state\" script event, and with --log every line the\n"
           "game logs; warnings and errors on standard error.\n"
           "Exit status: 0 when the game ends, 1 without a display or when the game's content\n"
           "cannot be loaded, 2 on bad arguments or a bad script.\n";
  // The conversion to std::string comes first because two character pointers cannot be joined with
  // +.
  return std::string(kScriptEvents) +
         "\nOutput: every line the game logs, as \"<time> <line>\"; the engine's warnings "
         "and\nerrors on standard error, as \"<time> warning: ...\".\n"
         "Exit status: 0 when the run ends, 1 when the game's content cannot be loaded,\n"
         "2 on bad arguments or a bad script line.\n";
}

// The table: values are taken as text, checked by the rules of options.h (so every
// refusal says what the option needs), then set.
struct Table {
  // The options registered here keep references to the three members below, so a Table must stay
  // where it was built until its values have been read.
  CLI::App app;
  // Has an entry for every option that takes a value, given or not, so an entry's presence says
  // nothing about the command line. A std::map does not move its elements as it grows, which keeps
  // the bound references good while rows are added.
  std::map<std::string, std::string> values;
  // Entries start as false, since operator[] value-initialises them.
  std::map<std::string, bool> flags;
  std::string positional;

  explicit Table(Program program)
      : app(description(program), program == Program::Desktop ? "quillfen" : "quillfen-sim") {
    // Width of the column that holds the option names; the help texts start after it.
    app.get_formatter()->column_width(30);
    app.footer(footer(program));
    for (const Row& row : program == Program::Desktop ? desktopRows() : simulatorRows()) {
      const std::string name = row.name;
      // A null form marks an option without a value, which is registered as a flag below. The row
      // itself does not say which kind it is.
      if (const char* form = valueForm(name)) {
        // CLI11 takes an empty string from a validator as acceptance and anything else as the
        // error message. The name is captured by copy because the lambda outlives this loop pass.
        CLI::Validator check(
            [name](std::string& value) -> std::string {
              // A throwaway target: the check needs only the verdict and the text in needs. For
              // "--level abc", if refused, the message is that text followed by ", not 'abc'".
              Options scratch;
              std::string needs;
              return setValueOption(name, value, scratch, needs) ? ""
                                                                 : needs + ", not '" + value + "'";
            },
            "");
        app.add_option("--" + name, values[name], row.help)
            ->check(check)
            ->type_name(form)
            ->option_text(form);
      } else {
        app.add_flag("--" + name, flags[name], row.help);
      }
    }
    // Without dashes the name makes this a positional argument, separate from the desktop's
    // "--script" option, and it passes through no validator.
    app.add_option("script", positional,
                   program == Program::Desktop
                       ? "an input script to play (as --script)"
                       : "the input script (default: standard input, unless it is a terminal; "
                         "\"-\": standard input)")
        ->option_text("SCRIPT");
  }
};

}  // namespace

// The caller must look at help and error first: when neither is set the parse succeeded, and given
// holds the names, without dashes, of the options used.
ParseResult parseCommandLine(Program program, int argc, const char* const* argv, Options& out) {
  Table table(program);
  ParseResult result;
  std::vector<std::string> reversed;
  // CLI11's vector overload takes the arguments last first, since it pops them off the back.
  // "--seed 7" becomes {"7", "--seed"}; argv[0], the program's name, is left out.
  for (int i = argc - 1; i >= 1; --i) reversed.emplace_back(argv[i]);
  try {
    table.app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    // CLI11 signals --help by throwing, and CallForHelp derives from ParseError, so this handler
    // must stay ahead of the general one or help would come back as an error.
    result.help = true;
    result.text = table.app.help();
    return result;
  } catch (const CLI::ParseError& e) {
    result.error = e.what();
    // Matches CLI11's wording for arguments it does not know, both "was not expected" and "were
    // not expected"; if the library rewords it, only the hint is lost.
    if (result.error.find("not expected") != std::string::npos) result.error += " (see --help)";
    return result;
  }
  // Null for the simulator, whose list has no "script" row; the plain lookup would throw there.
  const CLI::Option* scriptOption = table.app.get_option_no_throw("--script");
  if (scriptOption && scriptOption->count() > 0 && !table.positional.empty()) {
    result.error = "give the script once (--script FILE or SCRIPT)";
    return result;
  }
  std::string needs;
  // Runs in the map's alphabetical order, not the order typed: "--until 5 --level 3" sets level
  // first. Options that were not given are skipped, so the defaults already in out survive. The
  // result of setValueOption is ignored because the validator has accepted the same text.
  for (const auto& [name, value] : table.values)
    if (table.app.count("--" + name)) {
      setValueOption(name, value, out, needs);
      result.given.insert(name);
    }
  // The value is tested, not the count, so a flag written as "--trace=false" is neither set nor
  // listed in given.
  for (const auto& [name, on] : table.flags)
    if (on) {
      setFlag(name, out);
      result.given.insert(name);
    }
  // An empty argument counts as no script. Unlike an option, the positional form adds no name to
  // given.
  if (!table.positional.empty()) out.scriptFile = table.positional;
  return result;
}

// Gives the same text as --help without parsing anything; the temporary Table lasts until the
// string has been returned.
std::string helpText(Program program) { return Table(program).app.help(); }

}  // namespace host
