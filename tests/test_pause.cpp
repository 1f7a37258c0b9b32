// Pause, resume and the back key in the play scene.
#include <gtest/gtest.h>

#include "tests/sim_run.h"

namespace {

using simtest::level;
using simtest::run;

const char* kHold = "0.5 press 0 -1.83\n0.5 drag 0 -1.83\n";

TEST(Pause, ResumingCarriesTheAttemptOnWithTheScoreWhereItStood) {
  host::Options o = level(1);
  o.invulnerable = true;
  o.network = qf::Reachability::NotReachable;
  // Paused at 10.2 (score 10, 0.7 s into its second) for 20 s, twice.
  const auto r = run(o, std::string(kHold) +
                            "10.2 call GameController.openPausePanel\n10.3 state\n29 state\n"
                            "30.2 call GameController.playOfPause\n30.4 state\n30.5 state\n"
                            "31 call GameController.openPausePanel\n"
                            "32 call GameController.playOfPause\n100 state\n");
  const auto s = r.states();
  EXPECT_EQ(s[0]["popups"], nlohmann::json::array({"PausePanel"}));
  EXPECT_EQ(s[0]["running"], false);
  EXPECT_EQ(s[0]["character"]["active"], false);
  EXPECT_EQ(s[1]["score"], 10) << "no point while paused";
  EXPECT_EQ(s[2]["score"], 10);
  EXPECT_EQ(s[3]["score"], 11) << "the interrupted second goes on where it stopped";
  EXPECT_EQ(s[3]["character"]["active"], true);
  // 10 points before the first pause, 59 - 10 after: the level ends 21 s (the pauses) late.
  EXPECT_DOUBLE_EQ(r.timeOf("In 60 seconds......"), 59.5 + 20 + 1);
  EXPECT_EQ(r.count("In 60 seconds......"), 1u) << "one score timer";
  EXPECT_EQ(s[4]["popups"], nlohmann::json::array({"LevelCompletePopUp"}));
}

TEST(Pause, AfterResumingTheWavesKeepComingWithOneRunnerAtATime) {
  host::Options o = level(1);
  o.invulnerable = true;
  o.trace = true;
  // Paused during the first pass (hosted by the character, which the pause ends) and again
  // during a later pass (hosted by the director, which plays on).
  const auto r = run(o, std::string(kHold) +
                            "3 call GameController.openPausePanel\n4 call GameController.playOfPause\n"
                            "20 call GameController.openPausePanel\n"
                            "21 call GameController.playOfPause\n50 state\n");
  std::vector<double> firstWaves;  // level 1's pass begins with template child 0
  for (const std::string& l : r.lines)
    if (l.rfind("# ", 0) == 0 && l.find(" clone 1/0 ") != std::string::npos)
      firstWaves.push_back(std::stod(l.substr(2)));
  ASSERT_GE(firstWaves.size(), 3u);
  EXPECT_DOUBLE_EQ(firstWaves[0], 0.5);
  EXPECT_DOUBLE_EQ(firstWaves[1], 4.0) << "a new pass begins on resuming";
  for (size_t i = 2; i < firstWaves.size(); ++i)
    EXPECT_DOUBLE_EQ(firstWaves[i] - firstWaves[i - 1], 12.0) << "one runner, passes of 12 s";
  EXPECT_EQ(r.lastState()["running"], true);
}

TEST(Pause, BackKeyRestartsFromThePanelsAndGoesHomeOtherwise) {
  {  // Pause panel open: "pause", restart at score 0.
    const auto r = run(level(4), std::string(kHold) +
                                     "3.2 call GameController.openPausePanel\n4 back\n4.1 state\n");
    EXPECT_DOUBLE_EQ(r.timeOf("pause"), 4.0);
    const auto s = r.lastState();
    EXPECT_EQ(s["scene"], "GamePlay");
    EXPECT_EQ(s["score"], 0);
    EXPECT_EQ(s["running"], true);
    EXPECT_EQ(s["popups"], nlohmann::json::array());
  }
  {  // Game-over panel open: restart without a line.
    const auto r = run(level(4), std::string(kHold) + "3.2 release\n4 back\n4.1 state\n");
    EXPECT_LT(r.timeOf("pause"), 0);
    EXPECT_LT(r.timeOf("else"), 0);
    EXPECT_EQ(r.lastState()["popups"], nlohmann::json::array());
    EXPECT_EQ(r.lastState()["character"]["active"], true);
  }
  {  // During play: "else", home to the menu, no best score.
    const auto r = run(level(4), std::string(kHold) + "3.2 back\n3.3 state\n");
    EXPECT_DOUBLE_EQ(r.timeOf("else"), 3.2);
    const auto s = r.lastState();
    EXPECT_EQ(s["scene"], "MainScene");
    EXPECT_FALSE(s["settings"].contains("Quillfen_Level_highestScore_4"));
  }
}

TEST(Pause, AnAttemptThatHasEndedCannotBePaused) {
  const auto r = run(level(2), std::string(kHold) +
                                   "2 release\n3 call GameController.openPausePanel\n3.1 state\n");
  const auto s = r.lastState();
  EXPECT_EQ(s["popups"], nlohmann::json::array({"GameOverPopUp"}));
  EXPECT_EQ(s["character"]["active"], false);
}

}  // namespace
