// The level tables checked against facts about each level written down a second time,
// independently: the runner-state numbering, when each step begins within a pass, where each
// wave is placed, how many tweens each step starts, and which parts of each wave get
// animated. A typo in a table shows up as a mismatch with one of these.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "game/choreography/level_script.h"
#include "tests/level_scripts_data.h"

namespace {

using choreography::Animation;
using choreography::LevelScript;
using choreography::Step;
using choreography::Target;
using qf::LoopMode;
using qf::TweenKind;
using testdata::levelScripts;
using Source = Target::Source;

const LevelScript& level(int n) { return levelScripts().at(n - 1); }

const Step& stepAt(int levelNumber, int state) {
  for (const Step& s : level(levelNumber).steps) {
    if (s.state == state) return s;
  }
  ADD_FAILURE() << "level " << levelNumber << " has no runner state " << state;
  static const Step none;
  return none;
}

// ---------------------------------------------------------------------------------------
// Runner states: the entry state 0, then each level's own block, then its restart state.

struct RunnerStates {
  int level;
  std::vector<int> states;  // in order of play
  int restart;
  bool emptiesObject1;
  bool emptiesObject2;
};

const std::vector<RunnerStates> kRunnerStates = {
    {1, {0, 1, 2, 3, 4}, 5, true, true},   {2, {0, 6, 7}, 8, false, false},
    {3, {0, 9, 10, 11}, 12, false, false}, {4, {0, 13, 14}, 15, false, false},
    {5, {0, 16, 17}, 18, false, false},    {6, {0, 19, 20}, 21, false, false},
    {7, {0, 22, 23}, 24, false, false},    {8, {0, 25, 26}, 27, false, false},
    {9, {0, 28, 29}, 30, false, false},    {10, {0, 31, 32}, 33, false, false},
    {11, {0, 34, 35}, 36, false, true},    {12, {0, 37, 38}, 39, false, false},
    {13, {0, 40, 41}, 42, false, false},   {14, {0, 43, 44}, 45, false, false},
    {15, {0, 46, 47}, 48, false, false},   {16, {0, 49, 50}, 51, false, false},
    {17, {0, 52, 53}, 54, false, false},   {18, {0, 55, 56}, 57, false, false},
    {19, {0, 58, 59}, 60, false, false},   {20, {0, 61, 62}, 63, false, false},
};

TEST(LevelScriptsData, TwentyLevelsInOrder) {
  ASSERT_EQ(levelScripts().size(), 20u);
  for (int n = 1; n <= 20; ++n) EXPECT_EQ(level(n).level, n);
}

TEST(LevelScriptsData, RunnerStatesAndRestartOfEveryLevel) {
  ASSERT_EQ(levelScripts().size(), kRunnerStates.size());
  for (const RunnerStates& row : kRunnerStates) {
    SCOPED_TRACE("level " + std::to_string(row.level));
    const LevelScript& script = level(row.level);
    std::vector<int> states;
    for (const Step& s : script.steps) states.push_back(s.state);
    EXPECT_EQ(states, row.states);
    EXPECT_EQ(script.restartState, row.restart);
    EXPECT_EQ(script.restartClearsObject1, row.emptiesObject1);
    EXPECT_EQ(script.restartClearsObject2, row.emptiesObject2);

    // Each step hands over to the next one, the last to the restart.
    for (size_t i = 0; i < script.steps.size(); ++i) {
      int expectedNext = i + 1 < row.states.size() ? row.states[i + 1] : row.restart;
      EXPECT_EQ(script.steps[i].next, expectedNext) << "step at runner state " << row.states[i];
    }
  }
}

TEST(LevelScriptsData, EveryRunnerStateFrom1To63BelongsToExactlyOneLevel) {
  std::map<int, int> owners;  // runner state -> how many levels use it
  for (const LevelScript& script : levelScripts()) {
    for (const Step& s : script.steps) {
      if (s.state != 0) ++owners[s.state];
    }
    ++owners[script.restartState];
  }
  for (int state = 1; state <= 63; ++state) EXPECT_EQ(owners[state], 1) << "state " << state;
  EXPECT_EQ(owners.size(), 63u);
}

// ---------------------------------------------------------------------------------------
// Timing and placement of each pass, worked out by hand from the levels' sheets.

struct PlacedWave {
  int templateChild;
  float x;
  float y;
};

struct PassTiming {
  int level;
  std::vector<double> stepStarts;              // seconds from the entry step, one per step
  double passLength;                           // seconds; the next pass begins then
  std::vector<std::vector<PlacedWave>> waves;  // per step, in placing order
  std::vector<size_t> animationCounts;         // per step
};

const std::vector<PassTiming> kPasses = {
    {1,
     {0, 0.5, 2.2, 3.0, 8.0},
     12,
     {{{0, 0, 5.7f}}, {}, {{1, 0, 5.7f}}, {}, {{2, 0, 5.7f}}},
     {0, 3, 4, 4, 1}},
    {2, {0, 5.5, 9.5}, 14.5, {{{0, 0, 5.9f}}, {{1, 0, 5.9f}}, {{2, 0, 5.9f}}}, {12, 5, 4}},
    {3, {0, 1, 4, 9}, 13, {{}, {{0, 0, 5.5f}}, {{1, 0, 5.5f}}, {{2, 0, 6.5f}}}, {0, 3, 4, 5}},
    {4, {0, 3, 9.5}, 19.5, {{{0, 0, 6.1f}}, {{1, 0, 6.5f}}, {{2, 0, 6.5f}}}, {8, 3, 1}},
    {5, {0, 3.5, 8.5}, 13.5, {{{0, 0, 6.8f}}, {{1, 0, 6.8f}}, {{2, 0, 6.8f}}}, {4, 5, 1}},
    {6, {0, 2.5, 5.5}, 10.5, {{{0, 0, 7}}, {{1, 0, 6.8f}}, {{2, 0, 6.8f}}}, {4, 5, 3}},
    {7, {0, 4, 10.5}, 17.5, {{{0, 0, 5.8f}}, {{1, 0, 5.8f}}, {{2, 0, 5.8f}}}, {6, 5, 1}},
    {8, {0, 5.5, 10.5}, 14.5, {{{0, 0, 5.8f}}, {{1, 0, 5.8f}}, {{2, 0, 5.8f}}}, {8, 5, 1}},
    {9, {0, 5.5, 9.5}, 14.5, {{{0, 0, 5.8f}}, {{1, 0, 5.8f}}, {{2, 0, 5.8f}}}, {6, 5, 9}},
    {10, {0, 4.6, 8.6}, 13.6, {{{0, 0, 5.8f}}, {{1, 0, 5.8f}}, {{2, 0, 5.8f}}}, {8, 3, 5}},
    {11,
     {0, 4, 9},
     13,
     {{{0, 0, 6.3f}}, {{1, 0, 5.8f}}, {{2, 1.5f, 5.8f}, {3, -1.5f, 5.8f}}},
     {6, 5, 2}},
    {12, {0, 5, 10}, 14, {{{0, 0, 5.8f}}, {{1, 0, 5.8f}}, {{2, 0, 5.8f}}}, {1, 3, 10}},
    {13, {0, 4, 8}, 13, {{{0, 0, 5.8f}}, {{1, 0, 5.8f}}, {{2, 0, 5.8f}}}, {2, 6, 4}},
    {14, {0, 6, 12}, 17, {{{0, 0, 5.8f}}, {{1, 0, 5.8f}}, {{2, 0, 5.8f}}}, {8, 8, 6}},
    {15, {0, 6.5, 11.5}, 16.5, {{{0, 0, 5.8f}}, {{1, 0, 5.8f}}, {{2, 0, 5.8f}}}, {3, 6, 2}},
    {16, {0, 5, 13}, 21, {{{0, 0, 5.8f}}, {{1, 0, 5.8f}}, {{2, 0, 5.8f}}}, {9, 4, 10}},
    {17, {0, 5, 11}, 17, {{{0, 0, 5.8f}}, {{1, 0, 5.8f}}, {{2, 0, 5.8f}}}, {14, 4, 9}},
    {18, {0, 6, 11}, 17, {{{0, 0, 5.8f}}, {{1, 0, 5.8f}}, {{2, 0, 5.8f}}}, {6, 6, 5}},
    {19, {0, 5, 10}, 13, {{{0, 0, 5.8f}}, {{1, 0, 5.8f}}, {{2, 0, 5.8f}}}, {12, 20, 9}},
    {20, {0, 8, 16}, 24, {{{0, 0, 6.8f}}, {{1, 0, 6.8f}}, {{2, 0, 6.8f}}}, {8, 17, 6}},
};

TEST(LevelScriptsData, StepStartTimesAndPassLength) {
  ASSERT_EQ(kPasses.size(), 20u);
  for (const PassTiming& pass : kPasses) {
    SCOPED_TRACE("level " + std::to_string(pass.level));
    const LevelScript& script = level(pass.level);
    ASSERT_EQ(script.steps.size(), pass.stepStarts.size());
    double t = 0;
    for (size_t i = 0; i < script.steps.size(); ++i) {
      EXPECT_NEAR(t, pass.stepStarts[i], 1e-9) << "step " << i;
      EXPECT_GT(script.steps[i].wait, 0);
      t += script.steps[i].wait;
    }
    EXPECT_NEAR(t, pass.passLength, 1e-9);
  }
}

TEST(LevelScriptsData, WavesOfEachStep) {
  for (const PassTiming& pass : kPasses) {
    SCOPED_TRACE("level " + std::to_string(pass.level));
    const LevelScript& script = level(pass.level);
    ASSERT_EQ(script.steps.size(), pass.waves.size());
    for (size_t i = 0; i < script.steps.size(); ++i) {
      const auto& placed = script.steps[i].waves;
      const auto& expected = pass.waves[i];
      ASSERT_EQ(placed.size(), expected.size()) << "step " << i;
      for (size_t w = 0; w < placed.size(); ++w) {
        EXPECT_EQ(placed[w].templateChild, expected[w].templateChild) << "step " << i;
        EXPECT_FLOAT_EQ(placed[w].position.x, expected[w].x) << "step " << i;
        EXPECT_FLOAT_EQ(placed[w].position.y, expected[w].y) << "step " << i;
        EXPECT_FLOAT_EQ(placed[w].position.z, 0) << "step " << i;
      }
    }
  }
}

TEST(LevelScriptsData, AnimationCountOfEachStep) {
  for (const PassTiming& pass : kPasses) {
    SCOPED_TRACE("level " + std::to_string(pass.level));
    const LevelScript& script = level(pass.level);
    ASSERT_EQ(script.steps.size(), pass.animationCounts.size());
    for (size_t i = 0; i < script.steps.size(); ++i) {
      EXPECT_EQ(script.steps[i].animations.size(), pass.animationCounts[i]) << "step " << i;
    }
  }
}

TEST(LevelScriptsData, NoStepStartsMoreThanTwentyTweensAndOnlyLevel19State58StartsTwenty) {
  int stepsWithTwenty = 0;
  for (const LevelScript& script : levelScripts()) {
    for (const Step& s : script.steps) {
      EXPECT_LE(s.animations.size(), 20u) << "level " << script.level << " state " << s.state;
      if (s.animations.size() == 20) ++stepsWithTwenty;
    }
  }
  EXPECT_EQ(stepsWithTwenty, 1);
  EXPECT_EQ(stepAt(19, 58).animations.size(), 20u);
}

// ---------------------------------------------------------------------------------------
// Which parts of each wave the scripts animate.

struct CloneNeeds {
  bool used;
  int highestChild;  // -1: no child animated
  bool itself;       // the clone as a whole is animated
};
constexpr CloneNeeds upTo(int k) { return {true, k, false}; }
constexpr CloneNeeds upToAndItself(int k) { return {true, k, true}; }
constexpr CloneNeeds itselfOnly{true, -1, true};
constexpr CloneNeeds notUsed{false, -1, false};

// Per level, per template child 0, 1, 2 (and 3 for level 11).
const std::map<int, std::vector<CloneNeeds>> kContent = {
    {1, {upTo(2), upTo(3), itselfOnly}},
    {2, {upTo(3), upTo(2), upTo(1)}},
    {3, {upToAndItself(1), upTo(1), upTo(2)}},
    {4, {upTo(3), upTo(2), upTo(0)}},
    {5, {upTo(3), upTo(2), upTo(0)}},
    {6, {upTo(3), upTo(2), upTo(2)}},
    {7, {upTo(2), upTo(2), upTo(0)}},
    {8, {upTo(3), upTo(2), upTo(0)}},
    {9, {upTo(3), upTo(2), upTo(3)}},
    {10, {upTo(3), upTo(2), upTo(2)}},
    {11, {upTo(3), upTo(2), itselfOnly, itselfOnly}},
    {12, {upTo(0), upTo(2), upTo(3), notUsed}},
    {13, {upTo(1), upTo(2), upTo(2), notUsed}},
    {14, {upTo(3), upTo(3), upTo(3), notUsed}},
    {15, {upTo(2), upTo(3), upTo(1), notUsed}},
    {16, {upTo(4), upTo(3), upTo(5)}},
    {17, {upTo(4), upTo(2), upTo(4)}},
    {18, {upTo(3), upTo(3), upTo(2)}},
    {19, {upTo(5), upTo(9), upTo(4)}},
    {20, {upTo(3), upTo(7), upTo(3)}},
};

// What the tables ask of each template child of one level: the wave a target addresses is
// the step's own clone, or the clone an earlier step of the pass saved.
std::vector<CloneNeeds> neededParts(const LevelScript& script, std::string& problems) {
  std::vector<CloneNeeds> needs(4, notUsed);
  int savedTemplate[3] = {-1, -1, -1};  // index 1, 2: template child stored in object1, 2
  for (const Step& s : script.steps) {
    for (const auto& w : s.waves) {
      if (w.templateChild < 0 || w.templateChild > 3) {
        problems += "template child out of range; ";
        continue;
      }
      needs[w.templateChild].used = true;
      if (w.saveAs == 1 || w.saveAs == 2) savedTemplate[w.saveAs] = w.templateChild;
    }
    for (const Animation& a : s.animations) {
      int templateChild = -1;
      switch (a.target.source) {
        case Source::StepClone:
          if (a.target.cloneIndex < 0 || a.target.cloneIndex >= static_cast<int>(s.waves.size())) {
            problems += "state " + std::to_string(s.state) + " animates a clone it lacks; ";
            continue;
          }
          templateChild = s.waves[a.target.cloneIndex].templateChild;
          break;
        case Source::Saved1:
          templateChild = savedTemplate[1];
          break;
        case Source::Saved2:
          templateChild = savedTemplate[2];
          break;
      }
      if (templateChild < 0) {
        problems += "state " + std::to_string(s.state) + " animates an unsaved clone; ";
        continue;
      }
      CloneNeeds& n = needs[templateChild];
      if (a.target.child < 0) {
        n.itself = true;
      } else {
        n.highestChild = std::max(n.highestChild, a.target.child);
      }
    }
  }
  return needs;
}

TEST(LevelScriptsData, AnimatedPartsMatchTheContentEachLevelNeeds) {
  ASSERT_EQ(kContent.size(), 20u);
  for (const auto& [levelNumber, expected] : kContent) {
    SCOPED_TRACE("level " + std::to_string(levelNumber));
    std::string problems;
    std::vector<CloneNeeds> needs = neededParts(level(levelNumber), problems);
    EXPECT_EQ(problems, "");
    for (size_t t = 0; t < 4; ++t) {
      CloneNeeds want = t < expected.size() ? expected[t] : notUsed;
      EXPECT_EQ(needs[t].used, want.used) << "template child " << t;
      EXPECT_EQ(needs[t].highestChild, want.highestChild) << "template child " << t;
      EXPECT_EQ(needs[t].itself, want.itself) << "template child " << t;
    }
  }
}

TEST(LevelScriptsData, SavedClonesAreLevel1sFirstTwoWavesAndLevel11sFirst) {
  for (const LevelScript& script : levelScripts()) {
    for (const Step& s : script.steps) {
      for (const auto& w : s.waves) {
        int expected = 0;
        if (script.level == 1 && s.state == 0) expected = 1;
        if (script.level == 1 && s.state == 2) expected = 2;
        if (script.level == 11 && s.state == 0) expected = 2;
        EXPECT_EQ(w.saveAs, expected) << "level " << script.level << " state " << s.state;
      }
      for (const Animation& a : s.animations) {
        bool viaSaved = a.target.source != Source::StepClone;
        bool allowed = (script.level == 1 && (s.state == 1 || s.state == 3)) ||
                       (script.level == 11 && s.state == 34);
        if (viaSaved) {
          EXPECT_TRUE(allowed) << "level " << script.level << " state " << s.state;
        }
      }
    }
  }
  // Level 1's states 1 and 3 work only on the saved clones.
  for (const Animation& a : stepAt(1, 1).animations) EXPECT_EQ(a.target.source, Source::Saved1);
  for (const Animation& a : stepAt(1, 3).animations) EXPECT_EQ(a.target.source, Source::Saved2);
}

// ---------------------------------------------------------------------------------------
// The tween vocabulary every table keeps to.

TEST(LevelScriptsData, EveryTweenLoopsForeverAndEverySpinIsOneTurnAboutZ) {
  for (const LevelScript& script : levelScripts()) {
    for (const Step& s : script.steps) {
      for (const Animation& a : s.animations) {
        std::string where =
            "level " + std::to_string(script.level) + " state " + std::to_string(s.state);
        EXPECT_TRUE(a.loop == LoopMode::PingPong || a.loop == LoopMode::Restart) << where;
        EXPECT_GT(a.duration, 0) << where;
        if (a.kind == TweenKind::RotateAround) {
          EXPECT_EQ(a.value, (qf::Vec3{0, 0, 1})) << where;
          EXPECT_EQ(std::fabs(a.angle), 360.0f) << where;
          // Spins are steady turns, except the ping-pong swings of level 1's third wave and
          // level 2's second.
          bool swings = (script.level == 1 && s.state == 4) || (script.level == 2 && s.state == 6);
          EXPECT_EQ(a.loop, swings ? LoopMode::PingPong : LoopMode::Restart) << where;
        } else if (a.kind == TweenKind::RotateZ) {
          // Only level 2's third wave turns in restart mode.
          bool restarts = script.level == 2 && s.state == 7;
          EXPECT_EQ(a.loop, restarts ? LoopMode::Restart : LoopMode::PingPong) << where;
        } else {
          EXPECT_EQ(a.loop, LoopMode::PingPong) << where;  // moves and scales go and come back
        }
      }
    }
  }
}

TEST(LevelScriptsData, OnlyLevel2WritesLogLines) {
  for (const LevelScript& script : levelScripts()) {
    for (const Step& s : script.steps) {
      if (script.level == 2) continue;
      EXPECT_EQ(s.logLine, "") << "level " << script.level << " state " << s.state;
    }
  }
  EXPECT_EQ(stepAt(2, 0).logLine, "fIRST");
  EXPECT_TRUE(stepAt(2, 0).logBeforeWaves);
  EXPECT_EQ(stepAt(2, 6).logLine, "sECOND)");
  EXPECT_FALSE(stepAt(2, 6).logBeforeWaves);
  EXPECT_EQ(stepAt(2, 7).logLine, "tHIRD");
  EXPECT_FALSE(stepAt(2, 7).logBeforeWaves);
}

// ---------------------------------------------------------------------------------------
// Particular rows that the levels' behaviour depends on.

void expectAnimation(const Animation& a, Source source, int child, TweenKind kind, qf::Vec3 value,
                     float angle, double duration, LoopMode loop) {
  EXPECT_EQ(a.target.source, source);
  EXPECT_EQ(a.target.child, child);
  EXPECT_EQ(a.kind, kind);
  EXPECT_FLOAT_EQ(a.value.x, value.x);
  EXPECT_FLOAT_EQ(a.value.y, value.y);
  EXPECT_FLOAT_EQ(a.value.z, value.z);
  EXPECT_FLOAT_EQ(a.angle, angle);
  EXPECT_DOUBLE_EQ(a.duration, duration);
  EXPECT_EQ(a.loop, loop);
}

TEST(LevelScriptsData, Level1SecondWaveSwingsBetweenTwoPositionsPerPart) {
  // State 1: the first wave's third part pulses towards (0.6, 0.6, 0.7).
  expectAnimation(stepAt(1, 1).animations[2], Source::Saved1, 2, TweenKind::Scale,
                  {0.6f, 0.6f, 0.7f}, 0, 1.5, LoopMode::PingPong);
  // State 3 begins 0.8 s after state 2, as state 2's 0.8 s legs end, with the targets of
  // children 0 and 2 (and 1 and 3) exchanged.
  EXPECT_DOUBLE_EQ(stepAt(1, 2).wait, 0.8);
  const float outward[4] = {1.8f, -1.8f, 0.8f, -0.8f};
  const float swingTo[4] = {0.8f, -0.8f, 1.8f, -1.8f};
  for (int k = 0; k < 4; ++k) {
    expectAnimation(stepAt(1, 2).animations[k], Source::StepClone, k, TweenKind::MoveX,
                    {outward[k], 0, 0}, 0, 0.8, LoopMode::PingPong);
    expectAnimation(stepAt(1, 3).animations[k], Source::Saved2, k, TweenKind::MoveX,
                    {swingTo[k], 0, 0}, 0, 0.8, LoopMode::PingPong);
  }
  // State 4: the third wave turns as a whole, there and back in 1.3 s legs.
  expectAnimation(stepAt(1, 4).animations[0], Source::StepClone, -1, TweenKind::RotateAround,
                  {0, 0, 1}, 360, 1.3, LoopMode::PingPong);
}

TEST(LevelScriptsData, Level2To5Rows) {
  // Level 2, state 7: turns restart after 3 s while the moves go out and back in 3 s legs.
  const Step& l2s7 = stepAt(2, 7);
  expectAnimation(l2s7.animations[0], Source::StepClone, 0, TweenKind::RotateZ, {-50, 0, 0}, 0, 3,
                  LoopMode::Restart);
  expectAnimation(l2s7.animations[1], Source::StepClone, 1, TweenKind::RotateZ, {50, 0, 0}, 0, 3,
                  LoopMode::Restart);
  expectAnimation(l2s7.animations[2], Source::StepClone, 0, TweenKind::MoveX, {0.9f, 0, 0}, 0, 3,
                  LoopMode::PingPong);
  // Level 2, entry: children 0 and 2 turn towards 200, children 1 and 3 towards -200.
  const Step& l2s0 = stepAt(2, 0);
  EXPECT_FLOAT_EQ(l2s0.animations[0].value.x, 200);
  EXPECT_FLOAT_EQ(l2s0.animations[1].value.x, -200);
  EXPECT_FLOAT_EQ(l2s0.animations[6].value.x, 200);
  EXPECT_FLOAT_EQ(l2s0.animations[7].value.x, -200);
  // Level 3, state 9: the pulse scales the whole clone towards 0.5.
  expectAnimation(stepAt(3, 9).animations[2], Source::StepClone, -1, TweenKind::Scale,
                  {0.5f, 0.5f, 0.5f}, 0, 0.8, LoopMode::PingPong);
  // Level 4's last wait is 10 s.
  EXPECT_DOUBLE_EQ(stepAt(4, 14).wait, 10);
  // Level 5: rotate-Z to 1000, 1.5 s on the entry wave and 2 s on the second wave's child 0.
  expectAnimation(stepAt(5, 0).animations[0], Source::StepClone, 0, TweenKind::RotateZ,
                  {1000, 0, 0}, 0, 1.5, LoopMode::PingPong);
  expectAnimation(stepAt(5, 0).animations[1], Source::StepClone, 1, TweenKind::RotateZ,
                  {-1000, 0, 0}, 0, 1.5, LoopMode::PingPong);
  expectAnimation(stepAt(5, 16).animations[0], Source::StepClone, 0, TweenKind::RotateZ,
                  {1000, 0, 0}, 0, 2, LoopMode::PingPong);
  // Level 5, state 16: the later scale tweens of children 1 and 2 go to 0.15.
  expectAnimation(stepAt(5, 16).animations[3], Source::StepClone, 1, TweenKind::Scale,
                  {0.15f, 0.15f, 0.15f}, 0, 1, LoopMode::PingPong);
  expectAnimation(stepAt(5, 16).animations[4], Source::StepClone, 2, TweenKind::Scale,
                  {0.15f, 0.15f, 0.15f}, 0, 1, LoopMode::PingPong);
}

TEST(LevelScriptsData, Level6To10Rows) {
  // Level 6, state 19: quarter-turn swings in opposite senses, child 1 one turn per second.
  const Step& l6s19 = stepAt(6, 19);
  EXPECT_FLOAT_EQ(l6s19.animations[0].value.x, 90);
  EXPECT_FLOAT_EQ(l6s19.animations[1].value.x, -90);
  expectAnimation(l6s19.animations[2], Source::StepClone, 1, TweenKind::RotateAround, {0, 0, 1},
                  360, 1, LoopMode::Restart);
  // Level 6, state 20: depth scale towards 1.
  expectAnimation(stepAt(6, 20).animations[0], Source::StepClone, 0, TweenKind::Scale,
                  {0.1f, 0.1f, 1}, 0, 1, LoopMode::PingPong);
  // Level 7, state 22: rotate-Z to 500 and -500 in 1 s legs; its last wait is 7 s.
  EXPECT_FLOAT_EQ(stepAt(7, 22).animations[0].value.x, 500);
  EXPECT_FLOAT_EQ(stepAt(7, 22).animations[1].value.x, -500);
  EXPECT_DOUBLE_EQ(stepAt(7, 22).animations[0].duration, 1);
  EXPECT_DOUBLE_EQ(stepAt(7, 23).wait, 7);
  // Level 8, entry: the later moves of children 0 and 1 go to 0.8 and -0.8.
  const Step& l8s0 = stepAt(8, 0);
  expectAnimation(l8s0.animations[6], Source::StepClone, 0, TweenKind::MoveX, {0.8f, 0, 0}, 0, 1,
                  LoopMode::PingPong);
  expectAnimation(l8s0.animations[7], Source::StepClone, 1, TweenKind::MoveX, {-0.8f, 0, 0}, 0, 1,
                  LoopMode::PingPong);
  expectAnimation(l8s0.animations[4], Source::StepClone, 2, TweenKind::Scale, {0.65f, 0.65f, 0.1f},
                  0, 1, LoopMode::PingPong);
  // Level 9, state 29: child 0 spins per 1.2 s, children 1 to 3 per 1.5 s.
  const Step& l9s29 = stepAt(9, 29);
  EXPECT_DOUBLE_EQ(l9s29.animations[0].duration, 1.2);
  for (int k = 1; k <= 3; ++k) {
    expectAnimation(l9s29.animations[k], Source::StepClone, k, TweenKind::RotateAround, {0, 0, 1},
                    360, 1.5, LoopMode::Restart);
  }
  // Level 10, state 31: nothing but pulses.
  for (const Animation& a : stepAt(10, 31).animations) EXPECT_EQ(a.kind, TweenKind::Scale);
}

TEST(LevelScriptsData, Level11To15Rows) {
  // Level 11, state 34: the entry wave's children 0 and 1 start spinning through object2.
  const Step& l11s34 = stepAt(11, 34);
  expectAnimation(l11s34.animations[2], Source::Saved2, 0, TweenKind::RotateAround, {0, 0, 1}, -360,
                  2.5, LoopMode::Restart);
  expectAnimation(l11s34.animations[3], Source::Saved2, 1, TweenKind::RotateAround, {0, 0, 1}, -360,
                  2.5, LoopMode::Restart);
  expectAnimation(l11s34.animations[4], Source::StepClone, 2, TweenKind::Scale, {1, 1, 1}, 0, 1.1,
                  LoopMode::PingPong);
  // Level 11, state 35: the right clone (A) turns by -360, the left one (B) by 360.
  const Step& l11s35 = stepAt(11, 35);
  ASSERT_EQ(l11s35.waves.size(), 2u);
  EXPECT_FLOAT_EQ(l11s35.waves[0].position.x, 1.5f);
  EXPECT_EQ(l11s35.animations[0].target.cloneIndex, 0);
  expectAnimation(l11s35.animations[0], Source::StepClone, -1, TweenKind::RotateAround, {0, 0, 1},
                  -360, 1.5, LoopMode::Restart);
  EXPECT_FLOAT_EQ(l11s35.waves[1].position.x, -1.5f);
  EXPECT_EQ(l11s35.animations[1].target.cloneIndex, 1);
  expectAnimation(l11s35.animations[1], Source::StepClone, -1, TweenKind::RotateAround, {0, 0, 1},
                  360, 1.5, LoopMode::Restart);
  // Level 12, state 37: depth scale towards 0.01.
  expectAnimation(stepAt(12, 37).animations[2], Source::StepClone, 0, TweenKind::Scale,
                  {0.7f, 0.7f, 0.01f}, 0, 1.1, LoopMode::PingPong);
  // Level 13, state 41: half-turn swings, and child 2 both pulses and spins.
  const Step& l13s41 = stepAt(13, 41);
  expectAnimation(l13s41.animations[0], Source::StepClone, 0, TweenKind::RotateZ, {-180, 0, 0}, 0,
                  1.1, LoopMode::PingPong);
  expectAnimation(l13s41.animations[1], Source::StepClone, 1, TweenKind::RotateZ, {180, 0, 0}, 0,
                  1.1, LoopMode::PingPong);
  expectAnimation(l13s41.animations[3], Source::StepClone, 2, TweenKind::RotateAround, {0, 0, 1},
                  -360, 1, LoopMode::Restart);
  // Level 15: the entry wave's child 2 pulses only in y, towards 0.5; its entry wait is the
  // only one of levels 11 to 15 that is not whole.
  expectAnimation(stepAt(15, 0).animations[2], Source::StepClone, 2, TweenKind::ScaleY,
                  {0, 0.5f, 0}, 0, 1, LoopMode::PingPong);
  for (int n = 11; n <= 15; ++n) {
    for (const Step& s : level(n).steps) {
      bool whole = s.wait == std::floor(s.wait);
      EXPECT_EQ(whole, !(n == 15 && s.state == 0)) << "level " << n << " state " << s.state;
    }
  }
}

TEST(LevelScriptsData, Level16To20Rows) {
  // Level 16, entry: child 4 pulses towards (1, 1, 1).
  expectAnimation(stepAt(16, 0).animations[8], Source::StepClone, 4, TweenKind::Scale, {1, 1, 1}, 0,
                  1, LoopMode::PingPong);
  // Level 17, entry: after the five spins, scales and moves of children 1 to 4 come in the
  // order 2, 3, 4, 1; children 1 and 3 move to 2, children 2 and 4 to -2.
  const Step& l17s0 = stepAt(17, 0);
  const int order[4] = {2, 3, 4, 1};
  for (int i = 0; i < 4; ++i) {
    int k = order[i];
    expectAnimation(l17s0.animations[6 + i], Source::StepClone, k, TweenKind::Scale,
                    {0.6f, 0.6f, 1}, 0, 1, LoopMode::PingPong);
    expectAnimation(l17s0.animations[10 + i], Source::StepClone, k, TweenKind::MoveX,
                    {k % 2 == 1 ? 2.0f : -2.0f, 0, 0}, 0, 0.6, LoopMode::PingPong);
  }
  // Level 19, state 58: ten pulses, then ten spins in index order, alternating in sense.
  const Step& l19s58 = stepAt(19, 58);
  ASSERT_EQ(l19s58.animations.size(), 20u);
  for (int k = 0; k < 10; ++k) {
    float s = k < 6 ? 0.1f : 0.5f;
    expectAnimation(l19s58.animations[k], Source::StepClone, k, TweenKind::Scale, {s, s, 1}, 0, 1,
                    LoopMode::PingPong);
    expectAnimation(l19s58.animations[10 + k], Source::StepClone, k, TweenKind::RotateAround,
                    {0, 0, 1}, k % 2 == 0 ? 360.0f : -360.0f, 1, LoopMode::Restart);
  }
  EXPECT_DOUBLE_EQ(stepAt(19, 59).wait, 3);
  // Level 20, entry: moves to -3 / 3 in 0.8 s legs and y pulses towards 1.
  const Step& l20s0 = stepAt(20, 0);
  for (int k = 0; k < 4; ++k) {
    expectAnimation(l20s0.animations[k], Source::StepClone, k, TweenKind::MoveX,
                    {k % 2 == 0 ? -3.0f : 3.0f, 0, 0}, 0, 0.8, LoopMode::PingPong);
    expectAnimation(l20s0.animations[4 + k], Source::StepClone, k, TweenKind::ScaleY, {0, 1, 0}, 0,
                    1, LoopMode::PingPong);
  }
  // Level 20, state 61: child 0 gets the same spin as the third and the eleventh tween.
  const Step& l20s61 = stepAt(20, 61);
  for (int index : {2, 10}) {
    expectAnimation(l20s61.animations[index], Source::StepClone, 0, TweenKind::RotateAround,
                    {0, 0, 1}, 360, 1, LoopMode::Restart);
  }
  int spinsOfChild0 = 0;
  for (const Animation& a : l20s61.animations) {
    if (a.target.child == 0 && a.kind == TweenKind::RotateAround) ++spinsOfChild0;
  }
  EXPECT_EQ(spinsOfChild0, 2);
  // Level 20 waits 8 s after every step.
  for (const Step& s : level(20).steps) EXPECT_DOUBLE_EQ(s.wait, 8);
}

}  // namespace
