// The tweening facility: kinds, loop modes, exact timing at any rate, order of tweens on one
// property, and what happens to tweens of paused, cancelled and destroyed objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "game/game_config.h"
#include "platform/tween.h"
#include "platform/type_registry.h"
#include "platform/world.h"

namespace qf {
namespace {

// A clock: ticks per second and the ticks of one frame (a real-time run uses
// microseconds and frames that do not divide the durations).
struct ClockKind {
  const char* name;
  int64_t ticksPerSecond;
  // Must stay small enough for a test to see the motion between its probes. The last frame of a
  // run may be shorter than this, see runTo.
  int64_t frameTicks;
};

// GoogleTest finds this by argument lookup when it prints a test parameter, so a failure shows the
// clock's name instead of the raw bytes of the struct.
void PrintTo(const ClockKind& c, std::ostream* os) { *os << c.name; }

// Tests pick entries by index: 1 is the default 60 fps clock of Field and 2 the 120 fps one, so a
// new clock belongs at the end.
const ClockKind kClocks[] = {
    {"fps30", 30, 1}, {"fps60", 60, 1}, {"fps120", 120, 1}, {"micros", 1000000, 16667}};

class Field {
 public:
  explicit Field(ClockKind clock = kClocks[1])
      : clock_(clock), world_(types_, Services{}, gameConfig().stage, clock.ticksPerSecond) {}

  World& world() { return world_; }
  Tweens& tweens() { return world_.tweens(); }
  SceneObject& make(const std::string& name = "part") { return world_.createObject(name); }

  // Runs frames until `seconds` of game time have passed since the field was made; the
  // last frame is cut short so the clock lands on that time exactly.
  void runTo(double seconds) {
    const int64_t target = world_.clock().toTicks(seconds);
    // Times are absolute, so a target already reached runs no frame. With the microsecond clock
    // 0.8 s takes 47 full frames (783349 ticks) and a last one of 16651 instead of 16667.
    while (world_.clock().now() < target)
      world_.frame(std::min(clock_.frameTicks, target - world_.clock().now()));
  }
  double now() const { return world_.clock().seconds(); }

