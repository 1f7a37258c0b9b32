// The game speed: at 90, 80 or 70 % an attempt is the full-speed attempt stretched in time,
// wave for wave and clone for clone, with the fixed step and in real time alike; a level
// won slower unlocks the next one and keeps its best apart, and the level select marks it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/frontend/level_bests.h"
#include "game/state/settings_keys.h"
#include "platform/clock.h"
#include "platform/settings_store.h"
#include "platform/ui.h"
#include "tests/game_session.h"
#include "tests/sim_run.h"

namespace {

// "<t> <line>" or "# <t> <line>", split.
struct Stamped {
  bool trace;
  double time;
  std::string text;
};

std::vector<Stamped> stamped(const simtest::Run& r, const std::string& upTo) {
  std::vector<Stamped> out;
  for (const std::string& l : r.lines) {
    const bool trace = l.rfind("# ", 0) == 0;
    const size_t from = trace ? 2 : 0, space = l.find(' ', from);
    // A stamp is digits, a point and three digits.
    if (space == std::string::npos || space < from + 5 || l[space - 4] != '.') continue;
    const std::string stamp = l.substr(from, space - from);
    if (stamp.find_first_not_of("0123456789.") != std::string::npos) continue;
    out.push_back({trace, std::stod(stamp), l.substr(space + 1)});
    if (out.back().text == upTo) break;
  }
  return out;
}

std::string exactly(double t) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", t);
  return buf;
}

// Level 4 held still without harm from 0.5 s (of the player's time at full speed): at a
// slower speed the same script, its times stretched, gives the same lines in the same
// order, every one of them later by the same factor, up to the goal's point.
TEST(GameSpeed, ASlowerAttemptIsTheFullSpeedOneStretchedLineForLine) {
  auto play = [](int speed) {
    host::Options o = simtest::level(4);
    o.invulnerable = true;
    o.trace = true;
    o.network = qf::Reachability::NotReachable;
    o.gameSpeed = speed;
    const double stretch = 100.0 / speed;
    const std::string at = exactly(0.5 * stretch);
    o.until = 60 * stretch;
    return simtest::run(o, at + " press 0 -1.83\n" + at + " drag 0 -1.83\n");
  };
  const std::vector<Stamped> full = stamped(play(100), "In 60 seconds......");
  ASSERT_GT(full.size(), 50u);
  ASSERT_EQ(full.back().time, 59.5);
  for (int speed : {90, 80, 70}) {
    const std::vector<Stamped> slow = stamped(play(speed), "In 60 seconds......");
    ASSERT_EQ(slow.size(), full.size()) << speed << " %";
    for (size_t i = 0; i < full.size(); ++i) {
      EXPECT_EQ(slow[i].text, full[i].text) << speed << " %, line " << i;
      EXPECT_EQ(slow[i].trace, full[i].trace) << speed << " %, line " << i;
      // The stamps are rounded to the millisecond.
      EXPECT_NEAR(slow[i].time, full[i].time * 100 / speed, 0.0011)
          << speed << " %, line " << i << ": " << full[i].text;
    }
  }
}

// In real time a frame gives the game its share of the player's time: frames of 10 ms at
// 70 % give the game what frames of 7 ms give it at full speed, so level 2's waves come
// clone for clone, at the same game times, each 1/0.7 times later for the player.
TEST(GameSpeed, InRealTimeTheWavesComeCloneForCloneLater) {
  struct Clone {
    std::string line;
    double played, game;
  };
  auto clones = [](int speed, int64_t frameMicros) {
    host::Options o = simtest::level(2);
    o.invulnerable = true;
    o.gameSpeed = speed;
    testgame::GameSession g(o, nullptr, qf::kMicrosPerSecond);
    std::vector<Clone> out;
    g.session().setTrace([&](const std::string& line) {
      if (line.rfind("clone ", 0) == 0)
        out.push_back({line, g.session().playSeconds(), g.world().time()});
    });
    g.frames(70, frameMicros);
    g.post("press 0 -1.83");
    g.post("drag 0 -1.83");
    while (g.world().time() < 50) g.frames(1, frameMicros);
    return out;
  };
  const std::vector<Clone> full = clones(100, 7'000), slow = clones(70, 10'000);
  ASSERT_GT(full.size(), 10u);
  ASSERT_EQ(slow.size(), full.size());
  for (size_t i = 0; i < full.size(); ++i) {
    EXPECT_EQ(slow[i].line, full[i].line) << i;
    EXPECT_DOUBLE_EQ(slow[i].game, full[i].game) << full[i].line;
    EXPECT_NEAR(slow[i].played * 0.7, full[i].played, 1e-9) << full[i].line;
  }
}

