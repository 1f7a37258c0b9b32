// Falling leaves by level band, and the boundary walls' three rules.
#include <gtest/gtest.h>

#include <set>

#include "apps/host/session.h"
#include "platform/physics.h"
#include "platform/shape.h"
#include "tests/sim_run.h"

namespace {

// Plays levels in simulated time and checks how many leaves are present, where they start and what
// the boundary walls do to objects touching them. The band test runs a short script per level and
// reads the printed states, while the others step a session's world frame by frame and look at its
// objects directly. The wall test puts its own colliders into a started level 1.
TEST(Leaves, EachBandDropsItsLeavesFromOneSecondOnEverySixSeconds) {
  struct Case {
    int level;
    int perCall;
  };
  for (const Case c : {Case{1, 2}, Case{5, 2}, Case{6, 5}, Case{11, 1}, Case{16, 5}, Case{21, 0}}) {
    const auto r = simtest::run(simtest::level(c.level), "0.98 state\n1 state\n7 state\n");
    const auto s = r.states();
    EXPECT_EQ(s[0]["leaves"], 0) << c.level;
    // For level 6 the counts go 0, 5, 10: one call at 1 s, the next at 7 s, with the first call's
    // leaves still present.
    EXPECT_EQ(s[1]["leaves"], c.perCall) << c.level;
    EXPECT_EQ(s[2]["leaves"], 2 * c.perCall) << c.level;
  }
}

TEST(Leaves, FallOnWholeColumnsAboveTheFieldAndLeaveThroughTheBottomWall) {
  host::Options o = simtest::level(6);
  host::Session session(o);
  std::string error;
  ASSERT_TRUE(session.start({}, 0, error)) << error;
  qf::World& w = session.world();
  std::set<int> columns;
  for (int i = 0; i < 60 * 31; ++i) {
    w.frame(1);
    for (qf::SceneObject* leaf : w.findActiveWithTag("leaves")) {
      const qf::Vec3 p = leaf->position();
      // Only leaves still above the field are checked for their column. The set keeps one entry
      // per column, however many frames a leaf is seen in; -2 to 2 allows five, of which four must
      // turn up.
      if (p.y > 5.5f) {
        EXPECT_NEAR(p.x, std::round(p.x), 1e-3);
        EXPECT_GE(p.x, -2);
        EXPECT_LE(p.x, 2);
        EXPECT_EQ(p.z, 65);
        columns.insert(static_cast<int>(p.x));
      }
    }
  }
  EXPECT_GE(columns.size(), 4u) << "random columns, spread about the centre";
  // Leaves of the first call fell out of the field and were removed; later ones still fall.
  const auto leaves = w.findActiveWithTag("leaves");
  // At 60 frames a second the loop covers 31 s: calls at 1, 7, 13, 19, 25 and 31 s with five
  // leaves each make 30, so a smaller count means some were removed.
  EXPECT_LT(leaves.size(), 30u);
  const qf::SceneObject* wall = w.findByName("BottomWall");
  ASSERT_TRUE(wall);
  const float wallTop =
      wall->position().y + wall->getComponent<qf::Collider>()->geometry().size.y / 2;
  for (qf::SceneObject* leaf : leaves) EXPECT_GT(leaf->position().y, wallTop);
}

struct WallFixture : ::testing::Test {
  WallFixture() : session(simtest::level(1)) {
    std::string error;
    // ASSERT macros return from the function, which a constructor does not allow, so a failed
    // start is thrown and fails the test.
    if (!session.start({}, 0, error)) throw std::runtime_error(error);
  }
  qf::SceneObject& solid(const std::string& name, qf::Vec3 at, qf::SceneObject* parent = nullptr) {
    qf::SceneObject& o = session.world().createObject(name, parent);
    o.setPosition(at);
    auto c = std::make_unique<qf::Collider>();
    // The shape is set while c still owns the collider; after the move below c is null.
    c->editGeometry().radius = 0.2f;
    o.addComponent(std::move(c), "Collider");
    return o;
  }
  host::Session session;
};

TEST_F(WallFixture, AnObstacleTakesItsWholeWaveCloneAlongALeafGoesAloneAndTheRestLoseTheirTag) {
  qf::World& w = session.world();
  const float inBottomWall = w.findByName("BottomWall")->position().y;
  qf::SceneObject& wave = w.createObject("wave(Clone)");
  wave.setPosition({0, inBottomWall, 0});
  qf::SceneObject& part = solid("blade", {0, inBottomWall, 0}, &wave);
  part.setTag("obstacle");
  qf::SceneObject& sibling = solid("blade2", {0, 3, 0}, &wave);  // far from any wall
  sibling.setTag("obstacle");
  qf::SceneObject& leaf = solid("leaf", {5.5f, 0, 0});  // inside the right wall
  leaf.setTag("leaves");
  leaf.add<qf::Body>("Body").setType(qf::Body::Type::Dynamic);
  // Without gravity the leaf is not pulled away from the wall before the contact is handled.
  leaf.getComponent<qf::Body>()->gravityScale = 0;
  qf::SceneObject& stray = solid("stray", {-5.5f, 0, 0});
  stray.setTag("Player");
  stray.add<qf::Drift>("Drift");  // something with a behaviour, like the character

  // Taken before the frame, because the plain references dangle once their objects are destroyed,
  // whereas these can be asked whether the object is still there.
  qf::ObjectRef waveRef(&wave), siblingRef(&sibling), leafRef(&leaf), strayRef(&stray);
  w.frame(1);
  EXPECT_FALSE(waveRef.get()) << "the wave clone goes with its obstacle";
  // The sibling touches no wall itself, so it can only have gone with its parent.
  EXPECT_FALSE(siblingRef.get());
  EXPECT_FALSE(leafRef.get());
  ASSERT_TRUE(strayRef.get()) << "anything else stays";
  EXPECT_EQ(strayRef.get()->tag(), "Untagged");
}

}  // namespace