 private:
  ClockKind clock_;
  // Declared before world_, which is constructed from it and has to be destroyed first.
  TypeRegistry types_;
  World world_;
};

// The start value is not part of the spec: the tween takes it from the object when it is started.
// The y and z of the value stay 0 and do not move the object.
TweenSpec moveX(float x, double duration, LoopMode loop, int times = 1) {
  TweenSpec s;
  s.kind = TweenKind::MoveX;
  s.value = {x, 0, 0};
  s.duration = duration;
  s.loop = loop;
  s.times = times;
  return s;
}

// The angle travels in value.x, because the spec is built by moveX and then only its kind is
// changed.
TweenSpec rotateZ(float angle, double duration, LoopMode loop) {
  TweenSpec s = moveX(angle, duration, loop);
  s.kind = TweenKind::RotateZ;
  return s;
}

// Here value holds the axis, world z, and the turn goes in the separate angle field, unlike
// rotateZ.
TweenSpec rotateAround(float angle, double duration, LoopMode loop) {
  TweenSpec s;
  s.kind = TweenKind::RotateAround;
  s.value = {0, 0, 1};
  s.angle = angle;
  s.duration = duration;
  s.loop = loop;
  return s;
}

// All three components are targets, so a z of 0 in the value flattens the object rather than
// leaving its z scale alone.
TweenSpec scale(Vec3 to, double duration, LoopMode loop, int times = 1) {
  TweenSpec s;
  s.kind = TweenKind::Scale;
  s.value = to;
  s.duration = duration;
  s.loop = loop;
  s.times = times;
  return s;
}

float zAngle(const SceneObject& o) { return toEuler(o.rotation()).z; }

// Angles compared on the circle.
::testing::AssertionResult sameAngle(float actual, float expected, float tol = 0.05f) {
  // The difference is folded so that both ways round the circle count: 359.99 against 0 differs by
  // 359.99, but 360 minus that is 0.01, which passes.
  const float d = std::fmod(std::fabs(actual - expected), 360.0f);
  if (std::min(d, 360.0f - d) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not " << expected << " (mod 360)";
}

// ---------------------------------------------------------------- rotate-Z target rule

TEST(RotateZTarget, NearestOfAngleAndItsTurnsTiesNeverKeepTheAngle) {
  struct Case {
    float start, asked, target;
  };
  // The candidates are the asked angle and that angle one turn up or down, and the one nearest the
  // start wins. From 0, 1000 becomes 640 and not -80, since just one turn is tried. From 0, 180
  // and -180 are equally far, and the tie goes to -180, the one that was not asked.
  const Case cases[] = {
      {0, 200, -160}, {0, -200, 160},   {0, 500, 140},  {0, -500, -140},
      {0, 1000, 640}, {0, -1000, -640}, {0, 90, 90},    {0, -50, -50},
      {0, 180, -180}, {0, -180, 180},   {350, 10, 370}, {10, 350, -10},
      {180, 0, 360},  {270, 90, 450},   {90, 270, -90}, {359, 0, 360},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Tweens::rotateZTarget(c.start, c.asked), c.target)
        << "start " << c.start << ", asked " << c.asked;
}

TEST(RotateZ, TurnsTheWorldAngleThroughTheNearestTarget) {
  struct Case {
    float asked;
    float atQuarter, atHalf;  // world z angle, [0, 360)
  };
  // 200 turns backwards through -160, 1000 forwards through 640.
  const Case cases[] = {
      {200, 320, 280}, {1000, 160, 320}, {90, 22.5f, 45}, {-50, 347.5f, 335}, {180, 315, 270}};
  // The expected angles are fractions of the target folded into one turn: for 200 a quarter of
  // -160 is -40, which reads 320, and half is -80, which reads 280.
  for (const Case& c : cases) {
    Field f;
    SceneObject& o = f.make();
    f.tweens().start(o, rotateZ(c.asked, 1.0, LoopMode::Times));
    f.runTo(0.25);
    EXPECT_TRUE(sameAngle(zAngle(o), c.atQuarter)) << "asked " << c.asked;
    f.runTo(0.5);
    EXPECT_TRUE(sameAngle(zAngle(o), c.atHalf)) << "asked " << c.asked;
    f.runTo(1.0);
    // The target may be a whole turn away from what was asked, 640 for 1000, so the end is
    // compared on the circle.
    EXPECT_TRUE(sameAngle(zAngle(o), c.asked)) << "asked " << c.asked;
  }
}

TEST(RotateZ, DrivesTheWorldAngleAndKeepsTheOtherAngles) {
  Field f;
  SceneObject& parent = f.make("parent");
  // The child starts with no turn of its own and a world angle of 90. Going to world 180 passes
  // 135 half way and leaves a local angle of 90, the parent supplying the rest.
  parent.setRotation(angleAxis(90, {0, 0, 1}));
  SceneObject& child = f.world().createObject("child", &parent);
  ASSERT_TRUE(sameAngle(zAngle(child), 90));
  f.tweens().start(child, rotateZ(180, 1.0, LoopMode::Times));
  f.runTo(0.5);
  EXPECT_TRUE(sameAngle(zAngle(child), 135));
  f.runTo(1.0);
  EXPECT_TRUE(sameAngle(zAngle(child), 180));
  EXPECT_TRUE(sameAngle(toEuler(child.localRotation()).z, 90));

  SceneObject& tilted = f.make("tilted");
  tilted.setRotation(fromEuler({20, 30, 10}));
  f.tweens().start(tilted, rotateZ(100, 1.0, LoopMode::Times));
  // The clock already stands at 1.0 here, so the one-second tween ends at 2.0.
  f.runTo(2.0);
  const Vec3 e = toEuler(tilted.rotation());
  EXPECT_NEAR(e.x, 20, 0.01);
  EXPECT_NEAR(e.y, 30, 0.01);
  EXPECT_NEAR(e.z, 100, 0.01);
}

// ---------------------------------------------------------------- loop modes and timing

class TweenClock : public ::testing::TestWithParam<ClockKind> {};

TEST_P(TweenClock, PingPongIsExactlyAtEachEndOnTime) {
  Field f(GetParam());
  SceneObject& o = f.make();
  o.setPosition({0, 2, 3});
  f.tweens().start(o, moveX(1.8f, 0.8, LoopMode::PingPong));
  struct Probe {
    double at;
    float x;
  };
  // An odd number of 0.8 s legs ends at the target and an even number at the start: 40.8 s is 51
  // legs, 41.6 s is 52. The comparison is exact, so error that builds up over the legs would fail
  // it.
  const Probe ends[] = {{0.8, 1.8f}, {1.6, 0},     {2.4, 1.8f}, {3.2, 0},
                        {4.0, 1.8f}, {40.8, 1.8f}, {41.6, 0}};
  for (const Probe& p : ends) {
    f.runTo(p.at);
    EXPECT_EQ(o.position().x, p.x) << "at " << p.at << " s";
  }
  f.runTo(42.0);  // half way out again
  EXPECT_NEAR(o.position().x, 0.9, 1e-5);
  EXPECT_EQ(o.position().y, 2.0f);
  EXPECT_EQ(o.position().z, 3.0f);
}

TEST_P(TweenClock, RestartJumpsBackAndCarriesLeftoverTime) {
  Field f(GetParam());
  SceneObject& o = f.make();
  f.tweens().start(o, moveX(1.8f, 0.8, LoopMode::Restart));
  struct Probe {
    double at;
    float x;
  };
  // In the frame where a pass ends the part already shows the start of the next one, hence 0 and
  // not 1.8 at 0.8 s. At 16.2 s, 20 passes are over and 0.2 s of the next has run, a quarter of
  // 1.8.
  const Probe probes[] = {{0.4, 0.9f}, {0.8, 0}, {1.0, 0.45f}, {1.4, 1.35f}, {16.2, 0.45f}};
  for (const Probe& p : probes) {
    f.runTo(p.at);
    EXPECT_NEAR(o.position().x, p.x, 1e-5) << "at " << p.at << " s";
  }
}

TEST_P(TweenClock, TimesStopsAtTheTargetAfterItsPasses) {
  Field f(GetParam());
  SceneObject& o = f.make();
  f.tweens().start(o, moveX(1.8f, 0.8, LoopMode::Times, 3));
  f.runTo(2.0);  // half way through the third pass
  EXPECT_NEAR(o.position().x, 0.9, 1e-5);
  EXPECT_EQ(f.tweens().count(o), 1u);
  f.runTo(2.4);
  EXPECT_EQ(o.position().x, 1.8f);
  EXPECT_EQ(f.tweens().count(o), 0u);
  // Moving the part by hand after the tween has ended shows that nothing writes to it any more; a
  // tween still alive would pull it back to 1.8.
  o.setPosition({-1, 0, 0});
  f.runTo(3.0);
  EXPECT_EQ(o.position().x, -1.0f);
}

// The clock names become part of the test names, so they must be unique and contain no punctuation
// or spaces.
INSTANTIATE_TEST_SUITE_P(Clocks, TweenClock, ::testing::ValuesIn(kClocks),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(TweenTiming, ProgressIsTheElapsedTimeOverTheDurationAtEveryFrameRate) {
  // 0.6 s and 0.7 s are not whole frames at 72 or 144 fps: nothing is rounded to them.
  for (const int64_t fps : {30, 60, 72, 144, 240}) {
    SCOPED_TRACE(fps);
    // At 72 fps a 0.6 s pass is 43.2 frames. Rounded to 43, it would gain 0.2 frames a pass, 7
    // frames over the 35 passes checked below.
    Field f({"fixed", fps, 1});
    SceneObject& restart = f.make("restart");
    SceneObject& swing = f.make("swing");
    f.tweens().start(restart, moveX(1.8f, 0.6, LoopMode::Restart));
    f.tweens().start(swing, moveX(1.8f, 0.7, LoopMode::PingPong));
    f.runTo(1.0);
    EXPECT_NEAR(restart.position().x, 1.8 * 0.4 / 0.6, 1e-5);  // 0.4 s into its second pass
    EXPECT_NEAR(swing.position().x, 1.8 * 0.4 / 0.7, 1e-5);    // 0.4 s from its start, coming back
    f.runTo(21.0);
    EXPECT_NEAR(restart.position().x, 0, 1e-5) << "35 whole passes";
    EXPECT_NEAR(swing.position().x, 0, 1e-5) << "15 whole cycles";
  }
}

TEST(TweenTiming, StartValueIsTakenAtStartAndTheFirstMoveIsNextFrame) {
  Field f;
  SceneObject& o = f.make();
  o.setPosition({1, 0, 0});
  f.tweens().start(o, moveX(7, 1.0, LoopMode::Times));
  o.setPosition({0, 0, 0});  // too late: the start value is already 1
  f.tweens().advance();      // a second advance within the frame it was started in
  EXPECT_EQ(o.position().x, 0.0f);
  f.world().frame();  // one tick of 60
  // One frame of the way from 1 to 7 gives 1.1. Had the start value been read at the first move,
  // it would be 7 / 60, about 0.117.
  EXPECT_NEAR(o.position().x, 1 + 6.0 / 60, 1e-5);
}

TEST(TweenTiming, ZeroDurationShowsTheTargetWithoutHanging) {
  // A zero duration can neither be divided by nor used up by elapsed time, so it needs its own
  // path. The two endless modes hold the target and stay counted, while Times ends even though
  // three passes were asked for.
  for (LoopMode loop : {LoopMode::PingPong, LoopMode::Restart, LoopMode::Times}) {
    Field f;
    SceneObject& o = f.make();
    f.tweens().start(o, moveX(4, 0.0, loop, 3));
    f.runTo(0.5);
    EXPECT_EQ(o.position().x, 4.0f) << static_cast<int>(loop);
    EXPECT_EQ(f.tweens().count(o), loop == LoopMode::Times ? 0u : 1u);
  }
}

// ---------------------------------------------------------------- tweens on one property

TEST(TweensOnOneProperty, TheLaterStartedWritesLast) {
  Field f;
  SceneObject& o = f.make();
  f.tweens().start(o, moveX(6, 1.0, LoopMode::Restart));
  f.runTo(0.5);
  ASSERT_NEAR(o.position().x, 3, 1e-5);
  f.tweens().start(o, moveX(-3, 1.0, LoopMode::Restart));  // from 3
  f.runTo(1.0);
  EXPECT_NEAR(o.position().x, 0, 1e-5);
  // Starting a second tween on the same property does not replace the first; both keep running.
  EXPECT_EQ(f.tweens().count(o), 2u);
}

TEST(TweensOnOneProperty, TwoStartedInOneStepShowTheSecondTarget) {
  Field f;
  SceneObject& o = f.make();
  f.tweens().start(o, moveX(5, 1.0, LoopMode::PingPong));
  f.tweens().start(o, moveX(-5, 1.0, LoopMode::PingPong));
  // Neither tween has moved the part when the other starts, so both begin at 0. The first alone
  // would give positive values, so the negative ones show that the second wins in each frame of
  // the leg.
  for (int i = 1; i <= 60; ++i) {
    f.world().frame();
    ASSERT_NEAR(o.position().x, -5.0 * i / 60, 1e-4) << "frame " << i;
  }
}

TEST(TweensOnOneProperty, SecondMoveOneLegLaterTurnsTheMoveIntoASwing) {
  Field f;
  f.runTo(1.0);
  SceneObject& part = f.make();
  part.setPosition({0, 4, 0});
  f.tweens().start(part, moveX(1.8f, 0.8, LoopMode::PingPong));
  f.runTo(1.8);
  ASSERT_EQ(part.position().x, 1.8f);
  // This one starts from 1.8, where the first has just arrived, so it swings between 1.8 and 0.8.
  // The first still runs towards 0 and back underneath, but its values are overwritten before they
  // can be seen.
  f.tweens().start(part, moveX(0.8f, 0.8, LoopMode::PingPong));
  float lo = 1e9f, hi = -1e9f;
  // The small margin keeps a rounding difference in the seconds from adding a frame past 10 s.
  while (f.now() < 10.0 - 1e-9) {
    f.world().frame();
    lo = std::min(lo, part.position().x);
    hi = std::max(hi, part.position().x);
  }
  EXPECT_EQ(lo, 0.8f);
  EXPECT_EQ(hi, 1.8f);
  f.runTo(10.6);  // 8.8 s after the second start: 11 legs, at its far end
  EXPECT_EQ(part.position().x, 0.8f);
  f.runTo(11.4);
  EXPECT_EQ(part.position().x, 1.8f);
  EXPECT_EQ(part.position().y, 4.0f);
}

// ---------------------------------------------------------------- rotate-around

TEST(RotateAround, RestartOf360OverTwoSecondsSpinsAt180DegreesPerSecond) {
  Field f;
  SceneObject& o = f.make();
  o.setRotation(angleAxis(30, {0, 0, 1}));
  o.setPosition({1, 2, 0});
  f.tweens().start(o, rotateAround(360, 2.0, LoopMode::Restart));
  // Six seconds cover three passes. A full turn ends in the orientation it began with, so the jump
  // back at each restart does not show.
  for (int q = 1; q <= 24; ++q) {
    const double t = q * 0.25;
    f.runTo(t);
    EXPECT_TRUE(sameAngle(zAngle(o), static_cast<float>(30 + 180 * t))) << "at " << t << " s";
  }
  EXPECT_EQ(o.position().x, 1.0f);
  EXPECT_EQ(o.position().y, 2.0f);
}

TEST(RotateAround, TurnsAboutTheWorldAxisNotTheObjectsOwn) {
  Field f;
  SceneObject& o = f.make();
  o.setRotation(angleAxis(90, {1, 0, 0}));  // tipped out of the play field
  f.tweens().start(o, rotateAround(360, 1.0, LoopMode::Restart));
  f.runTo(0.25);
  // Turning about the object's own tipped axis would swing its x side towards world z; about the
  // world axis it swings towards y.
  const Vec3 side = o.rotation().rotate({1, 0, 0});
  EXPECT_NEAR(side.x, 0, 1e-5);
  EXPECT_NEAR(side.y, 1, 1e-5);
  EXPECT_NEAR(side.z, 0, 1e-5);
}

TEST(RotateAround, PingPongTurnsOneWayThenBack) {
  struct Probe {
    double at;
    float angle;
  };
  // 1.3 s legs: a quarter of a leg is 0.325 s, whole frames at 120 fps.
  const Probe forward[] = {{0.325, 90}, {0.65, 180}, {0.975, 270}, {1.3, 0},   {1.625, 270},
                           {1.95, 180}, {2.275, 90}, {2.6, 0},     {2.925, 90}};
  for (float angle : {360.0f, -360.0f}) {
    Field f(kClocks[2]);
    SceneObject& o = f.make();
    f.tweens().start(o, rotateAround(angle, 1.3, LoopMode::PingPong));
    for (const Probe& p : forward) {
      f.runTo(p.at);
      // A negative turn mirrors the table: a quarter of -360 is -90, which reads 270.
      const float expected = angle > 0 ? p.angle : 360 - p.angle;
      EXPECT_TRUE(sameAngle(zAngle(o), expected)) << "angle " << angle << " at " << p.at;
    }
  }
}

TEST(RotateAround, ComposesWithMoveXAndScaleOnOnePart) {
  Field f;
  SceneObject& parent = f.make("wave");
  parent.setPosition({0, 5, 0});
  SceneObject& part = f.world().createObject("part", &parent);
  part.setLocalPosition({0, -1, 0});
  f.tweens().start(part, moveX(3, 1.0, LoopMode::PingPong));
  f.tweens().start(part, rotateAround(360, 1.0, LoopMode::Restart));
  f.tweens().start(part, scale({2, 2, 1}, 1.0, LoopMode::PingPong));
  f.runTo(0.5);
  EXPECT_NEAR(part.position().x, 1.5, 1e-5);
  EXPECT_NEAR(part.position().y, 4, 1e-5);
  EXPECT_TRUE(sameAngle(zAngle(part), 180));
  EXPECT_NEAR(part.localScale().x, 1.5, 1e-5);
  // The modes now differ: the move is a quarter of the way back, 3 * 0.75 = 2.25, while the spin
  // is a quarter into its second turn. The y stays 4 because the part turns in place and does not
  // orbit its parent.
  f.runTo(1.25);
  EXPECT_NEAR(part.position().x, 2.25, 1e-5);
  EXPECT_NEAR(part.position().y, 4, 1e-5);
  EXPECT_TRUE(sameAngle(zAngle(part), 90));
}

// ---------------------------------------------------------------- scale

TEST(Scale, FivePassesOfOneSecondEndAtTheTargetAndStop) {
  Field f;
  SceneObject& star = f.make("star2");
  f.tweens().start(star, scale({1.3f, 1.3f, 0}, 1.0, LoopMode::Times, 5));
  // Half way through the fifth pass the scale is again half way from 1 to 1.3. Passes repeat from
  // the same start value and do not build on each other.
  f.runTo(4.5);
  EXPECT_NEAR(star.localScale().x, 1.15, 1e-5);
  EXPECT_NEAR(star.localScale().z, 0.5, 1e-5);
  f.runTo(5.0);
  EXPECT_TRUE(star.localScale() == (Vec3{1.3f, 1.3f, 0}));
  EXPECT_EQ(f.tweens().count(star), 0u);
  EXPECT_EQ(f.tweens().runningCount(), 0u);
}

TEST(Scale, ScaleYLeavesXAndZ) {
  Field f;
  SceneObject& o = f.make();
  o.setLocalScale({2, 1, 3});
  TweenSpec s;
  s.kind = TweenKind::ScaleY;
  // The zeros for x and z are ignored by this kind, which the final scale of 2, 3, 3 shows.
  s.value = {0, 3, 0};
  s.duration = 1.0;
  s.loop = LoopMode::PingPong;
  f.tweens().start(o, s);
  f.runTo(0.5);
  EXPECT_NEAR(o.localScale().y, 2, 1e-5);
  f.runTo(1.0);
  EXPECT_TRUE(o.localScale() == (Vec3{2, 3, 3}));
}

TEST(MoveX, DrivesTheWorldXOfAChild) {
  Field f;
  SceneObject& parent = f.make("wave");
  parent.setPosition({10, 5, 0});
  parent.setLocalScale({2, 2, 1});
  SceneObject& part = f.world().createObject("part", &parent);
  // The parent's scale and position put the part at world x 10 + 2 * 1 = 12 and y 5 + 2 * 1 = 7.
  // Half way to world 0 is therefore 6, and y has to stay 7.
  part.setLocalPosition({1, 1, 0});
  f.tweens().start(part, moveX(0, 1.0, LoopMode::Times));
  f.runTo(0.5);
  EXPECT_NEAR(part.position().x, 6, 1e-5);
  f.runTo(1.0);
  EXPECT_NEAR(part.position().x, 0, 1e-5);
  EXPECT_NEAR(part.position().y, 7, 1e-5);
}

// ---------------------------------------------------------------- lifetime and control

TEST(TweenLifetime, ATweenOfADestroyedObjectEndsQuietly) {
  Field f;
  SceneObject& gone = f.make("gone");
  SceneObject& stays = f.make("stays");
  f.tweens().start(gone, moveX(5, 1.0, LoopMode::PingPong));
  f.tweens().start(gone, rotateAround(360, 1.0, LoopMode::Restart));
  f.tweens().start(stays, moveX(5, 1.0, LoopMode::PingPong));
  f.runTo(0.2);
  f.world().destroy(gone);
  EXPECT_EQ(f.tweens().count(gone), 2u);  // kept until the object is really gone
  f.runTo(1.0);
  EXPECT_EQ(f.tweens().runningCount(), 1u);
  EXPECT_NEAR(stays.position().x, 5, 1e-5);
}

TEST(TweenControl, PauseAndCancelOneObject) {
  Field f;
  SceneObject& a = f.make("a");
  SceneObject& b = f.make("b");
  f.tweens().start(a, moveX(10, 1.0, LoopMode::Times));
  f.tweens().start(b, moveX(10, 1.0, LoopMode::Times));
  f.runTo(0.2);
  f.tweens().pause(a);
  f.runTo(0.5);
  // The pause froze the part at 0.2 s. A paused tween is still in count but no longer in
  // runningCount.
  EXPECT_NEAR(a.position().x, 2, 1e-5);
  EXPECT_NEAR(b.position().x, 5, 1e-5);
  EXPECT_EQ(f.tweens().count(a), 1u);
  EXPECT_EQ(f.tweens().runningCount(), 1u);
  f.tweens().resume(a);  // goes on from where it stopped
  f.tweens().cancel(b);
  // The resumed part gets 0.3 s more of its own time, from 2 to 5. The cancelled one stays at 5,
  // neither put back nor sent to its target.
  f.runTo(0.8);
  EXPECT_NEAR(a.position().x, 5, 1e-5);
  EXPECT_NEAR(b.position().x, 5, 1e-5);
  EXPECT_EQ(f.tweens().count(b), 0u);
}

TEST(TweenControl, CancelAllAndPauseAllThenNewTweensRun) {
  Field f;
  SceneObject& obstacle = f.make("obstacle");
  SceneObject& star = f.make("star");
  f.tweens().start(obstacle, moveX(10, 1.0, LoopMode::PingPong));
  f.tweens().start(star, moveX(10, 1.0, LoopMode::PingPong));
  f.tweens().pauseAll();
  f.runTo(0.5);
  EXPECT_EQ(obstacle.position().x, 0.0f);
  EXPECT_EQ(f.tweens().runningCount(), 0u);
  EXPECT_EQ(f.tweens().count(obstacle), 1u);
  f.tweens().cancelAll();
  // Pausing acts on the tweens that exist at the call and is not a lasting mode: with none left it
  // does nothing, and the scale started next runs as usual.
  f.tweens().pauseAll();
  EXPECT_EQ(f.tweens().count(obstacle), 0u);
  f.tweens().start(star, scale({1.3f, 1.3f, 0}, 1.0, LoopMode::Times, 5));
  f.runTo(1.0);
  EXPECT_NEAR(star.localScale().x, 1.15, 1e-5);
  f.tweens().resumeAll();  // nothing left that was paused
  EXPECT_EQ(f.tweens().runningCount(), 1u);
}

TEST(TweenControl, ResumeAllWakesEveryPausedTween) {
  Field f;
  SceneObject& a = f.make("a");
  SceneObject& b = f.make("b");
  f.tweens().start(a, moveX(10, 1.0, LoopMode::Times));
  f.tweens().start(b, moveX(10, 1.0, LoopMode::Times));
  f.tweens().pauseAll();
  f.runTo(0.5);
  f.tweens().resumeAll();
  // Half a second of pause is not made up for: just the 0.2 s since resuming count, which gives 2.
  f.runTo(0.7);
  EXPECT_NEAR(a.position().x, 2, 1e-5);
  EXPECT_NEAR(b.position().x, 2, 1e-5);
}

}  // namespace
}  // namespace qf
