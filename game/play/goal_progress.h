#pragma once
// The play scene's progress bar: how far the score has come toward the level's goal,
// read from the score every frame.
#include "platform/component.h"

class GoalProgress : public qf::Behaviour {
 public:
  void start() override { show(); }
  void update() override { show(); }
  // The bar's fill for a score: 0 at none, 1 at the goal and beyond.
  static float fraction(int score);

 private:
  void show();
};
