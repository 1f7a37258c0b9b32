// The obstacle wave runner playing the level scripts on a field built in code: when each
// step places its waves and starts its tweens, the restart in the frame where a pass ends,
// the entry rules, the saved clones, the order of tweens on one property, and what the
// runner does when the content lacks something a script names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "apps/host/options.h"
#include "game/choreography/level_choreography.h"
#include "game/choreography/level_script.h"
#include "game/choreography/spawning_run.h"
#include "platform/diagnostics.h"
#include "platform/log.h"
#include "platform/tween.h"
#include "tests/level_scripts_data.h"
#include "tests/log_capture.h"
#include "tests/sim_run.h"
#include "tests/wave_field.h"

namespace {

using wavefield::Field;
using wavefield::waveName;

std::string clone(int level, int child) { return waveName(level, child) + "(Clone)"; }

std::string fixed3(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

std::string where(const qf::Vec3& p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "@%g,%g,%g", p.x, p.y, p.z);
  return buf;
}

// The angle in degrees that an orientation turns the x axis to, about z.
double turnOf(const qf::Quat& q) {
  const qf::Vec3 x = q.rotate({1, 0, 0});
  return std::atan2(x.y, x.x) * 180.0 / 3.14159265358979323846;
}

// What the run did in one frame (or in the call that started it): the clones it placed
// (name and position), the log lines it wrote and how many running tweens were added
// (negative when removed clones took theirs along).
struct Event {
  int64_t tick = 0;
  std::vector<std::string> clones;
  std::vector<std::string> logs;
  long tweens = 0;
};

std::string describe(const Event& e, int fps, bool withLogs) {
  std::string s = fixed3(static_cast<double>(e.tick) / fps);
  for (const std::string& c : e.clones) s += " " + c;
  if (withLogs)
    for (const std::string& l : e.logs) s += " log:" + l;
  s += " tweens" + std::string(e.tweens >= 0 ? "+" : "") + std::to_string(e.tweens);
  return s;
}

// Records the events of a field's runs frame by frame.
class Recorder {
 public:
  explicit Recorder(Field& field) : field_(field) {}

  void start() {
    measure([&] { field_.startRun(); });
  }
  // Frames until `seconds` after the start; `before(tick)` runs ahead of each frame.
  void runUntil(double seconds, const std::function<void(int64_t)>& before = {}) {
    const int64_t until = field_.ticksOf(seconds);
    while (field_.sinceStart() < until) {
      if (before) before(field_.sinceStart() + 1);
      measure([&] { field_.world().frame(); });
    }
  }
  std::vector<std::string> described(bool withLogs) const {
    std::vector<std::string> out;
    for (const Event& e : events_) out.push_back(describe(e, field_.fps(), withLogs));
    return out;
  }

 private:
  template <class Fn>
  void measure(Fn fn) {
    const long before = static_cast<long>(field_.world().tweens().runningCount());
    fn();
    Event e;
    e.tick = field_.sinceStart();
    for (qf::SceneObject* c : field_.clones())
      if (seen_.insert(c->entityId()).second) e.clones.push_back(c->name() + where(c->position()));
    e.logs.swap(log_.lines);
    e.tweens = static_cast<long>(field_.world().tweens().runningCount()) - before;
    if (!e.clones.empty() || !e.logs.empty() || e.tweens != 0) events_.push_back(e);
  }

  Field& field_;
  testlog::LogCapture log_{false};  // the lines since the last frame looked at
  std::set<uint64_t> seen_;
  std::vector<Event> events_;
};

// The first run wrapped, so that its run record can be read after every step.
struct RecordSnapshot {
  int64_t tick;
  int state;
  qf::SceneObject* object1;
  qf::SceneObject* object2;
  bool goesOn;
};

class WatchedRun : public qf::Routine {
 public:
  WatchedRun(Field& field, std::vector<RecordSnapshot>& out)
      : field_(field), out_(out), run_(field.newRun()) {}
  qf::Wait step(qf::World& world) override {
    const qf::Wait wait = run_->step(world);
    const auto& r = static_cast<const SpawningRun&>(*run_);
    out_.push_back({field_.sinceStart(), r.state, r.object1.get(), r.object2.get(),
                    wait.kind != qf::Wait::Kind::Finished});
    return wait;
  }

