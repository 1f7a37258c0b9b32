// What the engine keeps instead of looking everything up every frame: handles as a slot
// and an id, components' kinds as integers, behaviours parked while their objects are
// inactive, and the list of behaviours that get updates.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/game_config.h"
#include "platform//engine_types.h"
#include "platform/physics.h"
#include "platform/shape.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace {

std::vector<std::string>* gLog = nullptr;

// Notes its start and updates; what it does then is up to the test.
class Actor : public qf::Behaviour {
 public:
  std::function<void()> onStart, onUpdate;
  void start() override {
    gLog->push_back("start " + object().name());
    if (onStart) onStart();
  }
  void update() override {
    gLog->push_back("update " + object().name());
    if (onUpdate) onUpdate();
  }
};

struct Bookkeeping : ::testing::Test {
  Bookkeeping() { gLog = &log; }
  ~Bookkeeping() override { gLog = nullptr; }

  Actor& actor(const std::string& name, qf::SceneObject* parent = nullptr) {
    return w.createObject(name, parent).add<Actor>("Actor");
  }
  std::vector<std::string> frame() {
    log.clear();
    w.frame();
    return log;
  }

  qf::TypeRegistry types;
  qf::World w{types, qf::Services{}, gameConfig().stage};
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(Bookkeeping, AHandleToSomethingDestroyedReadsEmptyEvenWhenItsSlotIsTakenAgain) {
  qf::SceneObject& doomed = w.createObject("doomed");
  qf::Label& label = doomed.add<qf::Label>("Label");
  const qf::ObjectRef objectRef(&doomed);
  const qf::Handle<qf::Label> labelRef(&label);
  const uint32_t objectSlot = doomed.entitySlot(), labelSlot = label.entitySlot();
  const uint64_t objectId = doomed.entityId();
  w.destroy(doomed);
  w.frame();
  ASSERT_FALSE(objectRef.get());

  // The freed slots go to what is made next; the old handles still read empty.
  qf::SceneObject& next = w.createObject("next");
  qf::Label& nextLabel = next.add<qf::Label>("Label");
  EXPECT_TRUE(next.entitySlot() == objectSlot || next.entitySlot() == labelSlot);
  EXPECT_TRUE(nextLabel.entitySlot() == objectSlot || nextLabel.entitySlot() == labelSlot);
  EXPECT_GT(next.entityId(), objectId);  // ids are never given twice
  EXPECT_FALSE(objectRef.get());
  EXPECT_FALSE(labelRef.get());
  EXPECT_EQ(qf::ObjectRef(&next).get(), &next);
  EXPECT_EQ(qf::Handle<qf::Label>(&nextLabel).get(), &nextLabel);
}

TEST_F(Bookkeeping, ComponentsAreFoundByTheirKindAndByEveryKindAboveIt) {
  qf::SceneObject& o = w.createObject("o");
  qf::Button& button = o.add<qf::Button>("Button");
  qf::Drift& drift = o.add<qf::Drift>("Drift");
  EXPECT_EQ(o.getComponent<qf::Button>(), &button);
  EXPECT_EQ(o.getComponent<qf::Widget>(), &button);
  EXPECT_EQ(o.getComponent<qf::Component>(), &button);
  EXPECT_EQ(o.getComponent<qf::Behaviour>(), &drift);
  EXPECT_EQ(o.getComponent<qf::Drift>(), &drift);
  EXPECT_EQ(o.getComponent<qf::Label>(), nullptr);
  EXPECT_EQ(o.getComponent<qf::Collider>(), nullptr);
  EXPECT_EQ(o.getComponents<qf::Component>().size(), 2u);
  EXPECT_TRUE(drift.is<qf::Behaviour>());
  EXPECT_FALSE(button.is<qf::Behaviour>());
  w.destroyComponent(drift);  // on its way out, it is no longer found
  EXPECT_EQ(o.getComponent<qf::Behaviour>(), nullptr);
}

TEST_F(Bookkeeping, ABehaviourParkedWhileInactiveStartsAndUpdatesOnceItsObjectIsActivated) {
  qf::SceneObject& holder = w.createObject("holder");
  holder.setActive(false);
  Actor& a = actor("a", &holder);
  actor("b");
  EXPECT_EQ(frame(), (Log{"start b", "update b"}));
  EXPECT_EQ(frame(), (Log{"update b"}));
  holder.setActive(true);
  EXPECT_EQ(frame(), (Log{"start a", "update a", "update b"}));  // scene order: holder first
  holder.setActive(false);
  EXPECT_EQ(frame(), (Log{"update b"}));
  holder.setActive(true);
  EXPECT_EQ(frame(), (Log{"update a", "update b"}));  // started once only
  EXPECT_TRUE(a.started());
}

TEST_F(Bookkeeping, StartsKeepTheOrderTheBehavioursWokeInWhateverWasParked) {
  // Woken in the order x, y, z. x and y wait inactive; z's start switches both on.
  qf::SceneObject& xs = w.createObject("xs");
  qf::SceneObject& ys = w.createObject("ys");
  xs.setActive(false);
  ys.setActive(false);
  actor("x", &xs);
  actor("y", &ys);
  Actor& z = actor("z");
  z.onStart = [&] {
    xs.setActive(true);
    ys.setActive(true);
  };
  // x and y were passed over in this pass before z started: they start in the next frame.
  EXPECT_EQ(frame(), (Log{"start z", "update z"}));
  EXPECT_EQ(frame(), (Log{"start x", "start y", "update x", "update y", "update z"}));

  // Both parked again, in order; switching on the first lets it switch on the second,
  // which woke later, and that one still starts in the same pass.
  qf::SceneObject& ps = w.createObject("ps");
  qf::SceneObject& qs = w.createObject("qs");
  ps.setActive(false);
  qs.setActive(false);
  Actor& p = actor("p", &ps);
  actor("q", &qs);
  p.onStart = [&] { qs.setActive(true); };
  frame();
  ps.setActive(true);
  EXPECT_EQ(frame(), (Log{"start p", "start q", "update x", "update y", "update z", "update p",
                          "update q"}));
}

TEST_F(Bookkeeping, TheUpdatesOfAFrameAreThoseOfTheBehavioursActiveWhenTheyBegan) {
  Actor& a = actor("a");
  qf::SceneObject& bs = w.createObject("bs");
  actor("b", &bs);
  Actor& c = actor("c");
  frame();
  // a switches b off and on again before b's turn: b still updates. c, switched on by a
  // while the updates run, waits for the next frame.
  c.object().setActive(false);
  a.onUpdate = [&] {
    bs.setActive(false);
    bs.setActive(true);
    c.object().setActive(true);
  };
  EXPECT_EQ(frame(), (Log{"update a", "update b"}));
  a.onUpdate = nullptr;
  EXPECT_EQ(frame(), (Log{"update a", "update b", "update c"}));
  // One destroyed by an earlier update gets no more calls.
  bool destroyed = false;
  a.onUpdate = [&] {
    if (!destroyed) w.destroy(bs);
    destroyed = true;
  };
  EXPECT_EQ(frame(), (Log{"update a", "update c"}));
  EXPECT_EQ(frame(), (Log{"update a", "update c"}));
}

TEST_F(Bookkeeping, PhysicsTakesPartOnlyForCollidersOfActiveObjectsStillThere) {
  qf::SceneObject& templates = w.createObject("templates");
  templates.setActive(false);
  for (int i = 0; i < 50; ++i)  // inactive content: never looked at
    w.createObject("part", &templates).add<qf::Collider>("Collider");
  qf::SceneObject& group = w.createObject("group");
  qf::SceneObject& a = w.createObject("a", &group);
  a.add<qf::Collider>("Collider");
  // A trigger listens, so it never rests and keeps its body.
  w.createObject("b").add<qf::Collider>("Collider").setTrigger(true);
  w.frame();
  EXPECT_EQ(w.physics().activeCount(), 2u);
  group.setActive(false);
  w.frame();
  EXPECT_EQ(w.physics().activeCount(), 1u);
  group.setActive(true);
  w.frame();
  EXPECT_EQ(w.physics().activeCount(), 2u);
  w.destroy(group);
  w.frame();
  EXPECT_EQ(w.physics().activeCount(), 1u);
  EXPECT_EQ(w.physics().bodyCount(), 1u);  // the inactive parts never got bodies
  // Activating the templates brings their parts in.
  templates.setActive(true);
  w.frame();
  EXPECT_EQ(w.physics().activeCount(), 51u);
}

}  // namespace
