#pragma once
// A level template's choreography: the script its scene names (levels/levelNN.script.json),
// read when the scene loads, played by the wave runner.
#include <string>

#include "game/choreography/level_script.h"
#include "platform/component.h"

class LevelChoreography : public qf::Cloneable<LevelChoreography> {
 public:
  std::string file;
  choreography::LevelScript script;
};
