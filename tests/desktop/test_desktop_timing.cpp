// Real frame times as game time, and script events in the frames they belong to.
#include <gtest/gtest.h>

#include "apps/desktop/desktop_game.h"
#include "apps/host/script_player.h"
#include "apps/host/session.h"
#include "game/play/controllers.h"
#include "game/play/spawning_objects.h"
#include "game/state/game_state.h"
#include "platform/world.h"

namespace {

host::ScriptEvent at(double time, const std::string& text) {
  host::ScriptEvent e;
  EXPECT_EQ(host::parseEvent(text, false, e), "");
  e.time = time;
  return e;
}

TEST(DesktopTiming, RealFrameTimesAreMicrosecondsAndAStallIsClamped) {
  struct Case {
    uint64_t delta, frequency;
    int64_t ticks;
  };
  const Case cases[] = {
      {0, 1'000'000'000, 1},                   // never a frame of no time
      {16'666'667, 1'000'000'000, 16'666},     // 60 Hz
      {4'166'667, 1'000'000'000, 4'166},       // 240 Hz
      {33'333, 1'000'000, 33'333},             // 30 Hz, another counter rate
      {50'000'001, 1'000'000'000, 50'000},     // just over the limit
      {5'000'000'000, 1'000'000'000, 50'000},  // a five second stall
      {10, 0, 1},                              // no counter
  };
  for (const Case& c : cases)
    EXPECT_EQ(desktop::frameTicks(c.delta, c.frequency), c.ticks)
        << c.delta << " / " << c.frequency;
}

TEST(DesktopTiming, FixedStepEventsLandInTheSimulatorsFrames) {
  host::ScriptPlayer player(
      {at(0.5, "press 0 0"), at(0.0, "state"), at(1.0 / 60, "release"), at(0.51, "back")}, 60);
  EXPECT_EQ(player.due(0, 0).size(), 0u);
  const auto first = player.due(1, 0);  // frame 1 takes the events at 0 and at 1/60
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].kind, host::ScriptEvent::Kind::State);
  EXPECT_EQ(first[1].kind, host::ScriptEvent::Kind::Release);
  EXPECT_EQ(player.due(29, 0).size(), 0u);
  EXPECT_EQ(player.due(30, 0).size(), 1u);  // 0.5 s is frame 30
  EXPECT_EQ(player.due(31, 0).size(), 1u);  // 0.51 s: the first frame at or after it
  EXPECT_TRUE(player.finished());
}

TEST(DesktopTiming, RealTimeEventsRunInTheFrameThatReachesThem) {
  host::ScriptPlayer player({at(0.5, "press 0 0"), at(0.5, "release"), at(0.7, "back")}, 0);
  EXPECT_EQ(player.due(1, 0.49).size(), 0u);
  EXPECT_EQ(player.due(2, 0.5).size(), 2u);
  EXPECT_EQ(player.due(3, 0.69).size(), 0u);
  EXPECT_EQ(player.due(4, 0.9).size(), 1u);
  EXPECT_DOUBLE_EQ(player.lastTime(), 0.7);
}

// The same attempt played with real-time ticks at 30 and at 240 frames a second.
struct Played {
  int score;
  qf::Vec3 position;
  bool running;
};
Played playAt(int hz) {
  host::Options o;
  o.level = 1;
  o.invulnerable = true;
  host::Session session(o);
  std::string error;
  EXPECT_TRUE(session.start({}, 1'000'000, error)) << error;
  host::ScriptPlayer script({at(0.5, "press 0 -1.83"), at(0.6, "drag 0.5 -1.83"),
                             at(3.0, "drag -0.7 -1.5"), at(6.0, "drag 0.9 -2.2")},
                            0);
  qf::World& w = session.world();
  const int64_t step = 1'000'000 / hz;
  int64_t frame = 0;
  while (w.time() < 9.0) {
    for (const host::ScriptEvent& e :
         script.due(++frame, static_cast<double>(w.clock().now() + step) / 1e6))
      session.post(e);
    w.frame(step);
  }
  const game::GameState& state = game::gameState(w);
  const qf::SceneObject* c = state.character.get();
  return {state.score, c ? c->position() : qf::Vec3{}, c && c->activeSelf()};
}

TEST(DesktopTiming, TheGameIsTheSameAt30And240Hertz) {
  const Played slow = playAt(30), fast = playAt(240);
  EXPECT_EQ(slow.score, 9);
  EXPECT_EQ(fast.score, slow.score);
  EXPECT_TRUE(slow.running);
  EXPECT_TRUE(fast.running);
  EXPECT_NEAR(fast.position.x, slow.position.x, 1e-4);
  EXPECT_NEAR(fast.position.y, slow.position.y, 1e-4);
}

}  // namespace
