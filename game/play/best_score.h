#pragma once
// The best-score update at the end of an attempt: a score above the level's stored best
// becomes the best; the popups then show the best. An attempt at a slower game speed
// compares with, and keeps, the level's best at a slower speed.
#include <cstdint>

#include "platform/ui.h"
#include "platform/world.h"

// The director's labels that show a level's best score.
struct BestScoreLabels {
  qf::Handle<qf::Label> gameOver;       // the game-over popup's
  qf::Handle<qf::Label> levelComplete;  // the level-complete popup's
  qf::Handle<qf::Label> allComplete;    // the all-levels-complete popup's two
  qf::Handle<qf::Label> allCompletePopup;
};

// `level`'s best against `score`; nothing for a level past `lastLevel`. The last level
// also fills the all-levels-complete popup and logs a new best.
void updateBestScore(qf::World& world, int32_t level, int32_t lastLevel,
                     const BestScoreLabels& labels, int32_t score);