 private:
  Field& field_;
  std::vector<RecordSnapshot>& out_;
  std::unique_ptr<qf::Routine> run_;
};

// ---------------------------------------------------------------------------------------
// Every level over two passes at three frame rates.

struct StepAt {
  double at;               // seconds from the start of the pass
  std::vector<int> waves;  // template children placed, in order
};

struct LevelPass {
  int level;
  std::vector<StepAt> steps;  // in order of play, the entry step first
  double pass;                // the sum of the waits
};

// Start times and pass lengths added up from each step's wait.
const std::vector<LevelPass> kPasses = {
    {1, {{0, {0}}, {0.5, {}}, {2.2, {1}}, {3.0, {}}, {8.0, {2}}}, 12},
    {2, {{0, {0}}, {5.5, {1}}, {9.5, {2}}}, 14.5},
    {3, {{0, {}}, {1, {0}}, {4, {1}}, {9, {2}}}, 13},
    {4, {{0, {0}}, {3, {1}}, {9.5, {2}}}, 19.5},
    {5, {{0, {0}}, {3.5, {1}}, {8.5, {2}}}, 13.5},
    {6, {{0, {0}}, {2.5, {1}}, {5.5, {2}}}, 10.5},
    {7, {{0, {0}}, {4, {1}}, {10.5, {2}}}, 17.5},
    {8, {{0, {0}}, {5.5, {1}}, {10.5, {2}}}, 14.5},
    {9, {{0, {0}}, {5.5, {1}}, {9.5, {2}}}, 14.5},
    {10, {{0, {0}}, {4.6, {1}}, {8.6, {2}}}, 13.6},
    {11, {{0, {0}}, {4, {1}}, {9, {2, 3}}}, 13},
    {12, {{0, {0}}, {5, {1}}, {10, {2}}}, 14},
    {13, {{0, {0}}, {4, {1}}, {8, {2}}}, 13},
    {14, {{0, {0}}, {6, {1}}, {12, {2}}}, 17},
    {15, {{0, {0}}, {6.5, {1}}, {11.5, {2}}}, 16.5},
    {16, {{0, {0}}, {5, {1}}, {13, {2}}}, 21},
    {17, {{0, {0}}, {5, {1}}, {11, {2}}}, 17},
    {18, {{0, {0}}, {6, {1}}, {11, {2}}}, 17},
    {19, {{0, {0}}, {5, {1}}, {10, {2}}}, 13},
    {20, {{0, {0}}, {8, {1}}, {16, {2}}}, 24},
};

// What a step shows in its frame: its clones at the script's positions and one running
// tween per animation row (every part exists on this field).
std::string expectedEvent(const LevelPass& row, size_t i, double passStart, int fps) {
  const choreography::Step& step = testdata::levelScripts().at(row.level - 1).steps.at(i);
  Event e;
  e.tick = std::llround((passStart + row.steps[i].at) * fps);
  for (size_t w = 0; w < row.steps[i].waves.size(); ++w) {
    const qf::Vec3 at = w < step.waves.size() ? step.waves[w].position : qf::Vec3{};
    e.clones.push_back(clone(row.level, row.steps[i].waves[w]) + where(at));
  }
  e.tweens = static_cast<long>(step.animations.size());
  return describe(e, fps, false);
}

TEST(WaveRunner, EveryLevelPlacesItsWavesOnTimeAndStartsTheNextPassInTheFrameTheLastWaitEnds) {
  ASSERT_EQ(testdata::levelScripts().size(), kPasses.size());
  for (int fps : {30, 60, 120}) {
    for (const LevelPass& row : kPasses) {
      SCOPED_TRACE("level " + std::to_string(row.level) + " at " + std::to_string(fps) + " fps");
      ASSERT_EQ(testdata::levelScripts().at(row.level - 1).steps.size(), row.steps.size());
      Field field(row.level, fps);
      Recorder recorder(field);
      recorder.start();
      field.label().text.clear();

      // Two passes, up to and including the frame in which the third one begins. Each
      // pass writes the level-complete label again at its entry.
      std::vector<std::string> labelWritten;
      recorder.runUntil(2 * row.pass, [&](int64_t) {
        if (!field.label().text.empty()) {
          labelWritten.push_back(fixed3(static_cast<double>(field.sinceStart()) / fps) + " " +
                                 field.label().text);
          field.label().text.clear();
        }
      });
      if (!field.label().text.empty())
        labelWritten.push_back(fixed3(static_cast<double>(field.sinceStart()) / fps) + " " +
                               field.label().text);

      // The waits are whole frames at these rates, so every step lands on its exact frame.
      std::vector<std::string> expected;
      for (int pass = 0; pass <= 2; ++pass) {
        for (size_t i = 0; i < row.steps.size(); ++i) {
          const double at = pass * row.pass + row.steps[i].at;
          if (at > 2 * row.pass) break;
          const choreography::Step& step = testdata::levelScripts().at(row.level - 1).steps.at(i);
          if (row.steps[i].waves.empty() && step.animations.empty()) continue;
          expected.push_back(expectedEvent(row, i, pass * row.pass, fps));
        }
      }
      EXPECT_EQ(recorder.described(false), expected);
      const std::string label = " LEVEL " + std::to_string(row.level) + " completed";
      EXPECT_EQ(labelWritten,
                (std::vector<std::string>{fixed3(row.pass) + label, fixed3(2 * row.pass) + label}));
      EXPECT_TRUE(field.game().running());
    }
  }
}

// ---------------------------------------------------------------------------------------
// Entry step.

TEST(WaveRunnerEntry, WithTheGameNotRunningNothingIsPlacedTheLabelIsWrittenAndNoRunFollows) {
  Field field(2);
  field.game().stop(game::AttemptPhase::Over);
  field.game().level = 7;
  field.label().text.clear();
  std::vector<RecordSnapshot> record;
  field.startRun(std::make_unique<WatchedRun>(field, record));
  EXPECT_EQ(field.label().text, "LEVEL 7 completed");
  ASSERT_EQ(record.size(), 1u);
  EXPECT_FALSE(record[0].goesOn);
  EXPECT_EQ(record[0].state, -1);
  EXPECT_EQ(field.world().routineCount(), 0u);

  // Running again later changes nothing: no run is left to notice.
  field.game().goOn();
  field.runUntil(30);
  EXPECT_TRUE(field.clones().empty());
  EXPECT_EQ(field.world().tweens().runningCount(), 0u);
  EXPECT_EQ(field.world().routineCount(), 0u);
}

TEST(WaveRunnerEntry, TheChosenLevelIsPlayedAndALevelWithoutAScriptStopsTheGame) {
  struct Case {
    int level;
    int played;  // 0: none
  };
  const std::vector<Case> cases = {{4, 4}, {13, 13}, {20, 20}, {1, 1}, {0, 0}, {21, 0}, {-1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    Field field(1);
    field.game().level = c.level;
    field.startRun();
    EXPECT_EQ(field.label().text, "LEVEL " + std::to_string(c.level) + " completed");
    if (c.played) {
      EXPECT_TRUE(field.game().running());
      ASSERT_EQ(field.clones().size(), 1u);
      EXPECT_EQ(field.clones()[0]->name(), clone(c.played, 0));
      EXPECT_EQ(field.world().routineCount(&field.character()), 1u);
    } else {
      EXPECT_FALSE(field.game().running()) << "no level to play stops the game";
      EXPECT_EQ(field.world().routineCount(), 0u);
      field.runUntil(30);
      EXPECT_TRUE(field.clones().empty());
      EXPECT_EQ(field.world().tweens().runningCount(), 0u);
    }
  }
}

TEST(WaveRunnerEntry, Level3PlacesItsFirstWaveOneSecondAfterTheRunStarts) {
  Field field(3);
  field.startRun();
  EXPECT_EQ(field.label().text, "LEVEL 3 completed");
  EXPECT_EQ(field.world().routineCount(&field.character()), 1u) << "the run waits";
  field.runUntil(1.0 - 1.0 / 60);
  EXPECT_TRUE(field.clones().empty());
  EXPECT_EQ(field.world().tweens().runningCount(), 0u);
  qf::SceneObject* wave = field.levelTemplate(3)->child(0);
  EXPECT_FALSE(wave->activeSelf());
  field.runUntil(1.0);
  EXPECT_TRUE(wave->activeSelf()) << "placing a wave activates its template child";
  ASSERT_EQ(field.clones().size(), 1u);
  EXPECT_EQ(field.clones()[0]->name(), clone(3, 0));
  EXPECT_EQ(field.clones()[0]->position(), (qf::Vec3{0, 5.5f, 0}));
}

TEST(WaveRunnerEntry, AResumptionOutsideTheRunnerStatesDoesNothing) {
  for (int state : {-1, -7, 64, 1000}) {
    Field field(1);
    const std::unique_ptr<SpawningRun> run = field.newRun();
    run->state = state;
    field.label().text = "untouched";
    EXPECT_FALSE(run->MoveNext(field.world())) << state;
    EXPECT_EQ(run->state, state);
    EXPECT_TRUE(field.clones().empty()) << state;
    EXPECT_EQ(field.label().text, "untouched") << state;
  }
}

TEST(WaveRunnerEntry, LaterPassesRunOnTheDirectorAndEndAtTheirEntryOnceTheGameStopped) {
  // Level 6: waves at 0, 2.5 and 5.5 s of a 10.5 s pass.
  {
    Field field(6);
    field.startRun();
    field.runUntil(5.0);
    field.character().setActive(false);  // the pause panel: the first run ends with it
    field.runUntil(30);
    EXPECT_EQ(field.clones().size(), 2u);
    EXPECT_EQ(field.world().routineCount(), 0u);
  }
  Field field(6);
  field.startRun();
  field.runUntil(10.5);
  EXPECT_EQ(field.world().routineCount(&field.character()), 0u);
  EXPECT_EQ(field.world().routineCount(&field.director().object()), 1u);
  field.character().setActive(false);
  field.runUntil(12.0);
  field.game().stop(game::AttemptPhase::Over);
  field.game().level = 9;
  field.runUntil(21.0 - 1.0 / 60);
  EXPECT_EQ(field.clones().size(), 6u) << "the pass in progress plays to its end";
  field.runUntil(21.0);
  EXPECT_EQ(field.clones().size(), 6u);
  EXPECT_EQ(field.label().text, "LEVEL 9 completed");
  EXPECT_EQ(field.world().routineCount(), 0u);
}

// ---------------------------------------------------------------------------------------
// Saved clones and the tweens they get.

TEST(WaveRunnerSavedClones, Level1AnimatesItsSavedClonesLaterAndTheRestartEmptiesThem) {
  Field field(1);
  qf::Tweens& tweens = field.world().tweens();
  std::vector<RecordSnapshot> record;
  field.startRun(std::make_unique<WatchedRun>(field, record));

  qf::SceneObject* first = field.clone(clone(1, 0));
  ASSERT_TRUE(first);
  ASSERT_EQ(record.size(), 1u);
  EXPECT_EQ(record[0].object1, first);
  EXPECT_EQ(record[0].object2, nullptr);

  // Untouched for 0.5 s, then its three parts pulse; the third towards (0.6, 0.6, 0.7).
  field.runUntil(0.5 - 1.0 / 60);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(tweens.count(*first->child(k)), 0u) << k;
    EXPECT_EQ(first->child(k)->localScale(), (qf::Vec3{1, 1, 1})) << k;
  }
  field.runUntil(0.5);
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(tweens.count(*first->child(k)), 1u) << k;
  field.runUntil(2.0);
  EXPECT_EQ(first->child(2)->localScale(), (qf::Vec3{0.6f, 0.6f, 0.7f}));
  EXPECT_EQ(first->child(0)->localScale(), (qf::Vec3{0.1f, 0.1f, 0.1f}));

  field.runUntil(2.2);
  qf::SceneObject* second = field.clone(clone(1, 1));
  ASSERT_TRUE(second);
  EXPECT_EQ(record.back().object1, first);
  EXPECT_EQ(record.back().object2, second);
  field.runUntil(3.0);
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(tweens.count(*second->child(k)), 2u) << k;

  // From state 3 on the later move-X tweens show: each part swings between its two
  // targets, exactly reaching them at the end of every 0.8 s leg.
  const float near[4] = {1.8f, -1.8f, 0.8f, -0.8f};  // where each part is at 3.0 s
  const float far[4] = {0.8f, -0.8f, 1.8f, -1.8f};
  for (int leg = 0; leg <= 6; ++leg) {
    field.runUntil(3.0 + 0.8 * leg);
    for (size_t k = 0; k < 4; ++k)
      EXPECT_EQ(second->child(k)->position().x, leg % 2 == 0 ? near[k] : far[k])
          << "child " << k << " after " << leg << " legs";
  }
  field.runUntil(7.8 + 0.4);
  EXPECT_NEAR(second->child(0)->position().x, 1.3, 1e-5) << "half way from 1.8 to 0.8";

  // The restart ends the run with both saved clones emptied; the next pass saves new ones.
  field.runUntil(12.0 - 1.0 / 60);
  EXPECT_EQ(record.back().object1, first);
  EXPECT_EQ(record.back().object2, second);
  field.runUntil(12.0);
  EXPECT_FALSE(record.back().goesOn);
  EXPECT_EQ(record.back().object1, nullptr);
  EXPECT_EQ(record.back().object2, nullptr);
  qf::SceneObject* nextFirst = field.clone(clone(1, 0), 1);
  ASSERT_TRUE(nextFirst);
  EXPECT_NE(nextFirst, first);
  EXPECT_EQ(field.clone(clone(1, 0), 0), first) << "older clones stay";
  field.runUntil(12.5);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(tweens.count(*nextFirst->child(k)), 1u) << k;
    EXPECT_EQ(tweens.count(*first->child(k)), 1u) << "the old clone gets nothing more";
  }
  field.runUntil(15.0);
  qf::SceneObject* nextSecond = field.clone(clone(1, 1), 1);
  ASSERT_TRUE(nextSecond);
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(tweens.count(*nextSecond->child(k)), 2u) << k;
    EXPECT_EQ(tweens.count(*second->child(k)), 2u) << k;
  }
}

