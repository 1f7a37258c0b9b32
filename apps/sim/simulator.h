#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "apps/sim/options.h"
#include "apps/sim/script.h"

namespace sim {

// Runs the game headless with the fixed-step clock and writes the log (and state and
// trace lines) to `out`, and the engine's warnings and errors to `err`, each line led by
// the game time. Returns the exit status.
int runSimulation(const Options& options, const std::vector<ScriptEvent>& events,
                  std::ostream& out, std::ostream& err);

// The command line front end: arguments, script, run. Messages about bad input go to
// `err` with exit status 2.
int simulatorMain(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err,
                  bool stdinIsTerminal);

}  // namespace sim
