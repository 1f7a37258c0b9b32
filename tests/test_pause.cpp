// Pause, resume and the back key in the play scene.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/sim_run.h"

namespace {

using simtest::level;
using simtest::run;

const char* kHold = "0.5 press 0 -1.83\n0.5 drag 0 -1.83\n";

// Level 1 held unharmed from 0.5 s: the first point at 0.5, then one a second.
host::Options unharmed() {
  host::Options o = level(1);
  o.invulnerable = true;
  o.network = qf::Reachability::NotReachable;
  return o;
}

const char* kPause = "call GameController.openPausePanel";
const char* kResume = "call GameController.playOfPause";

std::vector<double> firstWaves(const simtest::Run& r) {
  std::vector<double> times;  // level 1's pass begins with template child 0
  for (const std::string& l : r.lines)
    if (l.rfind("# ", 0) == 0 && l.find(" clone 1/0 ") != std::string::npos)
      times.push_back(std::stod(l.substr(2)));
  return times;
}

TEST(Pause, ResumingWaitsForTheFingerAndCountsOnlyTimePlayed) {
  struct Case {
    std::string name;
    std::string script;  // after the hold from 0.5 s
    double completesAt;  // "In 60 seconds......": 59.5 plus the time not played
  };
  const std::vector<Case> cases = {
      // Paused 0.7 s into the 10th second for 20 s; the finger comes back 5 s after RESUME.
      {"one pause", std::string("10.2 ") + kPause + "\n30.2 " + kResume + "\n35.2 press 0 -1.83\n",
       59.5 + 25},
      // Ten pauses of 0.1 s, each resumed and held again at once: nothing gained, nothing lost.
      {"ten short pauses",
       [] {
         std::string s;
         for (int i = 0; i < 10; ++i) {
           const double t = 20 + i * 0.2;
           s += std::to_string(t) + " " + kPause + "\n" + std::to_string(t + 0.1) + " " + kResume +
                "\n" + std::to_string(t + 0.1) + " press 0 -1.83\n";
         }
         return s;
       }(),
       59.5 + 1.0},
      // A pause in the first second of the attempt carries the first second on too.
      {"a pause before the second point",
       std::string("0.8 ") + kPause + "\n5 " + kResume + "\n6 press 0 -1.83\n", 59.5 + 5.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = run(unharmed(), std::string(kHold) + c.script + "100 state\n");
    EXPECT_NEAR(r.timeOf("In 60 seconds......"), c.completesAt, 1e-9);
    EXPECT_EQ(r.count("In 60 seconds......"), 1u) << "one score timer";
    EXPECT_EQ(r.lastState()["popups"], nlohmann::json::array({"LevelCompletePopUp"}));
  }
}

TEST(Pause, AfterResumeTheHintAsksForTheFingerAndNothingCountsUntilThen) {
  const auto r =
      run(unharmed(), std::string(kHold) + "10.2 " + kPause + "\n10.3 state\n" + "12 " + kResume +
                          "\n12.1 state\n20 state\n" + "21 press 0 -1.83\n21.1 state\n22 state\n");
  const auto s = r.states();
  EXPECT_EQ(s[0]["popups"], nlohmann::json::array({"PausePanel"}));
  EXPECT_EQ(s[0]["running"], false);
  EXPECT_EQ(s[1]["running"], true);
  EXPECT_EQ(s[1]["character"]["active"], true);
  EXPECT_EQ(s[2]["score"], 10) << "no point while the attempt waits for the finger";
  EXPECT_EQ(s[3]["score"], 10);
  EXPECT_EQ(s[4]["score"], 11) << "0.3 s of the 11th second were left at the pause";
}

TEST(Pause, ThePassUnderWayGoesOnWithItsWaitAndNoDuplicateWaves) {
  // Paused during the first pass (hosted by the character) and during a later one (hosted
  // by the director); each resumed with a press 3 s after the pause.
  for (const double at : {0.55, 3.0, 20.0}) {
    SCOPED_TRACE(at);
    std::ostringstream script;
    script << kHold << at << " " << kPause << "\n"
           << at + 1 << " " << kResume << "\n"
           << at + 3 << " press 0 -1.83\n50 state\n";
    host::Options o = unharmed();
    o.trace = true;
    const auto r = run(o, script.str());
    const auto waves = firstWaves(r);
    ASSERT_GE(waves.size(), 3u);
    EXPECT_DOUBLE_EQ(waves[0], 0.5);
    // Passes of 12 s; the one the pause fell in lasts 3 s longer.
    for (size_t i = 1; i < waves.size(); ++i) {
      const double gap = waves[i] - waves[i - 1];
      const bool paused = waves[i - 1] <= at && at < waves[i];
      EXPECT_NEAR(gap, paused ? 15.0 : 12.0, 1e-9) << "pass " << i;
    }
  }
}

TEST(Pause, TheBandMusicComesBackOnResumeBegunOrNot) {
  for (const bool begun : {false, true}) {
    SCOPED_TRACE(begun);
    const std::string before = begun ? kHold : "";
    const auto r =
        run(level(6), before + "2 " + kPause + "\n2.1 state\n3 " + kResume + "\n3.1 state\n");
    const auto s = r.states();
    EXPECT_EQ(s[0]["sounds"], nlohmann::json::array()) << "pausing silences everything";
    EXPECT_EQ(s[1]["sounds"], nlohmann::json::array({"MusicBand2"}));
  }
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
                                   "2 release\n2.2 call GameController.openPausePanel\n2.3 state\n"
                                   "3 call GameController.openPausePanel\n3.1 state\n");
  for (const auto& s : r.states()) {
    EXPECT_EQ(s["running"], false);
    EXPECT_FALSE(s["popups"].dump().find("PausePanel") != std::string::npos) << s["popups"];
  }
  EXPECT_EQ(r.lastState()["popups"], nlohmann::json::array({"GameOverPopUp"}));
}

}  // namespace
