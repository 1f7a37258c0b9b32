// Drawing a steady frame allocates nothing: level 19 held, each frame simulated and then
// drawn, and every draw of a frame that neither placed anything new nor changed a label's
// text is counted with the counting allocator (deterministic, so it is checked exactly).
#include <gtest/gtest.h>

#include <string>

#include "apps/host/session.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "tests/counting_allocator.h"
#include "tests/hold_character.h"
#include "tests/null_painter.h"

namespace {

using testpaint::NullPainter;

uint64_t newestRoot(const qf::World& w) {
  uint64_t newest = 0;
  for (const auto& root : w.roots()) newest = std::max(newest, root->entityId());
  return newest;
}

TEST(SteadyDrawing, ALevel19FrameThatMadeNothingNewIsDrawnWithNoAllocation) {
  const qf::LogSink previous = qf::setLogSink([](const std::string&) {});
  {
    host::Options o;
    o.level = 19;
    o.invulnerable = true;
    host::Session session(o);
    std::string error;
    ASSERT_TRUE(session.start({}, 0, error)) << error;
    qf::World& w = session.world();
    testhold::holdTheCharacter(session);
    NullPainter painter;
    const qf::Letterbox box = session.fit(1170, 2532, 390, 844);
    for (int i = 0; i < 4 * 60; ++i) {
      w.frame(1);
      session.draw(painter, box);
    }
    const qf::SceneObject* scoreObject = w.findByName("Score");
    ASSERT_NE(scoreObject, nullptr);
    const qf::Label& score = *scoreObject->getComponent<qf::Label>();
    int steady = 0;
    uint64_t allocations = 0;
    for (int i = 0; i < 20 * 60; ++i) {
      const uint64_t rootBefore = newestRoot(w);
      const std::string scoreBefore = score.text;
      w.frame(1);
      const uint64_t before = counting::allocations();
      session.draw(painter, box);
      const uint64_t made = counting::allocations() - before;
      // A new wave's parts and a new score's layout are made on their first draw.
      if (newestRoot(w) != rootBefore || score.text != scoreBefore) continue;
      ++steady;
      allocations += made;
    }
    EXPECT_GT(steady, 600);
    EXPECT_GT(painter.polygons, 0u);
    EXPECT_EQ(allocations, 0u) << "over " << steady << " steady frames";
  }
  qf::setLogSink(previous);
}

}  // namespace
