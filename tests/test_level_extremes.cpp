// Level numbers are not checked anywhere, so the ends of the 32-bit range reach the
// arithmetic that steps from one level to the next: it must stay defined (the sanitizer
// build stops on an overflow) and stop at the end of the range.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/sim_run.h"

namespace {

struct ExtremeCase {
  const char* name;
  std::optional<int> level;  // --level, or none to start from the splash and the menu
  const char* script;
  const char* scene;
  const char* levelText;  // the play scene's level label; empty in the menu
  const char* settings;   // every setting at the end
};

TEST(LevelExtremes, SteppingPastTheEndsOfTheRangeStopsThere) {
  const std::vector<ExtremeCase> cases = {
      {"next level from the top", INT32_MAX,
       "1 call Controllers.nextLevel\n2 call Controllers.nextLevel\n3 state\n", "GamePlay",
       "LEVEL 2147483647", "{}"},
      {"next level up to the top", INT32_MAX - 1, "1 call Controllers.nextLevel\n2 state\n",
       "GamePlay", "LEVEL 2147483647", "{}"},
      {"next level from the bottom", INT32_MIN, "1 call Controllers.nextLevel\n2 state\n",
       "GamePlay", "LEVEL -2147483647", "{}"},
      {"the lowest level in the menu is locked", std::nullopt,
       "4 call UIManager.play -2147483648\n4.5 state\n", "MainScene", "",
       R"({"Quillfen_Level_is_Unlocked_0": 1})"},
      {"a reward unlocks the lowest level", std::nullopt,
       "4 call UIManager.play -2147483648\n4.5 call UIManager.watchVideo\n5 ad watch\n"
       "6 call UIManager.play -2147483648\n"
       "7 state\n",
       "GamePlay", "LEVEL -2147483648",
       R"({"Quillfen_Level_is_Unlocked_0": 1, "Quillfen_Level_is_Unlocked_-2147483648": 1})"},
      {"a reward unlocks the highest level", std::nullopt,
       "4 call UIManager.play 2147483647\n4.5 call UIManager.watchVideo\n5 ad watch\n"
       "6 call UIManager.play 2147483647\n"
       "7 state\n",
       "GamePlay", "LEVEL 2147483647",
       R"({"Quillfen_Level_is_Unlocked_0": 1, "Quillfen_Level_is_Unlocked_2147483646": 1})"},
  };
  for (const ExtremeCase& c : cases) {
    SCOPED_TRACE(c.name);
    host::Options options;
    options.level = c.level;
    const nlohmann::json state = simtest::run(options, c.script).lastState();
    EXPECT_EQ(state["scene"], c.scene);
    if (*c.levelText) {
      EXPECT_EQ(state["labels"]["levelText"], c.levelText);
    }
    EXPECT_EQ(state["settings"], nlohmann::json::parse(c.settings));
  }
}

}  // namespace