TEST(WaveRunnerSavedClones, Level11SpinsItsFirstWaveAgainAndTurnsTwoClonesInOppositeSenses) {
  Field field(11);
  qf::Tweens& tweens = field.world().tweens();
  std::vector<RecordSnapshot> record;
  field.startRun(std::make_unique<WatchedRun>(field, record));
  qf::SceneObject* first = field.clone(clone(11, 0));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->position(), (qf::Vec3{0, 6.3f, 0}));
  EXPECT_EQ(record.back().object2, first);
  EXPECT_EQ(record.back().object1, nullptr);

  field.runUntil(4.0 - 1.0 / 60);
  const size_t before[4] = {1, 1, 2, 2};
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(tweens.count(*first->child(k)), before[k]) << k;
  field.runUntil(4.0);
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(tweens.count(*first->child(k)), 2u) << k;
  ASSERT_TRUE(field.clone(clone(11, 1)));
  // One turn per 2.5 s, clockwise: a fifth of a turn in 0.5 s.
  field.runUntil(4.5);
  EXPECT_NEAR(turnOf(first->child(0)->rotation()), -72, 1e-3);
  EXPECT_NEAR(turnOf(first->child(1)->rotation()), -72, 1e-3);

  field.runUntil(9.0);
  qf::SceneObject* right = field.clone(clone(11, 2));
  qf::SceneObject* left = field.clone(clone(11, 3));
  ASSERT_TRUE(right && left);
  EXPECT_EQ(right->position(), (qf::Vec3{1.5f, 5.8f, 0}));
  EXPECT_EQ(left->position(), (qf::Vec3{-1.5f, 5.8f, 0}));
  // One turn per 1.5 s about each clone's own origin: a sixth of a turn in 0.25 s.
  field.runUntil(9.25);
  EXPECT_NEAR(turnOf(right->rotation()), -60, 1e-3);
  EXPECT_NEAR(turnOf(left->rotation()), 60, 1e-3);
  EXPECT_EQ(right->position(), (qf::Vec3{1.5f, 5.8f, 0}));
  EXPECT_EQ(left->position(), (qf::Vec3{-1.5f, 5.8f, 0}));

  field.runUntil(13.0);
  EXPECT_FALSE(record.back().goesOn);
  EXPECT_EQ(record.back().object2, nullptr);
  qf::SceneObject* nextFirst = field.clone(clone(11, 0), 1);
  ASSERT_TRUE(nextFirst);
  field.runUntil(17.0);
  EXPECT_EQ(tweens.count(*nextFirst->child(0)), 2u);
  EXPECT_EQ(tweens.count(*first->child(0)), 2u) << "the old clone gets nothing more";
}

