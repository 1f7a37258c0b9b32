#include "apps/sim/simulator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>

#include "apps/host/bot.h"
#include "apps/host/command_line.h"
#include "apps/host/session.h"
#include "platform/content_file.h"
#include "platform/diagnostics.h"
#include "platform/log.h"
#include "tools/synth/synth.h"

namespace sim {
namespace {

// How long each of the game's clips sounds, from their descriptions (assets/audio/); a clip
// that cannot be read is left out and plays until it is stopped.
std::map<std::string, double> clipLengths(const std::string& assets) {
  std::map<std::string, double> lengths;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(assets + "/audio", ec)) {
    if (entry.path().extension() != ".json") continue;
    nlohmann::json description;
    std::string problem;
    if (!qf::content::readJsonFile(entry.path().string(), description, problem)) continue;
    try {
      lengths[entry.path().stem().string()] = synth::seconds(synth::parseClip(description));
    } catch (const std::exception&) {
    }
  }
  return lengths;
}

std::string stamp(double t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", t);
  return buf;
}

}  // namespace

int runSimulation(const host::Options& options, const std::vector<host::ScriptEvent>& events,
                  std::ostream& out, std::ostream& err) {
  host::Session session(options);
  // Lines are stamped with the player's time (the game's own runs slower at a slower speed).
  auto now = [&session] { return session.started() ? session.playSeconds() : 0.0; };
  // The sinks are in place before the session opens the settings file, so a line about a
  // damaged file comes out like every other line.
  qf::LogSink previous =
      qf::setLogSink([&](const std::string& line) { out << stamp(now()) << ' ' << line << '\n'; });
  qf::DiagnosticSink previousDiagnostics =
      qf::setDiagnosticSink([&](qf::Severity severity, const std::string& message) {
        err << stamp(now()) << ' ' << qf::severityName(severity) << ": " << message << '\n';
      });
  if (options.trace)
    session.setTrace(
        [&](const std::string& line) { out << "# " << stamp(now()) << ' ' << line << '\n'; });

  int status = 0;
  std::string error;
  if (options.bot)
    session.setAutoPlayer(std::make_unique<host::Bot>(
        session, options.seed, host::Bot::handsNamed(options.botHands)));
  session.prepare({}, 0);
  session.setClipLengths(clipLengths(session.world().assetsDir()));
  if (!session.begin(error)) {
    qf::reportError(error);
    status = 1;
  } else {
    session.setScript(events, options.fps);
    // A bot run lasts a whole attempt and its completion, longer at a slower game speed.
    double until = options.bot ? 63.0 * 100 / session.gameSpeed() : 4.0;
    if (!session.script().empty()) until = std::max(until, session.script().lastTime() + 1.0);
    if (options.until) until = *options.until;
    const int64_t lastFrame = host::ScriptPlayer::lastFrameOf(until, options.fps);
    while (session.playFramesAfter(1) <= static_cast<double>(lastFrame) + 1e-9 &&
           !session.quitRequested()) {
      const host::FrameRequests asked = session.frame(1);
      if (!session.scriptRefusal().empty()) {
        err << "quillfen-sim: at " << stamp(now()) << ": " << session.scriptRefusal() << '\n';
        status = 2;
        break;
      }
      for (size_t i = 0; i < asked.states; ++i) out << session.stateJson() << '\n';
    }
    if (host::AutoPlayer* bot = session.autoPlayer(); bot && status == 0)
      out << bot->summary() << '\n';
  }
  out.flush();
  qf::setLogSink(previous);
  qf::setDiagnosticSink(previousDiagnostics);
  return status;
}

int simulatorMain(int argc, const char* const* argv, std::istream& in, std::ostream& out,
                  std::ostream& err, bool stdinIsTerminal) {
  host::Options options;
  const host::ParseResult parsed =
      host::parseCommandLine(host::Program::Simulator, argc, argv, options);
  if (!parsed.error.empty()) {
    err << "quillfen-sim: " << parsed.error << '\n';
    return 2;
  }
  if (parsed.help) {
    out << parsed.text;
    return 0;
  }
  std::vector<host::ScriptEvent> events;
  std::string error;
  if (options.scriptFile && *options.scriptFile != "-") {
    if (!host::readScriptFile(*options.scriptFile, events, error)) {
      err << "quillfen-sim: " << error << '\n';
      return 2;
    }
  } else if (options.scriptFile || !stdinIsTerminal) {
    if (!host::parseScript(in, events, error)) {
      err << "quillfen-sim: standard input: " << error << '\n';
      return 2;
    }
  }
  return runSimulation(options, events, out, err);
}

}  // namespace sim
