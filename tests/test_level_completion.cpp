// What the completion of each of the twenty levels leaves behind: held without harm from
// 0.5 s, the interstitial that opens after the win moment closed, then the level's ending: the
// level-complete popup with its sound, the next level unlocked and the best kept, and the
// next level playing after "next"; level 20 ends the game with its own popup and sound
// and unlocks nothing.
#include <gtest/gtest.h>

#include <string>

#include "tests/sim_run.h"

namespace {

TEST(LevelCompletion, EveryLevelUnlocksTheNextKeepsItsBestAndSoundsItsEnding) {
  for (int n = 1; n <= 20; ++n) {
    host::Options o = simtest::level(n);
    o.invulnerable = true;
    const auto r = simtest::run(o,
                                "0.5 press 0 -1.83\n0.5 drag 0 -1.83\n"
                                "60.6 state\n61 ad close\n61.5 state\n"
                                "62 call Controllers.nextLevel\n62.1 state\n");
    const auto s = r.states();
    ASSERT_EQ(s.size(), 3u) << "level " << n << "\n" << r.text();
    const std::string level = std::to_string(n);
    EXPECT_DOUBLE_EQ(r.timeOf("In 60 seconds......"), 59.5) << "level " << n;
    EXPECT_EQ(s[0]["ad"], "interstitial") << "level " << n << ": the ad shows after the win";
    EXPECT_EQ(s[0]["popups"], nlohmann::json::array()) << "level " << n << ": behind the ad";

    const auto& done = s[1];
    EXPECT_EQ(done["running"], false) << "level " << n;
    EXPECT_EQ(done["score"], 60) << "level " << n;
    EXPECT_EQ(done["labels"]["currentScore_In_LevelComplete"], "60") << "level " << n;
    nlohmann::json settings = {{"Quillfen_Level_highestScore_" + level, 60}};
    if (n < 20) {
      EXPECT_EQ(done["popups"], nlohmann::json::array({"LevelCompletePopUp"})) << "level " << n;
      EXPECT_EQ(done["sounds"], nlohmann::json::array({"LevelCompleteSound"})) << "level " << n;
      EXPECT_EQ(done["labels"]["levelCompleteText"], "LEVEL " + level + " completed");
      EXPECT_EQ(done["labels"]["highestscoreoflevelcompletepopup"], "60") << "level " << n;
      // Unlocked_<n> is the flag of level n + 1.
      settings["Quillfen_Level_is_Unlocked_" + level] = 1;
    } else {
      EXPECT_EQ(done["popups"], nlohmann::json::array({"AllLevelCompletePopUp"}));
      EXPECT_EQ(done["sounds"], nlohmann::json::array({"AllLevelsCompleteSound"}));
      EXPECT_EQ(done["labels"]["highestscoreofallLevelCompletepopup"], "60");
    }
    EXPECT_EQ(done["settings"], settings) << "level " << n;

    if (n < 20) {
      const auto& next = s[2];
      EXPECT_EQ(next["scene"], "GamePlay") << "level " << n;
      EXPECT_EQ(next["labels"]["levelText"], "LEVEL " + std::to_string(n + 1)) << "level " << n;
      EXPECT_EQ(next["popups"], nlohmann::json::array()) << "level " << n;
      EXPECT_EQ(next["score"], 0) << "level " << n;
    }
  }
}

}  // namespace
