// The moments that matter, played from the simulator scripts in tests/scripts/: a paused
// attempt is the attempt unpaused, shifted by the time not played; a death is seen before
// its popup, whose buttons a finger already on its way cannot tap; the 60th point ends the
// attempt at 60 whatever the ads do; a rewarded video only after its prompt's WATCH; one
// press, one action; the character can always be taken; and every frame rate plays the
// same attempt.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/sim_run.h"

namespace {

using nlohmann::json;
using simtest::level;
using simtest::run;

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(QUILLFEN_SCRIPTS_DIR) + "/" + name);
  if (!in) throw std::runtime_error("no script " + name + " in tests/scripts");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string statesAt(const std::vector<double>& times) {
  std::ostringstream s;
  s.precision(10);
  for (double t : times) s << t << " state\n";
  return s.str();
}

// The game's own log lines (not the ad service's events), with their times.
struct Line {
  double time;
  std::string text;
};
std::vector<Line> gameLines(const simtest::Run& r) {
  std::vector<Line> out;
  for (const std::string& l : r.lines) {
    if (l.empty() || l[0] == '#' || l[0] == '{' || l.find(" event received") != std::string::npos)
      continue;
    const size_t space = l.find(' ');
    out.push_back({std::stod(l.substr(0, space)), l.substr(space + 1)});
  }
  return out;
}

// The first line after the start that names a part of a wave (a game over's clean-up).
Line firstContact(const simtest::Run& r, const std::string& part) {
  for (const Line& l : gameLines(r))
    if (l.text == part) return l;
  return {-1, ""};
}

// ------------------------------------------------------------------ a paused attempt

struct Pause {
  double from, to;  // the game time it took effect, and the time the hold came back
};

// The game time at which a paused run shows what the run without pauses showed at
// `played`.
double shifted(double played, const std::vector<Pause>& pauses) {
  double t = played;
  for (const Pause& p : pauses)
    if (t >= p.from - 1e-9) t += p.to - p.from;
  return t;
}

// What the state shows of the attempt itself: not the time, and not the leaves, which
// fall on during a pause.
json attemptOf(json state) {
  state.erase("time");
  state.erase("leaves");
  return state;
}

TEST(PausedAttempt, IsTheAttemptWithoutPausesShiftedByTheTimeNotPlayed) {
  struct Script {
    const char* file;
    std::vector<Pause> pauses;
  };
  const Script scripts[] = {
      {"pause-by-second-finger.txt", {{3.1, 8.0}}},
      {"pause-twice.txt", {{0.8, 2.5}, {4.0, 4.2}}},
  };
  std::vector<double> played;
  for (double t = 0.5; t <= 14; t += 0.25) played.push_back(t);
  for (const int n : {1, 5, 11, 13, 19}) {
    const auto base = run(level(n), fixture("held.txt") + statesAt(played));
    const auto baseStates = base.states();
    const auto baseLines = gameLines(base);
    ASSERT_GE(baseLines.size(), 2u) << "the waves reach the character held still";
    for (const Script& s : scripts) {
      SCOPED_TRACE("level " + std::to_string(n) + ", " + s.file);
      std::vector<double> at;
      for (double t : played) at.push_back(shifted(t, s.pauses));
      const auto paused = run(level(n), fixture(s.file) + statesAt(at));
      const auto states = paused.states();
      ASSERT_EQ(states.size(), baseStates.size());
      for (size_t i = 0; i < states.size(); ++i)
        ASSERT_EQ(attemptOf(states[i]), attemptOf(baseStates[i])) << "played " << played[i] << " s";
      // The same contacts and clean-ups, each later by the time not played.
      const auto lines = gameLines(paused);
      ASSERT_EQ(lines.size(), baseLines.size()) << paused.text();
      for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].text, baseLines[i].text);
        EXPECT_NEAR(lines[i].time, shifted(baseLines[i].time, s.pauses), 1e-6) << lines[i].text;
      }
    }
  }
}

TEST(PausedAttempt, APauseJustBeforeAContactStillEndsInThatContactAfterTheHold) {
  const auto base = run(level(1), fixture("held.txt") + "8 state\n");
  const Line contact = firstContact(base, "BubbleLeft");
  ASSERT_NEAR(contact.time, 6.867, 1e-9);
  const auto r = run(level(1), fixture("pause-before-contact.txt") + "10.7 state\n");
  const auto s = r.states();
  EXPECT_EQ(s[0]["running"], true) << "waiting for the hold, nothing reached the character";
  EXPECT_EQ(s[0]["popups"], json::array());
  const Line after = firstContact(r, "BubbleLeft");
  EXPECT_NEAR(after.time, contact.time + (10 - 6.85), 1e-6);
  EXPECT_EQ(s[1]["score"], base.lastState()["score"]);
  EXPECT_EQ(s[1]["popups"], json::array({"GameOverPopUp"}));
}