std::string tileBest(testgame::GameSession& g, int level) {
  const std::string tile = "Canvas/Lockscreen/Levels/Level" + std::to_string(level);
  return g.object(tile + "/Marker/Open/Best").getComponent<qf::Label>()->text;
}
bool tileMarked(testgame::GameSession& g, int level) {
  return g.object("Canvas/Lockscreen/Levels/Level" + std::to_string(level) + "/Marker/Open/Slower")
      .activeSelf();
}

// Level 1 won at 70 %: level 2 opens and the best goes under its own key; a later game
// over at full speed keeps a best of its own; the level select shows the better one, with
// the mark while it is the slower game's. A full-speed win takes the mark away.
TEST(GameSpeed, ALevelWonSlowerUnlocksTheNextAndKeepsItsBestApart) {
  qf::MemorySettings settings;
  auto attempt = [&](int speed, const std::string& script, double until) {
    host::Options o = simtest::level(1);
    o.gameSpeed = speed;
    o.invulnerable = script.find("release") == std::string::npos;
    o.network = qf::Reachability::NotReachable;
    testgame::GameSession g(o, &settings);
    std::vector<host::ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(host::parseScriptText(script, events, error)) << error;
    g.session().setScript(events, 60);
    while (g.session().playSeconds() < until) g.frames(1);
  };
  attempt(70, "0.5 press 0 -1.83\n0.5 drag 0 -1.83\n", 86);
  EXPECT_EQ(settings.getInt(keys::unlocked(1), 0), 1) << "level 2 is open";
  EXPECT_EQ(settings.getInt(keys::slowerHighestScore(1), -1), 60);
  EXPECT_EQ(settings.getInt(keys::highestScore(1), -1), -1) << "no full-speed best yet";

  attempt(100, "0.5 press 0 -1.83\n0.5 drag 0 -1.83\n3.6 release\n", 4);
  EXPECT_EQ(settings.getInt(keys::highestScore(1), -1), 4);
  EXPECT_EQ(settings.getInt(keys::slowerHighestScore(1), -1), 60) << "the slower best stands";
  // A slower game over below the slower best leaves it.
  attempt(80, "0.5 press 0 -1.83\n0.5 drag 0 -1.83\n2 release\n", 3);
  EXPECT_EQ(settings.getInt(keys::slowerHighestScore(1), -1), 60);

  {
    testgame::GameSession menu({}, &settings);
    menu.until("MainScene");
    EXPECT_EQ(tileBest(menu, 1), "BEST 60");
    EXPECT_TRUE(tileMarked(menu, 1)) << "the best shown is the slower game's";
    EXPECT_EQ(menu.object("Canvas/Lockscreen/Levels/Level1/Marker/Open/Best")
                  .getComponent<qf::Label>()
                  ->color.g,
              menu.world().findComponents<LevelBests>().at(0)->completedColor.g)
        << "a completed level's colour";
    EXPECT_FALSE(tileMarked(menu, 2));
  }
  attempt(100, "0.5 press 0 -1.83\n0.5 drag 0 -1.83\n", 61);
  EXPECT_EQ(settings.getInt(keys::highestScore(1), -1), 60);
  testgame::GameSession menu({}, &settings);
  menu.until("MainScene");
  EXPECT_EQ(tileBest(menu, 1), "BEST 60");
  EXPECT_FALSE(tileMarked(menu, 1)) << "won at full speed too";
}

// The speed holds for the attempt: the menus, the popups after it and the ads run at full
// speed; a pause keeps the attempt's.
TEST(GameSpeed, OnlyALiveAttemptRunsSlower) {
  host::Options o = simtest::level(1);
  o.gameSpeed = 70;
  testgame::GameSession g(o);
  auto scale = [&] { return g.session().playFramesAfter(1) - g.session().playFramesAfter(0); };
  EXPECT_NEAR(scale(), 1 / 0.7, 1e-12) << "waiting for the first touch";
  g.input("press 0 -1.83");
  g.input("drag 0 -1.83");
  g.frames(60);
  EXPECT_NEAR(scale(), 1 / 0.7, 1e-12) << "under way";
  g.input("key down p");
  g.frames(2);
  EXPECT_NEAR(scale(), 1 / 0.7, 1e-12) << "paused";
  g.input("click Resume");
  g.input("press 0 -1.83");
  g.input("drag 0 -1.83");
  g.input("release");
  g.frames(1);
  EXPECT_DOUBLE_EQ(scale(), 1) << "after the game over";
  g.frames(90);  // the popup comes in and takes presses
  g.input("click GameOverHome");
  g.until("MainScene");
  EXPECT_DOUBLE_EQ(scale(), 1) << "the menu";
}

}  // namespace
