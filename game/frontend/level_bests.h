#pragma once
// The level select's best scores: each level's label reads "BEST" and the level's best
// score once it has one, and stays empty before; a completed level's in its own colour.
// A best reached at a slower game speed that beats the full-speed one is shown instead,
// with the tile's mark for a slower game beside it.
#include <vector>

#include "game/frontend/level_grid.h"
#include "platform/component.h"
#include "platform/scene_object.h"
#include "platform/ui.h"

class LevelBests : public qf::Behaviour {
 public:
  qf::Handle<LevelGrid> levelGrid;            // whose tiles have the labels
  std::vector<qf::Handle<qf::Label>> labels;  // entry k is level k + 1's
  std::vector<qf::ObjectRef> slowerMarks;     // the same; empty handles without marks
  qf::Color completedColor{1, 0.82f, 0.4f, 1};

  void start() override;
  static std::string textFor(int best);
};