TEST(WaveRunnerTweens, Level19StartsTwentyTweensInOneStep) {
  Field field(19);
  field.startRun();
  field.runUntil(5.0 - 1.0 / 60);
  const size_t before = field.world().tweens().runningCount();
  field.runUntil(5.0);
  EXPECT_EQ(field.world().tweens().runningCount() - before, 20u);
  qf::SceneObject* wave = field.clone(clone(19, 1));
  ASSERT_TRUE(wave);
  for (size_t k = 0; k < 10; ++k) EXPECT_EQ(field.world().tweens().count(*wave->child(k)), 2u) << k;
}

TEST(WaveRunnerTweens, OfTwoTweensOfOneKindStartedInOneStepTheLaterShows) {
  struct Probe {
    int level;
    int wave;
    double placedAt;
    size_t child;
    bool scale;   // scale x (else world x)
    double at;    // seconds after the wave is placed
    float shown;  // exact where a leg ends
  };
  const std::vector<Probe> probes = {
      // Level 8's entry: move-X to 1.9 then to 0.8 (and -1.9 then -0.8), 1 s legs.
      {8, 0, 0, 0, false, 1.0, 0.8f},
      {8, 0, 0, 1, false, 1.0, -0.8f},
      {8, 0, 0, 0, false, 2.0, 0.0f},
      {8, 0, 0, 0, false, 0.5, 0.4f},
      // Level 5, state 16: scale to 0.7 then to 0.15, 1 s legs.
      {5, 1, 3.5, 1, true, 1.0, 0.15f},
      {5, 1, 3.5, 2, true, 1.0, 0.15f},
      {5, 1, 3.5, 1, true, 0.5, 0.575f},
      {5, 1, 3.5, 2, true, 2.0, 1.0f},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE("level " + std::to_string(p.level) + " child " + std::to_string(p.child) + " at " +
                 std::to_string(p.at));
    Field field(p.level);
    field.startRun();
    field.runUntil(p.placedAt + p.at);
    qf::SceneObject* wave = field.clone(clone(p.level, p.wave));
    ASSERT_TRUE(wave);
    qf::SceneObject* part = wave->child(p.child);
    const float v = p.scale ? part->localScale().x : part->position().x;
    EXPECT_NEAR(v, p.shown, 1e-6);
  }
}

