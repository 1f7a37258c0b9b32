/*
 * Hands each log line to one replaceable, program-wide sink.
 */
#include "platform/log.h"

#include <cstdio>

namespace qf {
namespace {
// Made on first use, so static initialisers elsewhere can log.
LogSink& sink() {
  static LogSink s = [](const std::string& line) { std::printf("%s\n", line.c_str()); };
  return s;
}
}  // namespace

void log(const std::string& line) {
  // An empty sink drops the line.
  if (sink()) sink()(line);
}

LogSink setLogSink(LogSink s) {
  LogSink old = std::move(sink());
  sink() = std::move(s);
  return old;
}

}  // namespace qf
