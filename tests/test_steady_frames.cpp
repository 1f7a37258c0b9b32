// Steady play makes no garbage: over the second half of a level 19 attempt (held, without
// harm) every frame in which nothing is created allocates nothing. And once the level's
// first pass is over, nothing does, up to the win: a wave or leaves placed are made of
// what earlier clones left, a point scored is set in the score's kept layout and its timer
// in a finished timer's storage, and the frames are drawn as well. Only the win at 60
// points (its log lines, the interstitial) may allocate. The count is deterministic, so
// each frame is checked exactly with the counting allocator that replaces operator new in
// this program.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "apps/host/session.h"
#include "game/choreography/wave_mark.h"
#include "game/state/game_state.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "tests/counting_allocator.h"
#include "tests/hold_character.h"
#include "tests/null_painter.h"

namespace {

size_t wavesOn(const qf::World& w) {
  size_t n = 0;
  for (const auto& root : w.roots())
    if (!root->pendingDestroy() && root->getComponent<WaveMark>()) ++n;
  return n;
}

uint64_t newestObject(const qf::World& w) {
  uint64_t id = 0;
  for (const auto& root : w.roots()) id = std::max(id, root->entityId());
  return id;
}

host::Options heldLevel19() {
  host::Options o;
  o.level = 19;
  o.invulnerable = true;
  return o;
}

using testhold::holdTheCharacter;

TEST(SteadyFrames, AfterTheFirstPassOfLevel19NoFrameAllocatesUntilTheWinItsDrawingIncluded) {
  const qf::LogSink previous = qf::setLogSink([](const std::string&) {});
  {
    host::Session session(heldLevel19());
    std::string error;
    ASSERT_TRUE(session.start({}, 0, error)) << error;
    qf::World& w = session.world();
    holdTheCharacter(session);
    testpaint::NullPainter painter;
    const qf::Letterbox box = session.fit(1170, 2532, 390, 844);
    constexpr int kFirstPass = 30 * 60;
    for (int i = 0; i < kFirstPass; ++i) {
      w.frame(1);
      session.draw(painter, box);
    }
    const game::GameState& game = game::gameState(w);
    int frames = 0, placing = 0;
    std::vector<std::string> allocated;
    while (!game.won && frames < 40 * 60) {
      const uint64_t newest = newestObject(w);
      const uint64_t before = counting::allocations();
      w.frame(1);
      if (game.won) break;  // the win's frame
      session.draw(painter, box);
      const uint64_t made = counting::allocations() - before;
      placing += newestObject(w) != newest;
      ++frames;
      if (made != 0)
        allocated.push_back("frame " + std::to_string(kFirstPass + frames) + ": " +
                            std::to_string(made));
    }
    EXPECT_TRUE(game.won) << "level 19 is won at 60 points";
    EXPECT_GE(frames, 29 * 60);
    EXPECT_GE(placing, 5) << "waves and leaves are placed in the second half";
    EXPECT_EQ(game.score, 60);
    EXPECT_EQ(allocated, std::vector<std::string>{})
        << "frames that allocated (frame: allocations)";
  }
  qf::setLogSink(previous);
}

TEST(SteadyFrames, InTheSecondHalfOfALevel19AttemptAFrameThatCreatesNothingAllocatesNothing) {
  size_t logged = 0;
  const qf::LogSink previous = qf::setLogSink([&](const std::string&) { ++logged; });
  {
    host::Session session(heldLevel19());
    std::string error;
    ASSERT_TRUE(session.start({}, 0, error)) << error;
    qf::World& w = session.world();
    holdTheCharacter(session);
    qf::SceneObject* scoreObject = w.findByName("Score");
    ASSERT_NE(scoreObject, nullptr);
    const qf::Label* score = scoreObject->getComponent<qf::Label>();
    ASSERT_NE(score, nullptr);

    constexpr int kHalf = 30 * 60;
    for (int i = 0; i < kHalf; ++i) w.frame(1);
    size_t mostWaves = 0, quiet = 0, creating = 0, placing = 0, scoring = 0;
    std::vector<std::string> allocatedQuietly;
    for (int i = 0; i < kHalf; ++i) {
      const uint64_t newest = newestObject(w);
      const std::string points = score->text;
      const size_t lines = logged;
      const uint64_t before = counting::allocations();
      w.frame(1);
      const uint64_t made = counting::allocations() - before;
      const bool placed = newestObject(w) != newest;
      const bool scored = score->text != points;
      placing += placed;
      scoring += scored;
      if (placed || scored || logged != lines) {
        ++creating;
      } else {
        ++quiet;
        if (made != 0)
          allocatedQuietly.push_back("frame " + std::to_string(kHalf + i + 1) + ": " +
                                     std::to_string(made));
      }
      mostWaves = std::max(mostWaves, wavesOn(w));
    }
    EXPECT_GE(mostWaves, 2u) << "level 19 should have waves on the field";
    EXPECT_GE(placing, 5u) << "waves and leaves are placed in the second half";
    EXPECT_EQ(scoring, 30u) << "a point a second";
    EXPECT_GE(quiet, static_cast<size_t>(kHalf) - 60) << creating << " frames created something";
    EXPECT_EQ(allocatedQuietly, std::vector<std::string>{})
        << "frames that created nothing allocated (frame: allocations)";
  }
  qf::setLogSink(previous);
}

}  // namespace
