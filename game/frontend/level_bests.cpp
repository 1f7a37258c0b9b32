/*
 * Writes the best scores onto the level tiles once, when the menu starts. The labels and marks
 * come from LevelGrid, which must have built its tiles by then, and the scores from Progress.
 */
#include "game/frontend/level_bests.h"

#include <string>

#include "game/state/level_goal.h"
#include "game/state/progress.h"
#include "platform/world.h"

std::string LevelBests::textFor(int best) { return best > 0 ? "BEST " + std::to_string(best) : ""; }

void LevelBests::start() {
  if (const LevelGrid* grid = levelGrid.get()) {
    labels = grid->bestLabels();
    slowerMarks = grid->slowerMarks();
  }
  const game::Progress progress(world().settings());
  for (size_t k = 0; k < labels.size(); ++k) {
    const int level = static_cast<int>(k) + 1;
    const int full = progress.best(level), slower = progress.slowerBest(level);
    // A tie counts as full speed: 120 and 120 hides the mark, while 130 at a slower speed against
    // 120 shows "BEST 130" with it.
    const bool slowerShown = slower > full;
    if (k < slowerMarks.size())
      if (qf::SceneObject* mark = slowerMarks[k].get()) mark->setActive(slowerShown);
    qf::Label* label = labels[k].get();
    if (!label) continue;
    const int best = slowerShown ? slower : full;
    label->text = textFor(best);
    if (best >= kLevelGoalPoints) label->color = completedColor;
  }
}
