/*
 * Builds the one GameConfig on the first call and returns the same object ever after.
 */
#include "game/game_config.h"

#include "game/state/progress_merge.h"

const GameConfig& gameConfig() {
  static const GameConfig config{
      {450, 800, 2.8f, 5.0f}, "Quillfen",          "Quillfen",      "Quillfen",
      "quillfen.settings",    keys::progressMerge, "QUILLFEN_FONT", "Splash",
  };
  return config;
}
