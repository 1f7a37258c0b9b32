// What the play scene and the menu show beyond the game's rules: the end of an attempt
// (where and why), the goal bar, the hint kept clear of the character, the level
// select's best scores and the all-levels popup's score. Sessions driven frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include "apps/host/pointer_place.h"
#include "apps/host/session.h"
#include "game/frontend/level_bests.h"
#include "game/play/controllers.h"
#include "game/play/ending_cue.h"
#include "game/play/goal_progress.h"
#include "game/play/spawning_objects.h"
#include "game/state/game_state.h"
#include "platform/physics.h"
#include "platform/settings_store.h"
#include "platform/shape.h"
#include "platform/ui.h"

namespace {

// Runs the game in a host session and steps its world frame by frame, looking at named scene
// objects after chosen numbers of frames. A Scene starts in the given level, or on the way to the
// menu without one, with its settings in memory and no network. Tests then bring an attempt to its
// end by planting an obstacle, lifting the pointer or holding on until the goal, and check what
// appears and when. Waits are counted at 60 frames a second, so 36 frames are 0.6 s. Some rules,
// such as the contact point and the bar's fraction, are also called directly.
class Scene {
 public:
  explicit Scene(std::optional<int> level) {
    host::Options o;
    o.level = level;
    o.network = qf::Reachability::NotReachable;
    session_ = std::make_unique<host::Session>(o);
    qf::Services services;
    services.settings = &settings;
    std::string error;
    // A constructor cannot use ASSERT, so a failed start is thrown with the session's own message
    // and ends the test.
    if (!session_->start(services, 0, error)) throw std::runtime_error(error);
  }
  qf::World& world() { return session_->world(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world().frame(1);
  }
  // Throws with the name when the object is missing, so callers can use the reference without a
  // null check. The object stays the world's.
  qf::SceneObject& object(const std::string& name) {
    qf::SceneObject* o = world().findByName(name);
    if (!o) throw std::runtime_error("no object " + name);
    return *o;
  }
  qf::Label& label(const std::string& name) { return *object(name).getComponent<qf::Label>(); }
  // Presses at a fixed point of the field, converted to pointer coordinates through the stage, and
  // runs one frame so the game takes the press. The pointer stays down until a test calls
  // pointerUp.
  void hold() {
    world().input().pointerDown(host::pointerOnField(world().stage(), 0, {0, -1.83f}));
    frames(1);
  }
  // An obstacle of its own: a ball of `radius` at `at`, drawn.
  qf::SceneObject& rock(qf::Vec2 at, float radius) {
    // The tag makes it an obstacle to the game. Collider and shape get the same radius, so what is
    // seen is what hits, and the shape gives the ending something to mark.
    qf::SceneObject& r = world().createObject("rock");
    r.setTag("obstacle");
    r.setLocalPosition({at.x, at.y, 0});
    auto collider = std::make_unique<qf::Collider>();
    collider->editGeometry().radius = radius;
    r.addComponent(std::move(collider), "Collider");
    auto shape = std::make_unique<qf::Shape>();
    shape->editGeometry().radius = radius;
    shape->color = {0.2f, 0.3f, 0.4f, 1};
    r.addComponent(std::move(shape), "Shape");
    return r;
  }
  // The highest layer of the shapes under `o`.
  int topLayer(const qf::SceneObject& o) {
    // INT32_MIN stands for nothing drawn: it loses to the layer of whatever shape is found on the
    // object or, through the recursion, on its children.
    int top = INT32_MIN;
    for (const qf::Shape* sh : o.getComponents<qf::Shape>()) top = std::max(top, sh->layer);
    for (const auto& c : o.children()) top = std::max(top, topLayer(*c));
    return top;
  }

  // Declared before session_ because members are destroyed in reverse order: the session, which
  // was handed a pointer to this store, goes first.
  qf::MemorySettings settings;

 private:
  std::unique_ptr<host::Session> session_;
};

// ------------------------------------------------------------------ the end of an attempt

TEST(EndOfAttempt, AHitHoldsTheFieldStillWithThePartAndTheCharacterMarkedThenThePopupComesIn) {
  Scene s(1);
  s.hold();
  s.frames(30);
  // The character is at x 0 and reaches about 0.33 with its rim, so a side at 0.25 (0.45 less the
  // radius 0.2) already overlaps it and the next frame brings the hit.
  qf::SceneObject& rock = s.rock({0.45f, -1.83f}, 0.2f);  // its near side at x 0.25
  s.frames(1);
  ASSERT_FALSE(game::gameState(s.world()).running()) << "the game over is in this frame, as ever";
  EXPECT_FALSE(s.object("GameOverPopUp").activeSelf()) << "the field is seen first";
  EXPECT_EQ(s.label("GameOverReason").text, "HIT!");
  qf::SceneObject& burst = s.object("HitBurst");
  EXPECT_TRUE(burst.activeSelf());
  EXPECT_FALSE(s.object("LetGoBurst").activeSelf());
  EXPECT_NEAR(burst.position().x, 0.25f, 0.02f);
  EXPECT_NEAR(burst.position().y, -1.83f, 0.02f);
  // The part that hit and the character are marked, and both stay where they were.
  const qf::Shape& part = *rock.getComponent<qf::Shape>();
  // The expected colours are read from the cue itself, so choosing other colours does not break
  // the test.
  const EndingCue& cue = *s.world().findComponents<EndingCue>().at(0);
  EXPECT_EQ(part.color.r, cue.partColor.r);
  EXPECT_EQ(part.outline.g, cue.partOutline.g);
  qf::SceneObject& mark = s.object("CharacterMark");
  EXPECT_TRUE(mark.activeSelf());
  qf::SceneObject& character = *game::gameState(s.world()).character.get();
  EXPECT_TRUE(character.activeSelf());
  EXPECT_NEAR(mark.position().x, character.position().x, 1e-5);

  // The burst grows and fades for 0.4 s; the popup comes in at 0.6 s, over the burst's
  // layers, the still field and the marks, which stay.
  const float first = burst.localScale().x;
  // Counted from the hit, the checks fall at 12 frames (0.2 s, burst growing), 25 (just past 0.4
  // s, burst gone, popup not yet in) and 36 (0.6 s, popup in).
  s.frames(12);
  EXPECT_TRUE(burst.activeSelf());
  EXPECT_GT(burst.localScale().x, first);
  s.frames(13);
  EXPECT_FALSE(burst.activeSelf());
  EXPECT_FALSE(s.object("GameOverPopUp").activeSelf());
  s.frames(11);
  ASSERT_TRUE(s.object("GameOverPopUp").activeSelf()) << "36 frames: 0.6 s";
  // Layers are compared because the burst is already inactive here and the two are not on screen
  // together.
  EXPECT_LT(s.topLayer(burst), s.object("GameOverPopUp").getComponent<qf::Image>()->layer);
  EXPECT_TRUE(rock.activeSelf());
  EXPECT_TRUE(mark.activeSelf());
}

TEST(EndOfAttempt, LettingGoShowsItAtTheCharacterAndSaysSo) {
  // Letting go ends the attempt whether or not the character has been dragged, so both ways are
  // played, each in a fresh scene.
  for (const bool dragged : {true, false}) {
    SCOPED_TRACE(dragged ? "after the first drag" : "before it");
    Scene s(2);
    if (dragged) {
      s.hold();
      // Dragging takes the character away from where it began, so a burst shown at the starting
      // place would fail the position checks below.
      s.world().input().pointerMove(host::pointerOnField(s.world().stage(), 0, {0.8f, -1.2f}));
      s.frames(20);
    } else {
      // No frame runs between this press and the release, so the game meets both in the same
      // frame.
      s.world().input().pointerDown(host::pointerOnField(s.world().stage(), 0, {0, -1.83f}));
    }
    s.world().input().pointerUp();
    s.frames(1);
    EXPECT_EQ(s.label("GameOverReason").text, "LET GO");
    qf::SceneObject& burst = s.object("LetGoBurst");
    EXPECT_TRUE(burst.activeSelf());
    EXPECT_FALSE(s.object("HitBurst").activeSelf());
    const qf::Vec3 at = game::gameState(s.world()).character.get()->position();
    EXPECT_NEAR(burst.position().x, at.x, 1e-4);
    EXPECT_NEAR(burst.position().y, at.y, 1e-4);
    EXPECT_TRUE(s.object("CharacterMark").activeSelf());
    s.frames(36);
    EXPECT_TRUE(s.object("GameOverPopUp").activeSelf());
  }
}

TEST(EndOfAttempt, TheContactIsTheObstaclesPointNearestTheCharacter) {
  Scene s(1);
  qf::World& w = s.world();
  qf::SceneObject& character = *game::gameState(w).character.get();
  character.setPosition({0, 0, 0});
  // With the character at the origin, the wanted points follow from the bar's edges. Beside its
  // end, x runs from 1.2 - 1 = 0.2, giving (0.2, 0). Under its middle, the lower edge is at 0.25 -
  // 0.1 = 0.15, giving (0, 0.15). Turned by 90 degrees, the half length 1 lies along y, so 1.2 - 1
  // gives (0, 0.2). When the bar covers the centre, the centre itself is the answer.
  struct Case {
    const char* what;
    qf::Vec2 at;
    float angle;
    qf::Vec2 want;
  };
  // A bar 2 long and 0.2 high.
  for (const Case c : {Case{"beside its end", {1.2f, 0}, 0, {0.2f, 0}},
                       Case{"under its middle", {0.5f, 0.25f}, 0, {0, 0.15f}},
                       Case{"turned upright", {0, 1.2f}, 90, {0, 0.2f}},
                       Case{"over the centre", {0, 0}, 30, {0, 0}}}) {
    SCOPED_TRACE(c.what);
    qf::SceneObject& bar = w.createObject(c.what);
    bar.setPosition({c.at.x, c.at.y, 0});
    bar.setRotation(qf::fromEuler({0, 0, c.angle}));
    auto collider = std::make_unique<qf::Collider>();
    collider->editGeometry().kind = qf::Geometry::Kind::Box;
    collider->editGeometry().size = {2, 0.2f};
    bar.addComponent(std::move(collider), "Collider");
    const qf::Vec2 p = EndingCue::contactPoint(character, bar);
    EXPECT_NEAR(p.x, c.want.x, 1e-3);
    EXPECT_NEAR(p.y, c.want.y, 1e-3);
    w.destroy(bar);
    s.frames(1);
  }
}

// ------------------------------------------------------------------ the goal in sight

TEST(Goal, TheBarFillsWithTheScoreTowardSixty) {
  // The fraction is the score over 60 and stops at 1: 15 gives 0.25, while 75 would give 1.25 but
  // fills the bar and no more.
  EXPECT_FLOAT_EQ(GoalProgress::fraction(0), 0);
  EXPECT_FLOAT_EQ(GoalProgress::fraction(15), 0.25f);
  EXPECT_FLOAT_EQ(GoalProgress::fraction(60), 1);
  EXPECT_FLOAT_EQ(GoalProgress::fraction(75), 1);

  Scene s(1);
  s.frames(1);
  const qf::ProgressBar& bar = *s.object("GoalBar").getComponent<qf::ProgressBar>();
  EXPECT_FLOAT_EQ(bar.value, 0);
  s.world().setCollisionEvents(false);  // nothing ends this attempt
  s.hold();
  s.frames(20 * 60);
  ASSERT_TRUE(game::gameState(s.world()).running());
  // One further frame lets the bar take up the latest score before the two are compared.
  s.frames(1);
  EXPECT_FLOAT_EQ(bar.value, game::gameState(s.world()).score / 60.0f);
  // More than 0.3 means a score above 18, so a bar and a score that both stayed at 0 cannot pass.
  EXPECT_GT(bar.value, 0.3f);
}

TEST(Goal, ItsMomentShowsTheBannerOnTheClearedFieldUntilTheLevelCompletes) {
  Scene s(1);  // no network: the level completes right after the win moment
  s.world().setCollisionEvents(false);
  s.hold();
  // The score reaches 60 after 59 seconds of holding, not 60, so a wait of 60 * 60 frames would
  // already run into the win moment that is checked here.
  s.frames(59 * 60);  // the 60th point
  ASSERT_EQ(game::gameState(s.world()).score, 60);
  EXPECT_TRUE(s.object("GoalBanner").activeSelf());
  EXPECT_TRUE(s.object("WinBurst").activeSelf());
  EXPECT_TRUE(s.world().findActiveWithTag("obstacle").empty()) << "the field cleared";
  EXPECT_FALSE(s.object("LevelCompletePopUp").activeSelf());
  s.frames(60);  // the win moment's second
  EXPECT_TRUE(s.object("LevelCompletePopUp").activeSelf());
  EXPECT_FALSE(s.object("GoalBanner").activeSelf()) << "the popup has the word now";
}

TEST(Goal, TheHintKeepsClearOfTheCharacter) {
  Scene s(1);
  s.frames(1);
  qf::Label& hint = s.label("TapToHold");
  // `hint` is a reference and its rect moves with the label; `home` is a copy that keeps the first
  // place for comparison.
  const qf::Rect home = hint.rect;
  qf::SceneObject& character = *game::gameState(s.world()).character.get();
  const qf::Stage& stage = s.world().stage();
  // Compares heights on the canvas: the hint must end at or before the character's near edge or
  // begin at or after its far one. The character is captured by reference, so each call uses its
  // present position.
  auto clear = [&] {
    const qf::Vec3 p = character.position();
    const float y = stage.worldToCanvas({p.x, p.y}).y;
    const float r = 0.33f * stage.pixelsPerUnit();  // the body and its rim
    return hint.rect.y + hint.rect.h <= y - r || hint.rect.y >= y + r;
  };
  EXPECT_TRUE(clear()) << "where the scene puts it, above the character";
  EXPECT_FLOAT_EQ(hint.rect.y, home.y);
  // Heights near the middle and far toward both ends: near an end there may be no room on one
  // side, and moving aside must not push the hint off the canvas.
  for (const float y : {-0.9f, 0.2f, 4.0f, -4.4f}) {
    SCOPED_TRACE(y);
    character.setPosition({0, y, 0});
    s.frames(1);
    EXPECT_TRUE(clear());
    EXPECT_GE(hint.rect.y, 0);
    EXPECT_LE(hint.rect.y + hint.rect.h, stage.canvasHeight);
  }
}

// ------------------------------------------------------------------ level select

TEST(LevelSelect, OpenTilesShowTheirBestScoreOnceThereIsOne) {
  // A best of 0 means there is none yet, so the tile shows no text instead of "BEST 0".
  EXPECT_EQ(LevelBests::textFor(0), "");
  EXPECT_EQ(LevelBests::textFor(42), "BEST 42");
  Scene s(std::nullopt);
  // Unlock keys count levels from 0 and score keys from 1: unlock 1 and 2 open levels 2 and 3,
  // while the scores belong to levels 1 and 2. They are set before the menu scene is reached, so
  // its tiles find them.
  s.settings.setInt("Quillfen_Level_is_Unlocked_1", 1);
  s.settings.setInt("Quillfen_Level_is_Unlocked_2", 1);
  s.settings.setInt("Quillfen_Level_highestScore_1", 42);
  s.settings.setInt("Quillfen_Level_highestScore_2", 60);
  // Passes through whatever comes before the menu, for 400 frames at most, so a menu that never
  // arrives cannot hang the test.
  for (int i = 0; i < 400 && s.world().sceneName() != "MainScene"; ++i) s.frames(1);
  s.frames(1);
  auto best = [&](int n) -> qf::Label& {
    // The full path is needed because each level's tile has its own object called "Best".
    return *s.world()
                .findByPath("Canvas/Lockscreen/Levels/Level" + std::to_string(n) +
                            "/Marker/Open/Best")
                ->getComponent<qf::Label>();
  };
  EXPECT_EQ(best(1).text, "BEST 42");
  EXPECT_EQ(best(2).text, "BEST 60");
  EXPECT_EQ(best(3).text, "") << "unlocked, never played";
  EXPECT_EQ(best(4).text, "");
  // 60 is the goal, so level 2 counts as completed and level 1, at 42, does not.
  EXPECT_NE(best(2).color.b, best(1).color.b) << "a completed level's best in its own colour";
}

TEST(AllLevels, ThePopupsScoreIsTheCompletionsScore) {
  Scene s(20);
  s.frames(1);
  qf::Label& score = s.label("AllCompleteScore");
  // No frame runs after this change, so the popup's label must look up the other label's text at
  // the moment it is asked. That is why shownText() is checked and not the label's own text.
  s.label("CompleteScore").text = "61";
  EXPECT_EQ(score.shownText(), "61");
  EXPECT_FALSE(s.object("AllCompleteBestPopup").activeSelf()) << "the best is shown once";
}

}  // namespace
