#include "apps/sim/simulator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>

#include "apps/host/bot.h"
#include "apps/host/command_line.h"
#include "apps/host/content_hash.h"
#include "apps/host/install_paths.h"
#include "apps/host/recording.h"
#include "apps/host/replayer.h"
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
  return runSimulation(options, events, nullptr, out, err);
}

int runSimulation(const host::Options& given, const std::vector<host::ScriptEvent>& events,
                  const host::Recording* replay, std::ostream& out, std::ostream& err) {
  const host::Options options = replay ? host::Session::optionsFor(*replay, given) : given;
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
    session.setAutoPlayer(std::make_unique<host::Bot>(session, options.seed,
                                                      host::Bot::handsNamed(options.botHands)));
  if (replay)
    session.prepareReplay(*replay, {});
  else
    session.prepare({}, 0);
  session.setClipLengths(clipLengths(session.world().assetsDir()));
  std::optional<host::Replayer> replayer;
  if (replay) replayer.emplace(*replay);
  if (!session.begin(error)) {
    qf::reportError(error);
    status = 1;
  } else {
    // A recording made at a fixed step plays its frames by number, as the run did; one
    // made in real time by their times.
    const int64_t rate = session.world().clock().ticksPerSecond();
    const bool fixedStep = !replay || replay->fixedStep();
    const int fps = !replay ? options.fps : fixedStep ? static_cast<int>(rate) : 0;
    session.setScript(events, fps);
    // A bot run lasts a whole attempt and its completion, longer at a slower game speed; a
    // replay as long as its recording.
    double until = options.bot ? 63.0 * 100 / session.gameSpeed() : 4.0;
    if (!session.script().empty()) until = std::max(until, session.script().lastTime() + 1.0);
    if (replay) until = static_cast<double>(replay->endTick()) / static_cast<double>(rate);
    if (options.until) until = *options.until;
    const int64_t lastFrame =
        host::ScriptPlayer::lastFrameOf(until, fixedStep ? static_cast<int>(rate) : 1);
    const int64_t lastTick = static_cast<int64_t>(std::llround(until * static_cast<double>(rate)));
    auto more = [&](int64_t frame) {
      if (session.quitRequested()) return false;
      // A replay runs the recording's frames; another run, or one told --until, lasts until
      // the player's time is up (at a slower game speed a frame gives the game less of it).
      if (fixedStep && replay && !options.until)
        return frame <= static_cast<int64_t>(replay->frames);
      if (fixedStep) return session.playFramesAfter(1) <= static_cast<double>(lastFrame) + 1e-9;
      return session.world().clock().now() < lastTick;
    };
    for (int64_t frame = 1; more(frame); ++frame) {
      int64_t ticks = 1;
      if (replayer) {
        ticks = replayer->finished() ? replay->ticksOf(replay->frames) : replayer->nextTicks();
        if (!replayer->finished()) replayer->post(session);
      }
      const host::FrameRequests asked = session.frame(ticks);
      if (!session.scriptRefusal().empty()) {
        err << "quillfen-sim: at " << stamp(now()) << ": " << session.scriptRefusal() << '\n';
        status = 2;
        break;
      }
      for (size_t i = 0; i < asked.states; ++i) out << session.stateJson() << '\n';
    }
    if (host::AutoPlayer* bot = session.autoPlayer(); bot && status == 0)
      out << bot->summary() << '\n';
    if (replay && replay->bot && status == 0) out << replayer->botSummary(session) << '\n';
  }
  if (options.recordFile && session.started()) {
    std::string problem;
    if (!host::writeRecordingFile(*options.recordFile, session.runRecording(), problem)) {
      err << "quillfen-sim: " << problem << '\n';
      if (status == 0) status = 1;
    }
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
  std::optional<host::Recording> replay;
  if (options.replayFile) {
    // The recording says how the run was made; an option that says otherwise is a mistake.
    for (const char* name : {"level", "seed", "network", "ads", "ad-latency", "invulnerable", "bot",
                             "settings", "fps"}) {
      if (!parsed.given.count(name)) continue;
      const std::string with = std::string(name) == "settings"
                                   ? " (a replay keeps the recording's settings in memory)"
                                   : " (the recording says it)";
      err << "quillfen-sim: --replay takes no --" << name << with << '\n';
      return 2;
    }
    replay.emplace();
    if (!host::readRecordingFile(*options.replayFile, *replay, error)) {
      err << "quillfen-sim: " << error << '\n';
      return 1;
    }
    const std::string assets = options.assetsDir.empty() ? host::assetsDir() : options.assetsDir;
    if (const std::string why = host::replayRefusal(*replay, host::contentHash(assets));
        !why.empty()) {
      err << "quillfen-sim: " << *options.replayFile << ": " << why << '\n';
      return 1;
    }
  }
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
  if (replay)
    for (const host::ScriptEvent& e : events)
      if (e.kind != host::ScriptEvent::Kind::State) {
        err << "quillfen-sim: script line " << e.line
            << ": with --replay the input is the recording's; a script may add only 'state' "
               "events\n";
        return 2;
      }
  return runSimulation(options, events, replay ? &*replay : nullptr, out, err);
}

}  // namespace sim
