#pragma once
// The level select's best scores: each level's label reads "BEST" and the level's best
// score once it has one, and stays empty before; a completed level's in its own colour.
#include <vector>

#include "game/frontend/level_grid.h"
#include "platform/component.h"
#include "platform/ui.h"

class LevelBests : public qf::Behaviour {
 public:
  qf::Handle<LevelGrid> levelGrid;  // whose tiles have the labels
  std::vector<qf::Handle<qf::Label>> labels;  // entry k is level k + 1's
  qf::Color completedColor{1, 0.82f, 0.4f, 1};

  void start() override;
  static std::string textFor(int best);
};
