/*
 * Sends warnings and errors to one replaceable sink, shared by the whole program.
 */
#include "platform/diagnostics.h"

#include <cstdio>

namespace qf {
namespace {
// Built at first use, so messages sent while other globals are being constructed still find a
// sink.
DiagnosticSink& sink() {
  static DiagnosticSink s = [](Severity severity, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", severityName(severity), message.c_str());
  };
  return s;
}

void report(Severity severity, const std::string& message) {
  // An empty sink drops messages silently.
  if (sink()) sink()(severity, message);
}
}  // namespace

const char* severityName(Severity severity) {
  return severity == Severity::Error ? "error" : "warning";
}

void warn(const std::string& message) { report(Severity::Warning, message); }
void reportError(const std::string& message) { report(Severity::Error, message); }

// The caller can restore the returned sink later.
DiagnosticSink setDiagnosticSink(DiagnosticSink s) {
  DiagnosticSink old = std::move(sink());
  sink() = std::move(s);
  return old;
}

}  // namespace qf