// ---------------------------------------------------------------------------------------
// Content that lacks what a script names: the animation is skipped, the rest runs.

TEST(WaveRunnerMissingContent, AnimationsOfMissingPartsAreSkippedAndTheRestOfTheStepRuns) {
  auto removeFromTemplate = [](Field& f, int level, std::vector<int> path) {
    qf::SceneObject* o = f.levelTemplate(level);
    for (int i : path) o = o ? o->child(static_cast<size_t>(i)) : nullptr;
    ASSERT_TRUE(o);
    f.world().destroy(*o);
  };
  auto removeClone = [](Field& f, const std::string& name) {
    qf::SceneObject* c = f.clone(name);
    ASSERT_TRUE(c) << name;
    f.world().destroy(*c);
  };
  struct Case {
    std::string what;
    int level;
    std::function<void(Field&)> prepare;  // before the run starts
    double actAt;                         // just before the frame at this time
    std::function<void(Field&)> act;
    double until;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {"level 2 without template child 2",
       2,
       [&](Field& f) { removeFromTemplate(f, 2, {2}); },
       -1,
       {},
       14.5,
       {"0.000 level2wave0(Clone)@0,5.9,0 log:fIRST tweens+12",
        "5.500 level2wave1(Clone)@0,5.9,0 log:sECOND) tweens+5", "9.500 log:tHIRD tweens+0",
        "14.500 level2wave0(Clone)@0,5.9,0 log:fIRST tweens+12"}},
      {"level 2 with a first wave of two parts",
       2,
       [&](Field& f) {
         removeFromTemplate(f, 2, {0, 3});
         removeFromTemplate(f, 2, {0, 2});
       },
       -1,
       {},
       14.5,
       {"0.000 level2wave0(Clone)@0,5.9,0 log:fIRST tweens+6",
        "5.500 level2wave1(Clone)@0,5.9,0 log:sECOND) tweens+5",
        "9.500 level2wave2(Clone)@0,5.9,0 log:tHIRD tweens+4",
        "14.500 level2wave0(Clone)@0,5.9,0 log:fIRST tweens+6"}},
      // The choreography comes with the template (the loader refuses a scene without it).
      {"level 2 without a template",
       2,
       [](Field& f) { f.levels().templates[1].reset(); },
       -1,
       {},
       14.5,
       {}},
      {"level 1 with object1 removed before state 1",
       1,
       {},
       0.25,
       [&](Field& f) { removeClone(f, "level1wave0(Clone)"); },
       12,
       {"0.000 level1wave0(Clone)@0,5.7,0 tweens+0", "2.200 level1wave1(Clone)@0,5.7,0 tweens+4",
        "3.000 tweens+4", "8.000 level1wave2(Clone)@0,5.7,0 tweens+1",
        "12.000 level1wave0(Clone)@0,5.7,0 tweens+0"}},
      {"level 1 with object1 removed in the frame of state 1",
       1,
       {},
       0.5,
       [&](Field& f) { removeClone(f, "level1wave0(Clone)"); },
       12,
       {"0.000 level1wave0(Clone)@0,5.7,0 tweens+0", "2.200 level1wave1(Clone)@0,5.7,0 tweens+4",
        "3.000 tweens+4", "8.000 level1wave2(Clone)@0,5.7,0 tweens+1",
        "12.000 level1wave0(Clone)@0,5.7,0 tweens+0"}},
      {"level 1 with object2 removed before state 3",
       1,
       {},
       2.5,
       [&](Field& f) { removeClone(f, "level1wave1(Clone)"); },
       12.5,
       {"0.000 level1wave0(Clone)@0,5.7,0 tweens+0", "0.500 tweens+3",
        "2.200 level1wave1(Clone)@0,5.7,0 tweens+4", "2.500 tweens-4",
        "8.000 level1wave2(Clone)@0,5.7,0 tweens+1", "12.000 level1wave0(Clone)@0,5.7,0 tweens+0",
        "12.500 tweens+3"}},
      {"level 11 with object2 removed before state 34",
       11,
       {},
       3.0,
       [&](Field& f) { removeClone(f, "level11wave0(Clone)"); },
       13,
       {"0.000 level11wave0(Clone)@0,6.3,0 tweens+6", "3.000 tweens-6",
        "4.000 level11wave1(Clone)@0,5.8,0 tweens+3",
        "9.000 level11wave2(Clone)@1.5,5.8,0 level11wave3(Clone)@-1.5,5.8,0 tweens+2",
        "13.000 level11wave0(Clone)@0,6.3,0 tweens+6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Field field(c.level);
    if (c.prepare) {
      c.prepare(field);
      field.world().frame();
    }
    Recorder recorder(field);
    recorder.start();
    const int64_t actTick = field.ticksOf(c.actAt);
    recorder.runUntil(c.until, [&](int64_t tick) {
      if (tick == actTick && c.act) c.act(field);
    });
    EXPECT_EQ(recorder.described(true), c.events);
    EXPECT_TRUE(field.game().running());
  }
}

// A script whose clones never leave the field: a wave every frame, nothing moves them.
// The field holds 64 clones at most; the runner says so once, naming the script, and
// places waves again once some are gone.
TEST(WaveRunnerLimits, AScriptThatFillsTheFieldStopsAtTheCloneLimitWithOneWarning) {
  Field field(1);
  LevelChoreography& c = *field.levelTemplate(1)->getComponent<LevelChoreography>();
  c.file = "levels/level01.script.json";
  choreography::Step every;
  every.state = 1;
  every.waves = {choreography::Wave{0, {0, 0, 0}, 0}};
  every.next = 1;
  choreography::Step entry = every;
  entry.state = 0;
  c.script.steps = {entry, every};
  c.script.restartState = 2;

  std::vector<std::string> warnings;
  qf::DiagnosticSink previous = qf::setDiagnosticSink(
      [&](qf::Severity, const std::string& message) { warnings.push_back(message); });
  field.startRun();
  field.runUntil(3);  // 180 frames, a wave asked for in each
  EXPECT_EQ(field.clones().size(), choreography::kMaxClonesAlive);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0],
            "levels/level01.script.json: step 1 waves: 64 clones are on the field, the most it "
            "may hold; waves are not placed until some leave it");

  for (int i = 0; i < 10; ++i) field.world().destroy(*field.clones()[static_cast<size_t>(i)]);
  field.runUntil(4);
  EXPECT_EQ(field.clones().size(), choreography::kMaxClonesAlive) << "placed again";
  EXPECT_EQ(warnings.size(), 1u);
  qf::setDiagnosticSink(previous);
}

