/*
 * Turns script text into ScriptEvent values, or into a message saying why it cannot.
 * readScriptFile() and parseScript() gather text within the size limit and pass it to
 * parseScriptText(), which splits it into lines and gives each event line to parseEvent().
 * parseEvent() reads words from one stream in order, so each helper carries on where the last one
 * stopped. Errors travel back as strings, and each level adds its part: the line number, then the
 * path.
 */
#include "apps/host/script.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "apps/host/control_names.h"
#include "apps/host/options.h"
#include "platform/content_file.h"

namespace host {
namespace {

// Takes a whole word and demands that strtod use all of it, so '1.5x' fails instead of leaving 'x'
// behind for the next read. 'inf' and 'nan' parse but are refused as not finite.
bool readNumber(std::istringstream& in, double& v) {
  std::string tok;
  if (!(in >> tok)) return false;
  char* end = nullptr;
  v = std::strtod(tok.c_str(), &end);
  return end == tok.c_str() + tok.size() && std::isfinite(v);
}

// The first control character in a line (tabs separate words like spaces), or npos. A NUL
// would end a number or a name early in every C function that reads it.
size_t controlCharacter(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    // Without the cast, a platform with signed char would see UTF-8 bytes from 0x80 up as
    // negative, below 0x20, and refuse them.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\t') || c == 0x7f) return i;
  }
  return std::string::npos;
}

bool atEnd(std::istringstream& in) {
  std::string rest;
  return !(in >> rest);
}

}  // namespace

// `out` is filled as the words are read, so after an error it may be half written;
// parseScriptText() drops it then.
std::string parseEvent(const std::string& text, bool withTime, ScriptEvent& out) {
  if (const size_t at = controlCharacter(text); at != std::string::npos) {
    char code[8];
    std::snprintf(code, sizeof code, "0x%02x", static_cast<unsigned char>(text[at]));
    return "a control character (" + std::string(code) + ") at column " + std::to_string(at + 1);
  }
  std::istringstream in(text);
  if (withTime) {
    if (!readNumber(in, out.time)) return "expected a game time in seconds first";
    if (out.time < 0) return "the time must not be negative";
    if (out.time > kMaxGameSeconds) return "the time must be at most 86400 s (a day)";
  }
  std::string word;
  if (!(in >> word)) return "expected an event after the time";
  const std::string shownWord = qf::content::excerpt(word, 40);
  using K = ScriptEvent::Kind;
  // An optional pointer id after the rest: 0 when none is given.
  auto pointerId = [&]() -> std::string {
    std::string id;
    if (!(in >> id)) return "";
    char* end = nullptr;
    const long v = std::strtol(id.c_str(), &end, 10);
    // The end check refuses '3a'. A number too big for long comes back from strtol as the largest
    // long, so the range check catches it too.
    if (!end || *end != '\0' || v < 0 || v > kMaxPointerId)
      return "the pointer id of '" + shownWord + "' must be a whole number from 0 to " +
             std::to_string(kMaxPointerId);
    out.pointer = static_cast<int>(v);
    return atEnd(in) ? "" : "too many arguments for '" + shownWord + "'";
  };
  auto point = [&](K kind) -> std::string {
    double x, y;
    if (!readNumber(in, x) || !readNumber(in, y))
      return "'" + shownWord + "' needs a world point X Y (and a pointer id)";
    out.kind = kind;
    out.x = static_cast<float>(x);
    out.y = static_cast<float>(y);
    return pointerId();
  };
  auto bare = [&](K kind) -> std::string {
    out.kind = kind;
    return atEnd(in) ? "" : "'" + shownWord + "' takes no arguments";
  };
  if (word == "press") return point(K::Press);
  if (word == "drag") return point(K::Drag);
  if (word == "release") {
    out.kind = K::Release;
    return pointerId();
  }
  if (word == "back") return bare(K::Back);
  if (word == "state") return bare(K::State);
  if (word == "call") {
    out.kind = K::Call;
    // The name needs a dot that is neither first nor last, because Session::post() splits it there
    // into a type and a method.
    if (!(in >> out.name) || out.name.find('.') == std::string::npos || out.name.front() == '.' ||
        out.name.back() == '.')
      return "'call' needs Class.method";
    std::string argText;
    if (in >> argText) {
      char* end = nullptr;
      const long v = std::strtol(argText.c_str(), &end, 10);
      if (!end || *end != '\0' || v < INT32_MIN || v > INT32_MAX)
        return "the argument of 'call' must be an integer";
      out.arg = static_cast<int>(v);
    }
    return atEnd(in) ? "" : "too many arguments for 'call'";
  }
  if (word == "click") {
    out.kind = K::Click;
    // The rest of the line is the name, so it may hold spaces: 'click Play again ' gives 'Play
    // again' once the trailing blanks are cut.
    std::getline(in >> std::ws, out.name);
    while (!out.name.empty() && std::isspace(static_cast<unsigned char>(out.name.back())))
      out.name.pop_back();
    return out.name.empty() ? "'click' needs an object name" : "";
  }
  if (word == "ad") {
    std::string what;
    if (!(in >> what) || (what != "watch" && what != "close" && what != "tap"))
      return "'ad' needs 'watch', 'close' or 'tap'";
    out.kind = what == "watch" ? K::AdWatch : what == "close" ? K::AdClose : K::AdTap;
    return atEnd(in) ? "" : "too many arguments for 'ad'";
  }
  if (word == "key" || word == "pad") {
    const bool key = word == "key";
    std::string how;
    // 'stick' passes only after 'pad': for 'key' the last condition is true at once, so the stick
    // branch below is reached by pads alone.
    if (!(in >> how) || (how != "down" && how != "up" && (key || how != "stick")))
      return key ? "'key' needs 'down' or 'up' and a key's name"
                 : "'pad' needs 'down' or 'up' and a button's name, or 'stick' X Y";
    if (how == "stick") {
      double x, y;
      if (!readNumber(in, x) || !readNumber(in, y) || x < -1 || x > 1 || y < -1 || y > 1)
        return "'pad stick' needs the stick's X Y, each from -1 to 1";
      out.kind = K::PadStick;
      out.x = static_cast<float>(x);
      out.y = static_cast<float>(y);
      return atEnd(in) ? "" : "too many arguments for 'pad stick'";
    }
    if (!(in >> out.name) || !(key ? isKeyName(out.name) : isPadButtonName(out.name))) {
      std::string names;
      auto list = [&](const auto& all) {
        for (const char* n : all) names += std::string(names.empty() ? "" : " ") + n;
      };
      if (key)
        list(kKeyNames);
      else
        list(kPadButtonNames);
      return std::string(key ? "a key" : "a pad button") + " is one of: " + names;
    }
    out.kind =
        key ? (how == "down" ? K::KeyDown : K::KeyUp) : (how == "down" ? K::PadDown : K::PadUp);
    return atEnd(in) ? "" : "too many arguments for '" + word + "'";
  }
  if (word == "screenshot") {
    out.kind = K::Screenshot;
    if (!(in >> out.name)) return "'screenshot' needs a file name";
    return atEnd(in) ? "" : "too many arguments for 'screenshot'";
  }
  return "unknown event '" + shownWord + "'";
}

