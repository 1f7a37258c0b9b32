#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "apps/host/options.h"
#include "apps/host/recording.h"
#include "apps/host/script.h"

namespace sim {

// Runs the game headless with the fixed-step clock and writes the log (and state and
// trace lines) to `out`, and the engine's warnings and errors to `err`, each line led by
// the game time. Returns the exit status: 0 when the run ends, 1 when the content cannot
// be loaded, 2 when a script event cannot be carried out as written (a click on a button
// that is hidden or covered).
int runSimulation(const host::Options& options, const std::vector<host::ScriptEvent>& events,
                  std::ostream& out, std::ostream& err);
// The same with the input of `replay` (null: none): the run made as the recording says.
int runSimulation(const host::Options& options, const std::vector<host::ScriptEvent>& events,
                  const host::Recording* replay, std::ostream& out, std::ostream& err);

// The command line front end: arguments, script, run. Messages about bad input go to
// `err` with exit status 2.
int simulatorMain(int argc, const char* const* argv, std::istream& in, std::ostream& out,
                  std::ostream& err, bool stdinIsTerminal);

}  // namespace sim
