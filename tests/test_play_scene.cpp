// One attempt in the play scene, driven through simulator scripts.
#include <gtest/gtest.h>

#include <algorithm>

#include "apps/host/pointer_place.h"
#include "apps/host/session.h"
#include "game/play/controllers.h"
#include "game/play/spawning_objects.h"
#include "game/state/game_state.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/settings_store.h"
#include "platform/tween.h"
#include "tests/log_capture.h"
#include "tests/sim_run.h"

namespace {

using simtest::level;
using simtest::run;

// The drag matters as much as the press: it brings the first point, while a press lifted before
// any drag frame leaves the score at 0.
const char* kHoldFromHalfASecond = "0.5 press 0 -1.83\n0.5 drag 0 -1.83\n";

TEST(PlayScene, ScoreStartsAtTheFirstDragAndTheLevelCompletesAfter59MoreSecondsWithoutNetwork) {
  host::Options o = level(1);
  // Without this an obstacle could end the attempt before the goal is reached.
  o.invulnerable = true;
  o.network = qf::Reachability::NotReachable;
  const auto r = run(o, std::string(kHoldFromHalfASecond) +
                            "0.5 state\n1.48 state\n1.5 state\n59.4 state\n60 state\n65 state\n");
  const auto s = r.states();
  EXPECT_EQ(s[0]["score"], 1);
  EXPECT_EQ(s[0]["labels"]["score"], "1");
  EXPECT_EQ(s[1]["score"], 1);
  EXPECT_EQ(s[2]["score"], 2);
  EXPECT_EQ(s[3]["score"], 59);
  // The first point comes at 0.5 and one more each second, so the score is 2 at 1.5, 59 from 58.5
  // on, and 60 at 0.5 + 59 = 59.5. The popup follows a second later, which puts the state taken at
  // 60 between the two.
  EXPECT_DOUBLE_EQ(r.timeOf("In 60 seconds......"), 59.5);
  EXPECT_DOUBLE_EQ(r.timeOf("internet...1"), 60.5) << "after the win moment";
  EXPECT_EQ(r.count("In 60 seconds......"), 1u);

  const auto& won = s[4];  // the win moment: the attempt over, the field cleared
  EXPECT_EQ(won["score"], 60);
  EXPECT_EQ(won["running"], false);
  EXPECT_EQ(won["popups"], nlohmann::json::array());
  EXPECT_EQ(won["obstacles"], 0);
  EXPECT_EQ(won["settings"]["Quillfen_Level_highestScore_1"], 60) << "kept at once";

  const auto& done = s[5];
  EXPECT_EQ(done["score"], 60) << "the score stops with the completion";
  EXPECT_EQ(done["running"], false);
  EXPECT_EQ(done["popups"], nlohmann::json::array({"LevelCompletePopUp"}));
  EXPECT_EQ(done["character"]["active"], false);
  EXPECT_EQ(done["labels"]["currentScore_In_LevelComplete"], "60");
  EXPECT_EQ(done["labels"]["highestscoreoflevelcompletepopup"], "60");
  EXPECT_EQ(done["settings"]["Quillfen_Level_is_Unlocked_1"], 1);
  EXPECT_EQ(done["settings"]["Quillfen_Level_highestScore_1"], 60);
  EXPECT_EQ(done["obstacles"], 0);
}

TEST(PlayScene, WithANetworkAndNoInterstitialTheLevelStillCompletesExactlyOnce) {
  host::Options o = level(3);
  o.invulnerable = true;  // default network: local area
  o.adsFill = false;      // so no interstitial is ever loaded
  const auto r = run(o, std::string(kHoldFromHalfASecond) + "70 state\n");
  EXPECT_DOUBLE_EQ(r.timeOf("In 60 seconds......"), 59.5);
  // A negative time means that the line was not logged at all.
  EXPECT_LT(r.timeOf("internet...1"), 0);
  EXPECT_DOUBLE_EQ(r.timeOf("Ad not Loaded..."), 60.5);
  const auto s = r.lastState();
  EXPECT_EQ(s["popups"], nlohmann::json::array({"LevelCompletePopUp"}));
  EXPECT_EQ(s["settings"]["Quillfen_Level_is_Unlocked_3"], 1);
}

TEST(PlayScene, ReleaseEndsTheAttemptBeforeAndAfterTheFirstDrag) {
  struct Case {
    std::string script;
    int score;
    bool bestWritten;
  };
  // In the second case the points fall at 0.5, 1.5 and so on up to 9.5, which makes ten before the
  // release at 10.2. Both states are taken at least 0.7 s after the release, late enough for the
  // popup to be in.
  const std::vector<Case> cases = {
      // Pressed and lifted in one frame: no drag frame happened.
      {"0.5 press 0 -1.83\n0.5 release\n1.2 state\n", 0, false},
      {std::string(kHoldFromHalfASecond) + "10.2 release\n11 state\n", 10, true},
  };
  for (const Case& c : cases) {
    const auto r = run(level(2), c.script);
    const auto s = r.lastState();
    EXPECT_EQ(s["running"], false) << c.script;
    EXPECT_EQ(s["score"], c.score) << c.script;
    EXPECT_EQ(s["popups"], nlohmann::json::array({"GameOverPopUp"})) << c.script;
    EXPECT_EQ(s["sounds"], nlohmann::json::array({"GameOverSound"})) << c.script;
    EXPECT_EQ(s["labels"]["curretScore"], std::to_string(c.score)) << c.script;
    EXPECT_EQ(s["character"]["active"], true) << "it stays on the still field, under the popup";
    // A best score is stored only for the attempt that scored; ending with 0 leaves the key absent
    // instead of writing a 0.
    EXPECT_EQ(s["settings"].contains("Quillfen_Level_highestScore_2"), c.bestWritten);
  }
}

TEST(PlayScene, TheCharacterStaysInsideTheClampedFieldAndFacesItsPull) {
  const auto r = run(level(1),
                     "0.5 press 0 -1.83\n0.5 drag 0 -1.83\n0.6 state\n"
                     "0.7 drag 1 -1.83\n0.7 state\n0.8 state\n"
                     "1 drag 10 10\n1 state\n1.2 drag -10 -10\n1.2 state\n");
  const auto s = r.states();
  EXPECT_EQ(s[0]["character"]["angle"], 0.0) << "a finger held still leaves it upright";
  EXPECT_NEAR(s[1]["character"]["position"][0].get<double>(), 1.0, 1e-3);
  EXPECT_NEAR(s[1]["character"]["angle"].get<double>(), -90.0, 1e-2) << "pulled to the right";
  // The finger has not moved since 0.7, so the character turns upright again: the angle follows
  // the current pull and is not kept.
  EXPECT_EQ(s[2]["character"]["angle"], 0.0);
  // One pixel beyond the picture's edge, plus the margins: about 2.612 and 4.4875.
  EXPECT_NEAR(s[3]["character"]["position"][0].get<double>(), 2.6124, 1e-3);
  EXPECT_NEAR(s[3]["character"]["position"][1].get<double>(), 4.4875, 1e-3);
  EXPECT_NEAR(s[4]["character"]["position"][0].get<double>(), -2.6124, 1e-3);
  EXPECT_NEAR(s[4]["character"]["position"][1].get<double>(), -4.4875, 1e-3);
  // Dragging far outside the field clamps the character but does not count as letting go.
  EXPECT_EQ(s[4]["running"], true);
}

TEST(PlayScene, RestartAndNextLevelReloadThePlayScene) {
  const auto r = run(level(7), std::string(kHoldFromHalfASecond) +
                                   "5.2 release\n6 call Controllers.play\n6.1 state\n"
                                   "7 call Controllers.nextLevel\n7.1 state\n");
  // The first state follows the restart, which keeps level 7 and clears score and popup; the
  // second follows the step to the next level.
  const auto s = r.states();
  EXPECT_EQ(s[0]["scene"], "GamePlay");
  EXPECT_EQ(s[0]["score"], 0);
  EXPECT_EQ(s[0]["running"], true);
  EXPECT_EQ(s[0]["labels"]["levelText"], "LEVEL 7");
  EXPECT_EQ(s[0]["popups"], nlohmann::json::array());
  EXPECT_EQ(s[1]["labels"]["levelText"], "LEVEL 8");
}

// Sessions driven frame by frame, for what a script cannot reach.
struct Attempt {
  explicit Attempt(int lvl, qf::SettingsStore* settings = nullptr) : Attempt(opts(lvl), settings) {}
  // The session is started inside the constructor, so an Attempt that exists is ready to play. A
  // failed start throws, since a constructor has no result to return, and the test fails with the
  // session's own message.
  explicit Attempt(const host::Options& options, qf::SettingsStore* settings = nullptr)
      : session(options) {
    std::string error;
    if (!session.start(services(settings), 0, error)) throw std::runtime_error(error);
  }
  static host::Options opts(int lvl) {
    host::Options o;
    o.level = lvl;
    o.network = qf::Reachability::NotReachable;
    return o;
  }
  // The store is passed as a plain pointer and stays the caller's, so it must outlive the Attempt;
  // the tests declare it first. With null, the world still offers settings, and they are separate
  // for each session.
  static qf::Services services(qf::SettingsStore* s) {
    qf::Services sv;
    sv.settings = s;
    return sv;
  }
  qf::World& world() { return session.world(); }
  game::GameState& game() { return game::gameState(world()); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world().frame(1);
  }
  // Puts the finger down and runs the one frame in which the first point is scored. The finger
  // stays down until pointerUp is called, so later frames go on holding.
  void hold() {
    world().input().pointerDown(host::pointerOnField(world().stage(), 0, {0, -1.83f}));
    frames(1);
  }
  host::Session session;
};

TEST(PlayScene, TouchingAnObstacleEndsTheAttemptWhileTheFingerIsStillDown) {
  Attempt a(1);
  a.hold();
  a.frames(120);
  qf::World& w = a.world();
  auto& rock = w.createObject("rock");
  rock.setTag("obstacle");
  // Placed exactly where the finger holds the character, so the two overlap in the very next
  // frame.
  rock.setLocalPosition({0, -1.83f, 0});
  auto collider = std::make_unique<qf::Collider>();
  collider->editGeometry().radius = 0.3f;
  rock.addComponent(std::move(collider), "Collider");
  a.frames(1);
  EXPECT_FALSE(a.game().running());
  // One point from hold() and one after each 60 of the 120 frames make 3.
  EXPECT_EQ(a.game().score, 3);
  ASSERT_TRUE(a.game().character.get());
  // The best score is stored as soon as the attempt ends, before the popup appears.
  EXPECT_EQ(w.settings().getInt("Quillfen_Level_highestScore_1", -1), 3);
  EXPECT_TRUE(rock.activeSelf()) << "the part that hit stays on the still field";
  a.frames(36);  // 0.6 s: then the popup comes in
  EXPECT_TRUE(w.findByName("GameOverPopUp")->activeSelf());
  w.input().pointerUp();  // the later release does nothing
  a.frames(2);
  EXPECT_EQ(w.settings().getInt("Quillfen_Level_highestScore_1", -1), 3);
}

// Counts writes, to show that an equal score writes nothing.
class CountingSettings : public qf::MemorySettings {
 public:
  // Only integer writes made through this override are counted.
  void setInt(const std::string& key, int32_t value) override {
    ++writes;
    qf::MemorySettings::setInt(key, value);
  }
  int writes = 0;
};

TEST(PlayScene, BestScoreTable) {
  {  // An equal score is no new best: nothing written, the stored best shown.
    CountingSettings settings;
    // The qualified call goes straight to the base class, so preparing the stored best does not
    // count as a write.
    settings.qf::MemorySettings::setInt("Quillfen_Level_highestScore_4", 2);
    Attempt a(4, &settings);
    a.hold();
    // The first point comes with hold() and the second 60 frames later; the extra frame stays well
    // short of a third.
    a.frames(61);  // score 2
    a.world().input().pointerUp();
    a.frames(1);
    EXPECT_EQ(a.game().score, 2);
    EXPECT_EQ(settings.writes, 0);
    EXPECT_EQ(playDirector(a.world())->highestScore.get()->text, "2");
  }
  {  // Level 20: a new best is logged and shown on all four labels.
    // Capturing begins before the session exists, so nothing it logs from its start on is missed.
    testlog::LogCapture log(false);
    Attempt a(20);
    a.world().setCollisionEvents(false);  // level 20's waves would reach a finger held still
    a.hold();
    // The goal falls 59 * 60 = 3540 frames after the first point, and the remaining 60 frames are
    // the second that the win moment lasts.
    a.frames(60 * 60);  // the goal, then the win moment
    const std::vector<std::string> logged = log.lines;
    SpawningObjects* d = playDirector(a.world());
    ASSERT_TRUE(d);
    EXPECT_TRUE(a.game().completed);
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "60"), 1);
    for (auto* label :
         {&d->highestScore_of_All_Level_Complete, &d->highestscoreofallLevelCompletepopup,
          &d->highestScore, &d->highestscoreoflevelcompletepopup})
      EXPECT_EQ(label->get()->text, "60");
    // The last level shows its own panel in place of the usual one.
    EXPECT_TRUE(d->allLevelComplete.get()->activeSelf());
    EXPECT_FALSE(d->levelComplete.get()->activeSelf());
    EXPECT_EQ(a.world().settings().getInt("Quillfen_Level_highestScore_20", 0), 60);
    // Level 1 writes the key with its own number when completed; level 20 leaves its key absent.
    EXPECT_EQ(a.world().settings().all().count("Quillfen_Level_is_Unlocked_20"), 0u);
    // The stars pulse: five passes of one second, star 2 to 1.3.
    EXPECT_EQ(a.world().tweens().count(*d->star2.get()), 1u);
    // Five passes take 300 frames, and one more lets the tween finish. The number of passes is
    // odd, so the pulse ends at the large scale and not back at 1, which the next lines check.
    a.frames(60 * 5 + 1);
    EXPECT_FLOAT_EQ(d->star2.get()->localScale().x, 1.3f);
    EXPECT_FLOAT_EQ(d->star1.get()->localScale().x, 1.15f);
    EXPECT_EQ(a.world().tweens().count(*d->star2.get()), 0u);
  }
  {  // Level 21 (next after 20): no band, no best score, the runner stops the game.
    CountingSettings settings;
    Attempt a(21, &settings);
    a.hold();
    // Already after the first held frame the attempt is no longer running, so the release further
    // down finds nothing to score.
    EXPECT_FALSE(a.game().running());
    a.frames(120);
    a.world().input().pointerUp();
    a.frames(1);
    EXPECT_EQ(settings.writes, 0);
    EXPECT_EQ(a.world().findActiveWithTag("leaves").size(), 0u);
  }
}