TEST(PausedAttempt, ResumeEndsNothingUntilThePlayerHoldsTheCharacterAgain) {
  // Level 1's first wave would meet the character in the RESUME frame; level 5's while the
  // attempt waits for the hold.
  for (const int n : {1, 5}) {
    SCOPED_TRACE(n);
    const auto r = run(level(n), fixture("resume-frame.txt"));
    for (const json& s : r.states()) {
      EXPECT_EQ(s["running"], true) << s["time"];
      EXPECT_EQ(s["popups"], json::array()) << s["time"];
      EXPECT_EQ(s["score"], 6) << "no point while it waits";
    }
  }
}

// ------------------------------------------------------------------ a death is seen

TEST(DeathIsSeen, APopupsButtonsTakeNoFingerThatWasOnItsWayOrCameTooSoon) {
  const auto r = run(level(1), fixture("finger-back-on-home.txt"));
  const auto s = r.states();
  ASSERT_EQ(s.size(), 3u) << r.text();
  EXPECT_EQ(s[0]["popups"], json::array()) << "the still field first";
  EXPECT_EQ(s[0]["running"], false);
  EXPECT_EQ(s[1]["scene"], "GamePlay") << "neither finger tapped HOME";
  EXPECT_EQ(s[1]["popups"], json::array({"GameOverPopUp"}));
  EXPECT_EQ(s[2]["scene"], "MainScene") << "a tap once the buttons take presses";
}

// ------------------------------------------------------------------ a win ends the attempt

TEST(WinEndsTheAttempt, TheBestIsSixtyWhateverTheAdsDo) {
  struct Case {
    std::string name;
    bool fill;
    qf::Reachability network;
    std::string after;  // what the player does once the win moment is over
    bool completed;     // the level-complete popup by 70 s
  };
  const std::vector<Case> cases = {
      {"the interstitial closed", true, qf::Reachability::LocalArea, "62 ad close\n", true},
      {"the interstitial watched to its end", true, qf::Reachability::LocalArea, "62 ad watch\n",
       true},
      {"the interstitial left showing", true, qf::Reachability::LocalArea, "", false},
      {"no interstitial to show", false, qf::Reachability::LocalArea, "", true},
      {"no network", true, qf::Reachability::NotReachable, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::Options o = level(1);
    o.adsFill = c.fill;
    o.network = c.network;
    const auto r =
        run(o, fixture("win-then-wander.txt") + c.after + "60 state\n61 state\n70 state\n");
    const auto s = r.states();
    ASSERT_EQ(s.size(), 3u);
    const json& moment = s[0];
    EXPECT_EQ(moment["running"], false) << "the 60th point ends the attempt";
    EXPECT_EQ(moment["score"], 60);
    EXPECT_EQ(moment["popups"], json::array());
    EXPECT_EQ(moment["ad"], nullptr) << "the win moment before any ad";
    EXPECT_EQ(moment["obstacles"], 0) << "the field cleared";
    EXPECT_EQ(moment["settings"]["Quillfen_Level_highestScore_1"], 60);
    EXPECT_EQ(moment["settings"]["Quillfen_Level_is_Unlocked_1"], 1);
    EXPECT_DOUBLE_EQ(r.timeOf("Show interstitial call..."), 60.5);
    EXPECT_EQ(s[1]["ad"], c.fill && c.network != qf::Reachability::NotReachable
                              ? json("interstitial")
                              : json(nullptr));
    const json& end = s[2];
    EXPECT_EQ(end["score"], 60) << "nothing counts on behind the ad";
    EXPECT_EQ(end["settings"]["Quillfen_Level_highestScore_1"], 60);
    EXPECT_EQ(end["popups"], c.completed ? json::array({"LevelCompletePopUp"}) : json::array());
    if (c.completed) {
      EXPECT_EQ(end["labels"]["currentScore_In_LevelComplete"], "60");
    }
    EXPECT_EQ(r.count("In 60 seconds......"), 1u);
  }
}

// ------------------------------------------------------------------ a video when chosen

TEST(RewardedVideo, OnlyTheWatchOfItsPromptShowsIt) {
  const auto r = run({}, fixture("prompt-before-video.txt"));
  const auto s = r.states();
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[0]["popups"], json::array({"VideoPrompt"}));
  EXPECT_EQ(s[0]["promptText"], "Watch a video to unlock level 5?");
  EXPECT_EQ(s[0]["ad"], nullptr);
  EXPECT_EQ(s[1]["popups"], json::array()) << "NOT NOW";
  EXPECT_EQ(s[1]["ad"], nullptr);
  EXPECT_EQ(s[2]["popups"], json::array()) << "the back key";
  EXPECT_EQ(s[2]["panels"], json::array({"Lockscreen"})) << "it closes the prompt only";
  EXPECT_EQ(s[2]["ad"], nullptr);
  EXPECT_EQ(s[3]["ad"], "rewarded") << "WATCH";
  EXPECT_EQ(r.count("Show video ad call..."), 1u);
  EXPECT_DOUBLE_EQ(r.timeOf("Show video ad call..."), 6.6);
  EXPECT_EQ(s[4]["settings"]["Quillfen_Level_is_Unlocked_4"], 1);
  EXPECT_EQ(s[4]["popupText"], "Level is Unlocked Successfully...");
}

