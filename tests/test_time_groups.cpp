// Groups of objects whose time is held: their tweens, their updates and their falling
// bodies stand still, the rest of the world goes on, and once let go they go on from
// exactly where they stood, as if the held frames had not been.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/game_config.h"
#include "platform/physics.h"
#include "platform/shape.h"
#include "platform/tween.h"
#include "platform/type_registry.h"
#include "platform/world.h"

namespace qf {
namespace {

// A part that swings with a tween, drifts, and falls: everything that moves a part.
SceneObject& movingPart(World& world, const char* name, TimeGroup group) {
  SceneObject& o = world.createObject(name);
  o.setTimeGroup(group);
  SceneObject& falling = world.createObject(std::string(name) + "-falling", &o);
  falling.add<Collider>("Collider").editGeometry().radius = 0.1f;
  falling.add<Body>("Body").setType(Body::Type::Dynamic);
  o.add<Drift>("Drift").velocity = {0, -0.7f, 0};
  TweenSpec swing;
  swing.kind = TweenKind::MoveX;
  swing.value = {1.5f, 0, 0};
  swing.duration = 0.7;
  swing.loop = LoopMode::PingPong;
  world.tweens().start(o, swing);
  return o;
}

struct Pose {
  Vec3 part, falling;
};
Pose poseOf(const SceneObject& o) { return {o.position(), o.child(0)->position()}; }

TEST(TimeGroups, AHeldGroupStandsStillAndThenGoesOnAsIfTheHeldFramesHadNotBeen) {
  TypeRegistry types;
  World world(types, Services{}, gameConfig().stage, 60);
  SceneObject& held = movingPart(world, "held", 1);
  SceneObject& free = movingPart(world, "free", 2);  // the same motion, never held
  EXPECT_EQ(held.child(0)->timeGroup(), 1) << "a child keeps its parent's time";

  std::vector<Pose> freePoses;
  auto frame = [&] {
    world.frame(1);
    freePoses.push_back(poseOf(free));
  };
  for (int i = 0; i < 20; ++i) frame();
  world.holdTime(1, true);
  const Pose still = poseOf(held);
  for (int i = 0; i < 30; ++i) {
    frame();
    EXPECT_EQ(poseOf(held).part.x, still.part.x);
    EXPECT_EQ(poseOf(held).part.y, still.part.y);
    EXPECT_EQ(poseOf(held).falling.y, still.falling.y);
  }
  EXPECT_NE(poseOf(free).part.y, still.part.y) << "the other group goes on";
  world.holdTime(1, false);
  for (int i = 0; i < 25; ++i) frame();
  // 45 frames of its own time: where the free one was after 45 frames.
  const Pose want = freePoses[44], got = poseOf(held);
  EXPECT_EQ(got.part.x, want.part.x);
  EXPECT_EQ(got.part.y, want.part.y);
  EXPECT_FLOAT_EQ(got.falling.y, want.falling.y);
  EXPECT_LT(got.falling.y, got.part.y - 0.1f) << "it fell on with the speed it had";
}

TEST(TimeGroups, TheWorldsOwnTimeIsNeverHeldAndACloneKeepsItsOriginalsGroup) {
  TypeRegistry types;
  World world(types, Services{}, gameConfig().stage, 60);
  world.holdTime(kWorldTime, true);
  EXPECT_FALSE(world.timeHeld(kWorldTime));
  SceneObject& original = world.createObject("original");
  world.createObject("child", &original);
  original.setTimeGroup(3);
  SceneObject& clone = world.instantiate(original, {1, 2, 0});
  EXPECT_EQ(clone.timeGroup(), 3);
  EXPECT_EQ(clone.child(0)->timeGroup(), 3);
  world.holdTime(3, true);
  EXPECT_TRUE(world.timeHeld(*clone.child(0)));
}

}  // namespace
}  // namespace qf
