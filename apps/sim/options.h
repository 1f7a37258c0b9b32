#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/services.h"

namespace sim {

struct Options {
  int fps = 60;
  std::optional<double> until;
  uint64_t seed = 1;
  std::optional<int> level;
  std::optional<std::string> settingsFile;
  qf::Reachability network = qf::Reachability::LocalArea;
  bool invulnerable = false;
  bool trace = false;
  bool bot = false;
  bool adsFill = true;
  double adLatency = 1.0;
  std::string assetsDir;  // empty: the content found beside the program
  std::optional<std::string> scriptFile;  // "-" or none: standard input
  bool help = false;
};

// Returns an error naming the argument, empty on success. `allowExtra` lists options
// another app adds (the desktop game's --fast, --script); they are left in `extra`.
std::string parseOptions(int argc, char** argv, Options& out);

const char* usage();

}  // namespace sim