bool parseScriptText(const std::string& text, std::vector<ScriptEvent>& events,
                     std::string& error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    // Blank and comment lines are skipped after they are counted, so the number in an error
    // matches the line in the text.
    if (first == std::string::npos || line[first] == '#') continue;
    ScriptEvent e;
    e.line = number;
    const std::string why = parseEvent(line, true, e);
    // The first bad line stops the parse; the events of the lines before it stay in `events`.
    if (!why.empty()) {
      error = "line " + std::to_string(number) + ": " + why + ": " + qf::content::excerpt(line);
      return false;
    }
    events.push_back(e);
  }
  return true;
}

bool parseScript(std::istream& in, std::vector<ScriptEvent>& events, std::string& error) {
  std::string text;
  char buffer[65536];
  // The last, short read fails but still has bytes, which gcount() reports. With 100000 bytes the
  // reads give 65536, then 34464, then 0, which ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(in.gcount()));
    // Checked after each chunk, so an endless stream stops within one buffer of the limit.
    if (text.size() > kMaxScriptBytes) {
      error = "the script has more than the " + std::to_string(kMaxScriptBytes) +
              " bytes a script may have";
      return false;
    }
  }
  return parseScriptText(text, events, error);
}

bool readScriptFile(const std::string& path, std::vector<ScriptEvent>& events, std::string& error) {
  std::string text, problem;
  if (!qf::content::readFile(path, kMaxScriptBytes, text, problem)) {
    const std::string unreadable = "cannot be read";
    // rfind at position 0 tests for a prefix. A problem starting with 'cannot be read' is reworded
    // to put the path after the verb; what follows the prefix is kept.
    error = problem.rfind(unreadable, 0) == 0
                ? "cannot read the script " + path + problem.substr(unreadable.size())
                : "the script " + path + " " + problem;
    return false;
  }
  if (!parseScriptText(text, events, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace host
