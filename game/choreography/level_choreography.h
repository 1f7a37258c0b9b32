#pragma once
// A level template's choreography: the script its scene names (levels/levelNN.script.json),
// read when the scene loads, played by the wave runner.
#include <string>

#include "game/choreography/level_script.h"
#include "platform/component.h"

class LevelChoreography : public qf::Cloneable<LevelChoreography> {
 public:
  // Every wave is cloned whole each time it is placed, so its parts are limited (the
  // game's largest wave has 17); throws SceneError naming the wave otherwise.
  void loaded(qf::ReferenceResolver& content) override;

  // Whether the runner has said that the field holds as many clones as it may; said once.
  bool warnedFull = false;

  std::string file;
  choreography::LevelScript script;
};

namespace choreography {
// Objects in one wave, the wave itself included.
constexpr size_t kMaxPartsPerWave = 32;
// Wave clones on the field at once: the game's levels have at most 4, and a benchmark
// stacks ten times as many.
constexpr size_t kMaxClonesAlive = 64;
}  // namespace choreography