TEST(PlayScene, TwoSessionsInOneProcessPlaySideBySideWithoutTouchingEachOther) {
  const testlog::QuietLog quiet;
  host::Options completing = Attempt::opts(1);
  completing.invulnerable = true;  // it holds on to the end of level 1
  Attempt a(completing), b(Attempt::opts(2));
  // The sessions advance in turn, one frame each, so state shared between them would show up as
  // one disturbing the other.
  auto both = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      a.frames(1);
      b.frames(1);
    }
  };
  a.hold();  // the first point
  // With the point from hold(), 30 more seconds bring session a to 31, while b runs the same
  // frames untouched.
  both(30 * 60);
  EXPECT_EQ(a.game().level, 1);
  EXPECT_EQ(b.game().level, 2);
  EXPECT_EQ(a.game().phase, game::AttemptPhase::UnderWay);
  EXPECT_EQ(b.game().phase, game::AttemptPhase::Ready) << "nobody has touched b's character";
  EXPECT_EQ(a.game().score, 31);
  EXPECT_EQ(b.game().score, 0);
  EXPECT_FALSE(a.world().findActiveWithTag("obstacle").empty());
  EXPECT_TRUE(b.world().findActiveWithTag("obstacle").empty()) << "b's waves have not begun";

  b.hold();
  // Hold gives b its first point and four seconds give four more: the 5 expected below. Session a
  // keeps its own count throughout.
  both(4 * 60);
  b.world().input().pointerUp();
  // One frame takes in the release, and the other 36 are the 0.6 s until the popup comes in.
  both(37);
  EXPECT_FALSE(b.game().running()) << "b let go";
  EXPECT_TRUE(b.world().findByName("GameOverPopUp")->activeSelf());
  EXPECT_TRUE(a.game().running());
  EXPECT_FALSE(a.world().findByName("GameOverPopUp")->activeSelf());
  EXPECT_EQ(b.world().settings().getInt("Quillfen_Level_highestScore_2", -1), 5);
  EXPECT_EQ(a.world().settings().all().count("Quillfen_Level_highestScore_2"), 0u);

  // Session a has now run 1800 + 240 + 37 + 1800 = 3877 frames since its first point, more than
  // the 3600 that the goal and the win moment need.
  both(30 * 60);
  EXPECT_TRUE(a.game().completed);
  EXPECT_EQ(a.game().score, 60);
  EXPECT_EQ(a.world().settings().getInt("Quillfen_Level_is_Unlocked_1", 0), 1);
  EXPECT_EQ(a.world().settings().getInt("Quillfen_Level_highestScore_1", 0), 60);
  EXPECT_FALSE(b.game().completed);
  EXPECT_EQ(b.game().score, 5);
  // The unlock and the best score of a must be absent from b's store, just as b's best score was
  // absent from a's.
  EXPECT_EQ(b.world().settings().all().count("Quillfen_Level_is_Unlocked_1"), 0u);
  EXPECT_EQ(playDirector(a.world())->levelText.get()->text, "LEVEL 1");
  EXPECT_EQ(playDirector(b.world())->levelText.get()->text, "LEVEL 2");
}

}  // namespace
