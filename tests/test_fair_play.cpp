// Fair to the player: a second finger can pause without ending the attempt, popups take
// every tap, the character is easy to take hold of, and the state line shows what a
// tester checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sim_run.h"

namespace {

using simtest::level;
using simtest::run;

// Finger 0 presses the character's centre at half a second and drags to the same spot, so it takes
// hold without moving. Tests append later lines to it. Each line is a time, an event and its
// arguments, and a press or release may end with the finger's number, as in "5.1 release 1".
const char* kHold = "0.5 press 0 -1.83\n0.5 drag 0 -1.83\n";
// The pause button's centre, in world units (canvas 415, 95).
const char* kPauseButton = "2.3644 3.8125";

// Each case starts with finger 0 holding the character and adds its own script, and only the last
// state of the run is checked. The third and fourth cases differ in the pause alone: a release by
// finger 0 ends a running attempt, but after pause and Resume the same release ends nothing.
TEST(TwoFingers, ASecondFingerPausesAndNothingButTheHoldingFingerEndsTheAttempt) {
  struct Case {
    std::string name;
    std::string script;  // after the hold by finger 0 from 0.5 s
    std::vector<std::string> popups;
    bool running;
  };
  const std::string pause = std::string("5 press ") + kPauseButton + " 1\n5.1 release 1\n";
  const std::vector<Case> cases = {
      {"a second finger taps pause", pause, {"PausePanel"}, false},
      {"a second finger on the character and off again",
       "5 press 0 -1.83 1\n5.1 release 1\n",
       {},
       true},
      {"the holding finger lets go",
       "5 press 0 -1.83 1\n5.1 release 0\n",
       {"GameOverPopUp"},
       false},
      {"after the pause the old finger's release ends nothing",
       pause + "6 click Resume\n7 release 0\n",
       {},
       true},
      {"resumed and held again, the level completes",
       pause + "6 click Resume\n7 press 0 -1.83 2\n70 state\n",
       {"LevelCompletePopUp"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::Options o = level(1);
    // No hit can end the attempt, so a game over here can come only from a finger.
    o.invulnerable = true;
    o.network = qf::Reachability::NotReachable;
    const auto r = run(o, std::string(kHold) + c.script + "9 state\n");
    const auto s = r.states();
    // An empty list becomes an empty JSON array, so the cases without popups also check that none
    // is open.
    EXPECT_EQ(s.back()["popups"], nlohmann::json(c.popups));
    EXPECT_EQ(s.back()["running"], c.running);
  }
}

// The states are taken at 4.6 s with the popup open, at 6.5 s after both taps, and at 8.5 s after
// the popup is closed and the first tap is repeated. The repeat shows that the tap does land on
// level 1, so it was the popup that held it back.
TEST(Popups, TakeEveryTapSoNothingUnderOrBesideThemIsPressed) {
  // A locked level with no video to offer: the message popup opens over the level grid.
  host::Options o;
  // With no video to show, WATCH leads to the message popup instead of an ad.
  o.adsFill = false;
  const std::string open =
      "3.5 click PlayButton\n4 click Level5\n4.5 click PromptWatch\n4.6 state\n";
  // Taps on level 1 (beside the popup, unlocked) and on level 9 (under the popup's body).
  const auto r = run(o, open +
                            "5 press -1.8667 2.375\n5.1 release\n6 press -1.8667 -0.125\n"
                            "6.1 release\n6.5 state\n7 click PopupClose\n"
                            "8 press -1.8667 2.375\n8.1 release\n8.5 state\n");
  const auto s = r.states();
  EXPECT_EQ(s[0]["popups"], nlohmann::json::array({"PopUp"}));
  EXPECT_EQ(s[1]["scene"], "MainScene") << "nothing under or beside the popup was pressed";
  EXPECT_EQ(s[1]["popups"], nlohmann::json::array({"PopUp"}));
  // The one line comes from WATCH at 4.5 s, so the two taps added none.
  EXPECT_EQ(r.count("Show video ad call..."), 1u) << "level 9 was not offered";
  EXPECT_EQ(s[2]["scene"], "GamePlay") << "with the popup closed, the same tap starts level 1";
}

// The score tells whether the press took hold: held from 0.5 s to 2.6 s it is 3, not held it stays
// 0.
TEST(Grab, APressNearTheCharacterTakesHoldOfIt) {
  struct Case {
    float dx, dy;  // from the character's centre, world units
    bool grabbed;
  };
  // The cases fit a round reach between 0.44 and 0.47 units. The last one is off by only 0.35 each
  // way, but its distance is about 0.495, so it misses where a square reach of 0.44 would have
  // caught it.
  const Case cases[] = {{0, 0, true},      {0.28f, 0, true},  {0.40f, 0, true},
                        {0, -0.44f, true}, {0.47f, 0, false}, {0.35f, 0.35f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + " " + std::to_string(c.dy));
    const std::string at = std::to_string(c.dx) + " " + std::to_string(-1.83f + c.dy);
    const auto r = run(level(1), "0.5 press " + at + "\n0.5 drag " + at + "\n2.6 state\n");
    EXPECT_EQ(r.lastState()["score"], c.grabbed ? 3 : 0);
  }
}

TEST(State, ShowsTheMenusPanelsMarkersSwitchAndWhatIsPlaying) {
  // The run starts at the splash and the menu comes at 3 s, so the first state at 3.5 s shows the
  // untouched menu.
  const auto r = run({},
                     "3.5 state\n4 click SoundButton\n4.5 state\n5 click PlayButton\n"
                     "5.05 state\n6 state\n");
  const auto s = r.states();
  EXPECT_EQ(s[0]["panels"], nlohmann::json::array({"PlayScreen"}));
  EXPECT_EQ(s[0]["markers"].size(), 20u);
  EXPECT_EQ(s[0]["markers"][0], "open");
  EXPECT_EQ(s[0]["markers"][1], "locked");
  EXPECT_EQ(s[0]["soundSwitch"], "sound_on");
  EXPECT_EQ(s[0]["sounds"], nlohmann::json::array({"MenuMusic"}));
  EXPECT_EQ(s[1]["soundSwitch"], "sound_off");
  // The switch stops the menu music, and its own click is silent because the sound is already off.
  EXPECT_EQ(s[1]["sounds"], nlohmann::json::array());
  EXPECT_EQ(s[2]["panels"], nlohmann::json::array({"Lockscreen"}));
  EXPECT_EQ(s[3]["sounds"], nlohmann::json::array()) << "the click sound is over";
}

TEST(AdTap, LeavesTheApplicationFromTheBannerTheInterstitialOrTheVideo) {
  struct Case {
    std::string name;
    std::string script;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"the banner",
       "3.5 click PlayButton\n5 ad tap\n",
       {"HandleAdOpened event received", "HandleAdLeavingApplication event received",
        "HandleAdClosed event received"}},
      {"the rewarded video",
       "3.5 click PlayButton\n4 click Level5\n4.5 click PromptWatch\n5 ad tap\n",
       {"HandleRewardBasedVideoLeftApplication event received"}},
  };
  // Each expected line must appear exactly once, so an event reported twice fails as well as a
  // missing one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = run({}, c.script + "6 state\n");
    for (const std::string& l : c.lines) EXPECT_EQ(r.count(l), 1u) << l;
  }
  // The interstitial at 60 points: tapped, it leaves the application and still shows.
  host::Options o = level(1);
  // The attempt has to last to 60 points, which a hit would prevent. Held from 0.5 s it gets there
  // before the tap at 61 s.
  o.invulnerable = true;
  const auto r = run(o, std::string(kHold) + "61 ad tap\n61.5 state\n");
  EXPECT_EQ(r.count("HandleAdLeavingApplication event received"), 1u);
  EXPECT_EQ(r.lastState()["ad"], "interstitial");
}

}  // namespace
