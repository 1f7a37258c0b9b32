#include "game/play/best_score.h"

#include <string>

#include "game/state/game_state.h"
#include "game/state/progress.h"
#include "platform/log.h"

void updateBestScore(qf::World& world, int32_t level, int32_t lastLevel,
                     const BestScoreLabels& labels, int32_t score) {
  if (level > lastLevel) return;
  game::Progress progress(world.settings());
  // An attempt at a slower game speed has a best of its own.
  const bool slower = game::gameState(world).slower();
  const bool newBest = score > progress.best(level, slower, 0);
  // The stored best when it stands; with none stored, the score asked about.
  const int32_t shown =
      newBest ? game::gameState(world).score : progress.best(level, slower, score);
  if (newBest) {
    progress.setBest(level, slower, score);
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
