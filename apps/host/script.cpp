#include "apps/host/script.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace host {
namespace {

bool readNumber(std::istringstream& in, double& v) {
  std::string tok;
  if (!(in >> tok)) return false;
  char* end = nullptr;
  v = std::strtod(tok.c_str(), &end);
  return end && *end == '\0' && std::isfinite(v);
}

bool atEnd(std::istringstream& in) {
  std::string rest;
  return !(in >> rest);
}

}  // namespace

std::string parseEvent(const std::string& text, bool withTime, ScriptEvent& out) {
  std::istringstream in(text);
  if (withTime) {
    if (!readNumber(in, out.time)) return "expected a game time in seconds first";
    if (out.time < 0) return "the time must not be negative";
  }
  std::string word;
  if (!(in >> word)) return "expected an event after the time";
  using K = ScriptEvent::Kind;
  auto point = [&](K kind) -> std::string {
    double x, y;
    if (!readNumber(in, x) || !readNumber(in, y)) return "'" + word + "' needs a world point X Y";
    out.kind = kind;
    out.x = static_cast<float>(x);
    out.y = static_cast<float>(y);
    return atEnd(in) ? "" : "too many arguments for '" + word + "'";
  };
  auto bare = [&](K kind) -> std::string {
    out.kind = kind;
    return atEnd(in) ? "" : "'" + word + "' takes no arguments";
  };
  if (word == "press") return point(K::Press);
  if (word == "drag") return point(K::Drag);
  if (word == "release") return bare(K::Release);
  if (word == "back") return bare(K::Back);
  if (word == "state") return bare(K::State);
  if (word == "call") {
    out.kind = K::Call;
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
    std::getline(in >> std::ws, out.name);
    while (!out.name.empty() && std::isspace(static_cast<unsigned char>(out.name.back())))
      out.name.pop_back();
    return out.name.empty() ? "'click' needs an object name" : "";
  }
  if (word == "ad") {
    std::string what;
    if (!(in >> what) || (what != "watch" && what != "close"))
      return "'ad' needs 'watch' or 'close'";
    out.kind = what == "watch" ? K::AdWatch : K::AdClose;
    return atEnd(in) ? "" : "too many arguments for 'ad'";
  }
  if (word == "screenshot") {
    out.kind = K::Screenshot;
    if (!(in >> out.name)) return "'screenshot' needs a file name";
    return atEnd(in) ? "" : "too many arguments for 'screenshot'";
  }
  return "unknown event '" + word + "'";
}

bool parseScript(std::istream& in, std::vector<ScriptEvent>& events, std::string& error) {
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    ScriptEvent e;
    e.line = number;
    const std::string why = parseEvent(line, true, e);
    if (!why.empty()) {
      error = "line " + std::to_string(number) + ": " + why + ": " + line;
      return false;
    }
    events.push_back(e);
  }
  return true;
}

}  // namespace host
