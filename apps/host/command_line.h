#pragma once
// The command lines of the simulator and the desktop game: one table of options (CLI11),
// from which --help is made too.
#include <set>
#include <string>

#include "apps/host/options.h"

namespace host {

enum class Program {
  Simulator,  // quillfen-sim
  Desktop,    // quillfen
};

struct ParseResult {
  bool help = false;  // --help: `text` is the help
  std::string error;  // not empty: what is wrong, naming the argument
  std::string text;
  std::set<std::string> given;  // the options the command line named (without dashes)
};

// `argv[0]` is the program's name.
ParseResult parseCommandLine(Program program, int argc, const char* const* argv, Options& out);

std::string helpText(Program program);

}  // namespace host
