// All twenty level scripts, gathered once from the four groups of five.
#include <utility>

#include "game/choreography/level_script_rows.h"

namespace choreography {

namespace {

std::vector<LevelScript> gatherLevelScripts() {
  std::vector<LevelScript> all;
  for (auto group :
       {levelScripts01to05, levelScripts06to10, levelScripts11to15, levelScripts16to20}) {
    for (LevelScript& level : group()) all.push_back(std::move(level));
  }
  return all;
}

}  // namespace

const std::vector<LevelScript>& levelScripts() {
  static const std::vector<LevelScript> scripts = gatherLevelScripts();
  return scripts;
}

}  // namespace choreography