// ---------------------------------------------------------------------------------------
// Level 2's log lines: the first before its wave, the others between wave and tweens.

TEST(WaveRunnerLog, Level2LogsAroundItsWavesAtTheStepsOfEveryPass) {
  Field field(2);
  std::vector<std::string> lines;
  qf::LogSink previous = qf::setLogSink([&](const std::string& line) {
    lines.push_back(fixed3(static_cast<double>(field.sinceStart()) / 60) + " " + line + " after " +
                    std::to_string(field.clones().size()) + " clones, " +
                    std::to_string(field.world().tweens().runningCount()) + " tweens");
  });
  field.startRun();
  field.runUntil(14.5);
  qf::setLogSink(previous);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "0.000 fIRST after 0 clones, 0 tweens",
                       "5.500 sECOND) after 2 clones, 12 tweens",
                       "9.500 tHIRD after 3 clones, 17 tweens",
                       "14.500 fIRST after 3 clones, 21 tweens",
                   }));
}

TEST(WaveRunnerLog, TheTraceNamesEveryPlacedCloneWithItsLevelWaveAndPosition) {
  Field field(11);
  std::vector<std::string> lines;
  field.world().setTrace([&](const std::string& line) {
    lines.push_back(fixed3(static_cast<double>(field.sinceStart()) / 60) + " " + line);
  });
  field.startRun();
  field.runUntil(13);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "0.000 clone 11/0 at 0 6.3 0",
                       "4.000 clone 11/1 at 0 5.8 0",
                       "9.000 clone 11/2 at 1.5 5.8 0",
                       "9.000 clone 11/3 at -1.5 5.8 0",
                       "13.000 clone 11/0 at 0 6.3 0",
                   }));
}

