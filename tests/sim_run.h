#pragma once
// Runs the simulator in-process on a script and gives its output back, for the tests.
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "apps/host/options.h"
#include "apps/host/script.h"
#include "apps/sim/simulator.h"

namespace simtest {

struct Run {
  std::vector<std::string> lines;
  // The engine's warnings and errors: "<time> warning: <message>".
  std::vector<std::string> diagnostics;

  // The game time of the first warning exactly equal to `message`; -1 when none.
  double warningTimeOf(const std::string& message) const {
    for (const std::string& l : diagnostics) {
      const size_t space = l.find(' ');
      if (space != std::string::npos && l.substr(space + 1) == "warning: " + message)
        return std::stod(l.substr(0, space));
    }
    return -1;
  }

  // The game time of the first log line exactly equal to `text`; -1 when none.
  double timeOf(const std::string& text, size_t nth = 0) const {
    for (const std::string& l : lines) {
      const size_t space = l.find(' ');
      if (l.empty() || l[0] == '#' || l[0] == '{' || space == std::string::npos) continue;
      if (l.substr(space + 1) == text && nth-- == 0) return std::stod(l.substr(0, space));
    }
    return -1;
  }
  size_t count(const std::string& text) const {
    size_t n = 0;
    while (timeOf(text, n) >= 0) ++n;
    return n;
  }
  std::vector<nlohmann::json> states() const {
    std::vector<nlohmann::json> out;
    for (const std::string& l : lines)
      if (!l.empty() && l[0] == '{') out.push_back(nlohmann::json::parse(l));
    return out;
  }
  nlohmann::json lastState() const {
    const auto all = states();
    if (all.empty()) throw std::runtime_error("the run printed no state line:\n" + text());
    return all.back();
  }
  std::string text() const {
    std::string all;
    for (auto& l : lines) all += l + "\n";
    return all;
  }
};

inline Run run(const host::Options& options, const std::string& script) {
  std::istringstream in(script);
  std::vector<host::ScriptEvent> events;
  std::string error;
  if (!host::parseScript(in, events, error)) throw std::runtime_error(error);
  std::ostringstream out, err;
  sim::runSimulation(options, events, out, err);
  Run r;
  std::istringstream lines(out.str());
  for (std::string l; std::getline(lines, l);) r.lines.push_back(l);
  std::istringstream diagnostics(err.str());
  for (std::string l; std::getline(diagnostics, l);) r.diagnostics.push_back(l);
  return r;
}

inline host::Options level(int n) {
  host::Options o;
  o.level = n;
  return o;
}

}  // namespace simtest
