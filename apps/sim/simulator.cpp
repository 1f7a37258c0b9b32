#include "apps/sim/simulator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "apps/sim/bot.h"
#include "apps/sim/session.h"
#include "platform/diagnostics.h"
#include "platform/log.h"

namespace sim {
namespace {

std::string stamp(double t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", t);
  return buf;
}

// The first frame at or after `time`; frame k happens at k / fps.
int64_t frameOf(double time, int fps) {
  const double f = time * fps;
  int64_t k = static_cast<int64_t>(std::ceil(f - 1e-6));
  return std::max<int64_t>(k, 1);
}

}  // namespace

int runSimulation(const Options& options, const std::vector<ScriptEvent>& scriptEvents,
                  std::ostream& out, std::ostream& err) {
  std::vector<ScriptEvent> events = scriptEvents;
  std::stable_sort(events.begin(), events.end(),
                   [&](const ScriptEvent& a, const ScriptEvent& b) {
                     return frameOf(a.time, options.fps) < frameOf(b.time, options.fps);
                   });
  // The sink is in place before the session opens the settings file, so a line about a
  // damaged file comes out like every other line.
  const qf::World* running = nullptr;
  qf::LogSink previous = qf::setLogSink([&](const std::string& line) {
    out << stamp(running ? running->time() : 0.0) << ' ' << line << '\n';
  });
  qf::DiagnosticSink previousDiagnostics =
      qf::setDiagnosticSink([&](qf::Severity severity, const std::string& message) {
        err << stamp(running ? running->time() : 0.0) << ' ' << qf::severityName(severity) << ": "
            << message << '\n';
      });
  GameSession session(options);
  qf::World& world = session.world();
  running = &world;
  if (options.trace)
    world.setTrace([&](const std::string& line) {
      out << "# " << stamp(world.time()) << ' ' << line << '\n';
    });

  std::string error;
  if (!session.start(error)) {
    qf::reportError(error);
    qf::setLogSink(previous);
    qf::setDiagnosticSink(previousDiagnostics);
    return 1;
  }

  // A bot run lasts a whole attempt and its completion.
  double until = options.bot ? 63.0 : 4.0;
  if (!events.empty()) until = std::max(until, events.back().time + 1.0);
  if (options.until) until = *options.until;
  const int64_t lastFrame = static_cast<int64_t>(std::floor(until * options.fps + 1e-6));

  std::unique_ptr<Bot> bot;
  if (options.bot) bot = std::make_unique<Bot>(session, options.seed);

  size_t next = 0;
  for (int64_t frame = 1; frame <= lastFrame && !session.quitRequested(); ++frame) {
    std::vector<const ScriptEvent*> states;
    while (next < events.size() && frameOf(events[next].time, options.fps) <= frame) {
      const ScriptEvent& e = events[next++];
      if (e.kind == ScriptEvent::Kind::State)
        states.push_back(&e);
      else
        session.post(e);
    }
    if (bot) bot->think();
    world.frame(1);
    for (size_t i = 0; i < states.size(); ++i) out << session.stateJson() << '\n';
  }
  if (bot) out << bot->summary() << '\n';
  out.flush();
  qf::setLogSink(previous);
  qf::setDiagnosticSink(previousDiagnostics);
  return 0;
}

int simulatorMain(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err,
                  bool stdinIsTerminal) {
  Options options;
  const std::string bad = parseOptions(argc, argv, options);
  if (!bad.empty()) {
    err << "quillfen-sim: " << bad << '\n';
    return 2;
  }
  if (options.help) {
    out << usage();
    return 0;
  }
  std::vector<ScriptEvent> events;
  std::string error;
  if (options.scriptFile && *options.scriptFile != "-") {
    std::ifstream file(*options.scriptFile);
    if (!file) {
      err << "quillfen-sim: cannot read the script " << *options.scriptFile << '\n';
      return 2;
    }
    if (!parseScript(file, events, error)) {
      err << "quillfen-sim: " << *options.scriptFile << ": " << error << '\n';
      return 2;
    }
  } else if (options.scriptFile || !stdinIsTerminal) {
    if (!parseScript(in, events, error)) {
      err << "quillfen-sim: standard input: " << error << '\n';
      return 2;
    }
  }
  return runSimulation(options, events, out, err);
}

}  // namespace sim
