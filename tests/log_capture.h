#pragma once
// The game's log lines (and the engine's warnings, unless told otherwise), kept while a
// LogCapture lives instead of going where they usually go; a QuietLog drops the log lines.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/log.h"

namespace testlog {

class LogCapture {
 public:
  explicit LogCapture(bool warningsToo = true)
      : previous_(qf::setLogSink([this](const std::string& line) { lines.push_back(line); })),
        warningsToo_(warningsToo) {
    if (warningsToo_)
      previousDiagnostics_ = qf::setDiagnosticSink(
          [this](qf::Severity, const std::string& message) { lines.push_back(message); });
  }
  ~LogCapture() {
    qf::setLogSink(previous_);
    if (warningsToo_) qf::setDiagnosticSink(previousDiagnostics_);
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
  bool warningsToo_;
  qf::DiagnosticSink previousDiagnostics_;
};

// Drops the game's log lines (and the warnings, when told) while it lives, keeping
// nothing: benchmarks count what a frame allocates, and a long run logs a lot.
class QuietLog {
 public:
  explicit QuietLog(bool warningsToo = false)
      : previous_(qf::setLogSink([](const std::string&) {})), warningsToo_(warningsToo) {
    if (warningsToo_)
      previousDiagnostics_ = qf::setDiagnosticSink([](qf::Severity, const std::string&) {});
  }
  ~QuietLog() {
    qf::setLogSink(previous_);
    if (warningsToo_) qf::setDiagnosticSink(previousDiagnostics_);
  }
  QuietLog(const QuietLog&) = delete;
  QuietLog& operator=(const QuietLog&) = delete;

 private:
  qf::LogSink previous_;
  bool warningsToo_;
  qf::DiagnosticSink previousDiagnostics_;
};

}  // namespace testlog
