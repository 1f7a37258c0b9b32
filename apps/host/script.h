#pragma once
// Input scripts: the common language of the simulator, the desktop game's scripted runs,
// the web page's test hook and the tests. One event per line:
//   <game time in s> <event> [args]
// Events: press X Y | drag X Y | release | back | call Class.method [int] | click NAME |
//         state | ad watch | ad close | screenshot FILE
// Blank lines and lines starting with '#' are ignored.
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct ScriptEvent {
  enum class Kind { Press, Drag, Release, Back, Call, Click, State, AdWatch, AdClose, Screenshot };
  double time = 0;
  Kind kind = Kind::State;
  float x = 0, y = 0;         // press, drag: world point
  std::string name;           // call: "Class.method"; click: object name; screenshot: file
  std::optional<int> arg;     // call
  int line = 0;
};

// Parses one event (without the time when `withTime` is false, as the web page's hook
// takes them). Returns an error message, empty on success.
std::string parseEvent(const std::string& text, bool withTime, ScriptEvent& out);

// Whole script; on error, `error` names the line number and what is wrong.
bool parseScript(std::istream& in, std::vector<ScriptEvent>& events, std::string& error);

}  // namespace host
