/*
 * Starts the desktop program: it reads the command line, then a script and a recording if asked
 * for, and hands them to a DesktopGame to open and run. A bad command line or script ends with
 * exit code 2 and a window that cannot be opened with 1. Errors go to stderr, which leaves stdout
 * to the help text and the game's lines.
 */
#include <cstdio>
#include <iostream>

#include "apps/desktop/desktop_game.h"
#include "apps/host/command_line.h"
#include "apps/host/content_hash.h"
#include "apps/host/install_paths.h"
#include "apps/host/recording.h"
#include "apps/host/replayer.h"
#include "apps/host/script.h"
#include "platform/diagnostics.h"
#include "platform/log.h"

int main(int argc, char** argv) {
  // Line buffering lets a program reading through a pipe see each line as it is written. It must
  // be set before anything is printed.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  qf::setDiagnosticSink([](qf::Severity severity, const std::string& message) {
    std::fprintf(stderr, "quillfen: %s: %s\n", qf::severityName(severity), message.c_str());
  });
  host::Options options;
  const host::ParseResult parsed =
      host::parseCommandLine(host::Program::Desktop, argc, argv, options);
  if (!parsed.error.empty()) {
    std::cerr << "quillfen: " << parsed.error << '\n';
    return 2;
  }
  if (parsed.help) {
    std::cout << parsed.text;
    return 0;
  }
  // The game's log lines are for whoever asks for them; warnings and errors always show.
  if (!options.log) qf::setLogSink({});
  std::vector<host::ScriptEvent> events;
  if (options.scriptFile) {
    std::string error;
    if (!host::readScriptFile(*options.scriptFile, events, error)) {
      std::cerr << "quillfen: " << error << '\n';
      return 2;
    }
  }

  std::optional<host::Recording> replay;
  if (options.replayFile) {
    for (const host::ScriptEvent& e : events)
      if (e.kind != host::ScriptEvent::Kind::State &&
          e.kind != host::ScriptEvent::Kind::Screenshot) {
        std::cerr << "quillfen: script line " << e.line
                  << ": with --replay a script may add only 'state' and 'screenshot' events\n";
        return 2;
      }
    // A recording that cannot be watched is said so, and the game starts as usual.
    replay.emplace();
    std::string error;
    // The hash must come from the folder the game will really use, so a folder given by option
    // goes before the installed one.
    const std::string assets = options.assetsDir.empty() ? host::assetsDir() : options.assetsDir;
    if (!host::readRecordingFile(*options.replayFile, *replay, error)) {
      std::cerr << "quillfen: " << error << "; the game starts without it\n";
      replay.reset();
    } else if (const std::string why = host::replayRefusal(*replay, host::contentHash(assets));
               !why.empty()) {
      std::cerr << "quillfen: " << *options.replayFile << ": " << why
                << "; the game starts without it\n";
      replay.reset();
    }
  }
  desktop::DesktopGame game(options, std::move(events), std::move(replay));
  std::string error;
  if (!game.open(error)) {
    // rfind() from position 0 tests the beginning of the text: open() starts its display errors
    // with these words.
    if (error.rfind("no display", 0) == 0)
      std::cerr << "quillfen: " << error
                << ". Start it from a desktop session, or without one: xvfb-run " << argv[0]
                << '\n';
    else
      std::cerr << "quillfen: " << error << '\n';
    return 1;
  }
  return game.run();
}