// The same through the simulator with the game's own scene: the log lines follow the first
// drag, and the clones of the scene's level 2 come at the same times.
TEST(WaveRunnerLog, Level2ThroughTheSimulatorAfterAFirstDragAtHalfASecond) {
  host::Options o = simtest::level(2);
  o.invulnerable = true;
  o.trace = true;
  o.until = 16;
  const auto r = simtest::run(o, "0.5 press 0 -1.83\n0.5 drag 0 -1.83\n");
  EXPECT_DOUBLE_EQ(r.timeOf("fIRST"), 0.5);
  EXPECT_DOUBLE_EQ(r.timeOf("sECOND)"), 6.0);
  EXPECT_DOUBLE_EQ(r.timeOf("tHIRD"), 10.0);
  EXPECT_DOUBLE_EQ(r.timeOf("fIRST", 1), 15.0);
  EXPECT_EQ(r.count("fIRST"), 2u);
  std::vector<std::string> clones;
  for (const std::string& line : r.lines)
    if (line.find(" clone ") != std::string::npos) clones.push_back(line);
  EXPECT_EQ(clones, (std::vector<std::string>{
                        "# 0.500 clone 2/0 at 0 5.9 0", "# 6.000 clone 2/1 at 0 5.9 0",
                        "# 10.000 clone 2/2 at 0 5.9 0", "# 15.000 clone 2/0 at 0 5.9 0"}));
}

}  // namespace
