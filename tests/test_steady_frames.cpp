// Steady play makes no garbage: over the second half of a level 19 attempt (held, without
// harm) the frames make at most one heap allocation each on average. Placing a wave,
// spawning leaves or writing the score may allocate; a frame in which nothing is created
// does not. The count is deterministic, so it is checked exactly with the counting
// allocator that replaces operator new in this program.
#include <gtest/gtest.h>

#include <string>

#include "apps/host/session.h"
#include "game/choreography/wave_mark.h"
#include "platform/world.h"
#include "tests/counting_allocator.h"
#include "tests/log_capture.h"

namespace {

size_t wavesOn(const qf::World& w) {
  size_t n = 0;
  for (const auto& root : w.roots())
    if (!root->pendingDestroy() && root->getComponent<WaveMark>()) ++n;
  return n;
}

TEST(SteadyFrames, TheSecondHalfOfALevel19AttemptAllocatesAtMostOncePerFrame) {
  const testlog::QuietLog quiet;
  {
    host::Options o;
    o.level = 19;
    o.invulnerable = true;
    host::Session session(o);
    std::string error;
    ASSERT_TRUE(session.start({}, 0, error)) << error;
    qf::World& w = session.world();
    host::ScriptEvent e;
    e.x = 0;
    e.y = -1.83f;
    e.kind = host::ScriptEvent::Kind::Press;
    session.post(e);
    e.kind = host::ScriptEvent::Kind::Drag;
    session.post(e);
    constexpr int kHalf = 30 * 60;
    size_t mostWaves = 0;
    for (int i = 0; i < kHalf; ++i) w.frame(1);
    const uint64_t before = counting::allocations();
    for (int i = 0; i < kHalf; ++i) {
      w.frame(1);
      mostWaves = std::max(mostWaves, wavesOn(w));
    }
    const uint64_t made = counting::allocations() - before;
    EXPECT_GE(mostWaves, 2u) << "level 19 should have waves on the field";
    EXPECT_LE(made, static_cast<uint64_t>(kHalf)) << made << " allocations in " << kHalf << " frames";
  }
}

}  // namespace
