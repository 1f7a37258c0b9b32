/*
 * Fills the object's progress bar with the score's share of the level's goal, clamped so that a
 * score past it stays at full.
 */
#include "game/play/goal_progress.h"

#include <algorithm>

#include "game/state/game_state.h"
#include "game/state/level_goal.h"
#include "platform/scene_object.h"
#include "platform/ui.h"

float GoalProgress::fraction(int score) {
  return std::clamp(static_cast<float>(score) / kLevelGoalPoints, 0.0f, 1.0f);
}

void GoalProgress::show() {
  if (qf::ProgressBar* bar = object().getComponent<qf::ProgressBar>())
    bar->value = fraction(game::gameState(world()).score);
}