// ------------------------------------------------------------------ one press, one action

TEST(OnePress, OnceAPressOpensAPopupOrAnAdTheRestOfTheFrameGoesNowhere) {
  {  // Two locked tiles: the first one's prompt, and nothing for the second.
    const auto r = run({}, fixture("two-tiles-one-frame.txt"));
    const auto s = r.states();
    EXPECT_EQ(s[0]["popups"], json::array({"VideoPrompt"}));
    EXPECT_EQ(s[0]["promptText"], "Watch a video to unlock level 5?");
    EXPECT_EQ(r.count("Show video ad call..."), 0u);
    EXPECT_DOUBLE_EQ(r.warningTimeOf("ad watch: no ad is showing"), 5.0);
    EXPECT_EQ(s[1]["settings"], json({{"Quillfen_Level_is_Unlocked_0", 1}}));
  }
  {  // WATCH and a tile: the video, no prompt over it, and its reward for the level chosen.
    const auto r = run({}, fixture("watch-and-tile-one-frame.txt"));
    const auto s = r.states();
    EXPECT_EQ(s[0]["ad"], "rewarded");
    EXPECT_EQ(s[0]["popups"], json::array());
    EXPECT_EQ(r.count("Show video ad call..."), 1u);
    EXPECT_EQ(s[1]["settings"]["Quillfen_Level_is_Unlocked_4"], 1);
    EXPECT_FALSE(s[1]["settings"].contains("Quillfen_Level_is_Unlocked_3"));
  }
}

// ------------------------------------------------------------------ the character

TEST(Character, CanAlwaysBeTaken) {
  {  // Under the pause button, after RESUME: the press takes the character.
    host::Options o = level(1);
    o.invulnerable = true;
    const auto r = run(o, fixture("grab-under-pause-button.txt"));
    const auto s = r.states();
    EXPECT_EQ(s[0]["popups"], json::array({"PausePanel"}));
    EXPECT_EQ(s[1]["popups"], json::array()) << "the pause panel did not open again";
    EXPECT_EQ(s[1]["running"], true);
    EXPECT_GT(s[2]["score"].get<int>(), s[1]["score"].get<int>()) << "held: the attempt goes on";
  }
  {  // Pressed again without a release: the release ends the attempt, nobody holds it.
    const auto r = run(level(1), fixture("pressed-again.txt"));
    EXPECT_EQ(r.lastState()["running"], false);
    EXPECT_EQ(r.lastState()["score"], 3);
    EXPECT_EQ(r.lastState()["settings"]["Quillfen_Level_highestScore_1"], 3);
  }
}

// ------------------------------------------------------------------ every frame rate

TEST(FrameRates, OneScriptGivesOneAttemptAt30To240Fps) {
  for (const int n : {4, 13, 16}) {
    SCOPED_TRACE("level " + std::to_string(n));
    std::vector<simtest::Run> runs;
    for (const int fps : {30, 60, 72, 144, 240}) {
      host::Options o = level(n);
      o.fps = fps;
      runs.push_back(run(o, fixture("held.txt") + "2 state\n4 state\n14 state\n"));
    }
    const std::vector<Line> first = gameLines(runs.back());
    ASSERT_GE(first.size(), 2u);
    const Line hit = first[1];  // after the menu's "Bannerview == null "
    for (size_t i = 0; i < runs.size(); ++i) {
      const Line here = gameLines(runs[i])[1];
      EXPECT_EQ(here.text, hit.text) << i;
      EXPECT_NEAR(here.time, hit.time, 1.0 / 30) << "the same contact, within a frame";
      const auto s = runs[i].states(), want = runs.back().states();
      EXPECT_EQ(s[2]["score"], want[2]["score"]);
      for (size_t k = 0; k < 2; ++k) {
        ASSERT_EQ(s[k]["clones"].size(), want[k]["clones"].size());
        for (size_t c = 0; c < s[k]["clones"].size(); ++c)
          for (size_t axis = 0; axis < 2; ++axis)
            EXPECT_NEAR(s[k]["clones"][c]["position"][axis].get<double>(),
                        want[k]["clones"][c]["position"][axis].get<double>(), 1e-3);
      }
    }
  }
}

}  // namespace
