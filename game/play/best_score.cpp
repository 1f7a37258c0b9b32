#include "game/play/best_score.h"

#include <string>

#include "game/state/game_state.h"
#include "game/state/progress.h"
#include "platform/log.h"

void updateBestScore(qf::World& world, int32_t level, int32_t lastLevel,
                     const BestScoreLabels& labels, int32_t score) {
  if (level > lastLevel) return;
  game::Progress progress(world.settings());
  const bool newBest = score > progress.best(level);
  // The stored best when it stands; with none stored, the score asked about.
  const int32_t shown = newBest ? game::gameState(world).score : progress.best(level, score);
  if (newBest) {
    progress.setBest(level, score);
    if (level == lastLevel) qf::log(std::to_string(score));
  }
  const std::string text = std::to_string(shown);
  if (level == lastLevel) {
    qf::setText(labels.allComplete, text);
    qf::setText(labels.allCompletePopup, text);
  }
  qf::setText(labels.gameOver, text);
  qf::setText(labels.levelComplete, text);
}
