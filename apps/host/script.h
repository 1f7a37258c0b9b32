#pragma once
// Input scripts: the common language of the simulator, the desktop game's scripted runs,
// the web page's test hook and the tests. One event per line:
//   <game time in s> <event> [args]
// Events: press X Y [ID] | drag X Y [ID] | release [ID] | back | call Class.method [int] |
//         click NAME | state | ad watch | ad close | ad tap | screenshot FILE |
//         key down|up NAME | pad down|up BUTTON | pad stick X Y
// ID is a pointer (a finger): 0 unless given, so one-finger scripts need none.
// Blank lines and lines starting with '#' are ignored.
#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace host {

// Pointer ids a script may use.
constexpr int kMaxPointerId = 99;

struct ScriptEvent {
  enum class Kind {
    Press,
    Drag,
    Release,
    Back,
    Call,
    Click,
    State,
    AdWatch,
    AdClose,
    AdTap,
    Screenshot,
    KeyDown,
    KeyUp,
    PadDown,
    PadUp,
    PadStick
  };
  double time = 0;
  Kind kind = Kind::State;
  float x = 0, y = 0;  // press, drag: world point; pad stick: its deflection
  int pointer = 0;     // press, drag, release: which finger
  // call: "Class.method"; click: object name; screenshot: file; key, pad: the key's or
  // the button's name (control_names.h)
  std::string name;
  std::optional<int> arg;  // call
  int line = 0;
};

// Parses one event (without the time when `withTime` is false, as the web page's hook
// takes them). Returns an error message, empty on success.
std::string parseEvent(const std::string& text, bool withTime, ScriptEvent& out);

// The biggest script: a day of play at one event a second is 2 MB.
constexpr size_t kMaxScriptBytes = 16u << 20;

// Whole script; on error, `error` names the line number and what is wrong, and shows the
// line cut to a readable length.
bool parseScript(std::istream& in, std::vector<ScriptEvent>& events, std::string& error);
bool parseScriptText(const std::string& text, std::vector<ScriptEvent>& events, std::string& error);

// A script file: only a regular file of at most kMaxScriptBytes is read. On error,
// `error` names the file and says what is wrong.
bool readScriptFile(const std::string& path, std::vector<ScriptEvent>& events, std::string& error);

}  // namespace host
