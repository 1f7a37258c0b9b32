#pragma once
// The game's log lines and the engine's warnings, kept while a LogCapture lives instead of
// going where they usually go.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/log.h"

namespace testlog {

class LogCapture {
 public:
  LogCapture()
      : previous_(qf::setLogSink([this](const std::string& line) { lines.push_back(line); })),
        previousDiagnostics_(qf::setDiagnosticSink(
            [this](qf::Severity, const std::string& message) { lines.push_back(message); })) {}
  ~LogCapture() {
    qf::setLogSink(previous_);
    qf::setDiagnosticSink(previousDiagnostics_);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The lines that hold `part`.
  size_t count(const std::string& part) const {
    size_t n = 0;
    for (const std::string& l : lines) n += l.find(part) != std::string::npos;
    return n;
  }

  std::vector<std::string> lines;

 private:
  qf::LogSink previous_;
  qf::DiagnosticSink previousDiagnostics_;
};

}  // namespace testlog
