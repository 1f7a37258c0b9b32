// A World keeps the parts of the clones it removes and makes the next clone of the same
// original from them: that clone must be exactly what a clone made afresh would be (its
// fields, its order of ids, its behaviours woken and started again, its collider in the
// physics), while every handle to the removed clone stays empty. Finished routines lend
// their storage the same way. Each World keeps its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_config.h"
#include "platform/physics.h"
#include "platform/shape.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace {

// A script that is cloned with its template and counts what the engine calls.
class Spinner : public qf::Cloneable<Spinner, qf::Behaviour> {
 public:
  float speed = 1;
  int awakes = 0, starts = 0, updates = 0;
  void awake() override { ++awakes; }
  void start() override { ++starts; }
  void update() override { ++updates; }
};

// Given to a clone after it is made, as the wave runner marks its waves.
class Mark : public qf::Cloneable<Mark> {
 public:
  int value = 0;
};

qf::Geometry diamond() {
  qf::Geometry g;
  g.kind = qf::Geometry::Kind::Polygon;
  g.vertices = {{0, -0.5f}, {0.4f, 0}, {0, 0.5f}, {-0.4f, 0}};
  return g;
}

// What a clone is: every object's name, tag, activity, time group, transform and components (their
// kinds and fields), its ids counted from the root's, in scene order.
std::string describe(const qf::SceneObject& o, uint64_t root) {
  std::ostringstream out;
  const qf::Vec3 p = o.localPosition(), s = o.localScale();
  const qf::Quat q = o.localRotation();
  out << o.name() << " #" << o.entityId() - root << " " << o.tag() << (o.activeSelf() ? "" : " off")
      << " time " << int{o.timeGroup()} << " at " << p.x << "," << p.y << "," << p.z << " turn "
      << q.x << "," << q.y << "," << q.z << "," << q.w << " scale " << s.x << "," << s.y << ","
      << s.z << "\n";
  for (const auto& c : o.components()) {
    out << "  " << c->typeName() << " #" << c->entityId() - root;
    if (auto* shape = c->as<qf::Shape>())
      out << " layer " << shape->layer << " points " << shape->geometry().vertices.size()
          << " colour " << shape->color.r << " version " << shape->geometryVersion();
    if (auto* collider = c->as<qf::Collider>())
      out << " trigger " << collider->trigger() << " version " << collider->geometryVersion();
    if (auto* label = c->as<qf::Label>()) out << " text '" << label->text << "'";
    if (auto* spinner = c->as<Spinner>())
      out << " speed " << spinner->speed << " awakes " << spinner->awakes << " starts "
          << spinner->starts << " started " << spinner->started();
    if (auto* mark = c->as<Mark>()) out << " value " << mark->value;
    out << "\n";
  }
  for (const auto& child : o.children()) out << describe(*child, root);
  return out.str();
}

std::string describe(const qf::SceneObject& root) { return describe(root, root.entityId()); }

uintptr_t address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

struct ClonePool : ::testing::Test {
  ClonePool() {
    templates.setActive(false);
    part.setTag("obstacle");
    part.setTimeGroup(3);  // its children join it
    part.setLocalPosition({0.5f, 1, 0});
    part.setLocalScale({1.5f, 1.5f, 1});
    qf::Shape& shape = part.add<qf::Shape>("Shape");
    shape.setGeometry(diamond());
    shape.layer = 10;
    shape.color = {0.2f, 0.4f, 0.6f, 1};
    part.add<qf::Collider>("Collider").setGeometry(diamond());
    part.add<Spinner>("Spinner").speed = 3;
    qf::SceneObject& tip = w.createObject("Tip", &part);
    tip.setLocalPosition({0, 0.7f, 0});
    tip.add<qf::Label>("Label").text = "tip";
    w.createObject("Shadow", &part).setActive(false);
  }

  qf::TypeRegistry types;
  qf::World w{types, qf::Services{}, gameConfig().stage};
  qf::SceneObject& templates = w.createObject("Templates");
  qf::SceneObject& part = w.createObject("Part", &templates);
};

TEST_F(ClonePool, TheNextCloneIsMadeOfTheRemovedOnesPartsAndIsTheSameAsOneMadeAfresh) {
  qf::SceneObject& first = w.instantiate(part, {1, 2, 0});
  const std::string fresh = describe(first);
  w.frame();
  const std::string freshStarted = describe(first);
  const int freshUpdates = first.getComponent<Spinner>()->updates;
  const uintptr_t firstAt = address(&first);
  const qf::ObjectRef firstRef(&first);
  const qf::Handle<qf::Label> tipLabel(first.child(0)->getComponent<qf::Label>());
  const qf::Handle<qf::Collider> collider(first.getComponent<qf::Collider>());
  const uint64_t firstId = first.entityId();
  first.setTimeGroup(5);  // the next clone keeps its original's all the same
  w.destroy(first);
  w.frame();
  ASSERT_EQ(w.clonePool().trees(), 1u);

  qf::SceneObject& second = w.instantiate(part, {1, 2, 0});
  EXPECT_EQ(address(&second), firstAt) << "made of the removed clone's parts";
  EXPECT_EQ(w.clonePool().trees(), 0u);
  EXPECT_GT(second.entityId(), firstId);
  EXPECT_EQ(describe(second), fresh);
  EXPECT_FALSE(firstRef.get());
  EXPECT_FALSE(tipLabel.get());
  EXPECT_FALSE(collider.get());
  EXPECT_EQ(qf::ObjectRef(&second).get(), &second);

  // Its script wakes and starts again, and its collider is in the physics where it stands.
  w.frame();
  EXPECT_EQ(describe(second), freshStarted);
  EXPECT_EQ(second.getComponent<Spinner>()->updates, freshUpdates);
  const std::vector<qf::SceneObject*> hit = w.physics().hitTest({1, 2});
  ASSERT_EQ(hit.size(), 1u);
  EXPECT_EQ(hit[0], &second);
}

TEST_F(ClonePool, AnOriginalThatChangedIsClonedAfresh) {
  qf::SceneObject& first = w.instantiate(part, {0, 0, 0});
  w.destroy(first);
  w.frame();
  w.createObject("Extra", &part).add<qf::Label>("Label").text = "new";
  part.getComponent<qf::Shape>()->layer = 11;  // a field is copied either way

  qf::SceneObject& second = w.instantiate(part, {0, 0, 0});
  ASSERT_EQ(second.childCount(), 3u);
  EXPECT_EQ(second.child(2)->getComponent<qf::Label>()->text, "new");
  EXPECT_EQ(second.getComponent<qf::Shape>()->layer, 11);
  EXPECT_EQ(w.clonePool().trees(), 0u) << "the tree that no longer fits is let go";
}

TEST_F(ClonePool, AComponentGivenToACloneIsKeptApartAndComesBackAsANewOneOfItsKind) {
  qf::SceneObject& first = w.instantiate(part, {0, 0, 0});
  Mark& mark = static_cast<Mark&>(first.addComponent(w.newComponent<Mark>(), "Mark"));
  mark.value = 7;
  const uintptr_t markAt = address(&mark);
  const qf::Handle<Mark> markRef(&mark);
  w.destroy(first);
  w.frame();

  qf::SceneObject& second = w.instantiate(part, {0, 0, 0});
  EXPECT_EQ(second.getComponent<Mark>(), nullptr) << "a clone of the original has no mark";
  Mark& again = static_cast<Mark&>(second.addComponent(w.newComponent<Mark>(), "Mark"));
  EXPECT_EQ(address(&again), markAt);
  EXPECT_EQ(again.value, 0) << "made anew in the old storage";
  EXPECT_FALSE(markRef.get());
  EXPECT_EQ(qf::Handle<Mark>(&again).get(), &again);
}

TEST_F(ClonePool, EachWorldKeepsWhatItsOwnClonesLeft) {
  qf::World other{types, qf::Services{}, gameConfig().stage};
  qf::SceneObject& otherPart = other.createObject("Part");
  otherPart.add<qf::Shape>("Shape").setGeometry(diamond());
  otherPart.setActive(false);

  w.destroy(w.instantiate(part, {0, 0, 0}));
  w.frame();
  ASSERT_EQ(w.clonePool().trees(), 1u);
  qf::SceneObject& there = other.instantiate(otherPart, {0, 0, 0});
  EXPECT_EQ(&there.world(), &other);
  EXPECT_EQ(other.clonePool().trees(), 0u);
  EXPECT_EQ(w.clonePool().trees(), 1u) << "another World's clone takes nothing from this one";
}

// Ends at its first step and says so when it ends.
class OneStep : public qf::Routine {
 public:
  explicit OneStep(int* ended) : ended_(ended) {}
  ~OneStep() override { ++*ended_; }
  qf::Wait step(qf::World&) override { return qf::Wait::finished(); }

 private:
  int* ended_;
};

class Waits : public qf::Routine {
 public:
  qf::Wait step(qf::World&) override { return qf::Wait::forSeconds(1); }
};

TEST_F(ClonePool, AFinishedRoutineEndsAtTheEndOfItsFrameAndLendsItsStorageToTheNextOfItsKind) {
  qf::SceneObject& host = w.createObject("host");
  int ended = 0;
  std::unique_ptr<qf::Routine> first = w.newRoutine<OneStep>(&ended);
  const uintptr_t firstAt = address(first.get());
  w.startRoutine(host, std::move(first));
  EXPECT_EQ(ended, 0);
  w.frame();
  EXPECT_EQ(ended, 1);

  std::unique_ptr<qf::Routine> other = w.newRoutine<Waits>();
  EXPECT_NE(address(other.get()), firstAt) << "only a routine of the same kind";
  std::unique_ptr<qf::Routine> second = w.newRoutine<OneStep>(&ended);
  EXPECT_EQ(address(second.get()), firstAt);
  w.startRoutine(host, std::move(second));
  w.startRoutine(host, std::move(other));
  w.frame();
  EXPECT_EQ(ended, 2);
  EXPECT_EQ(w.routineCount(&host), 1u);
}

}  // namespace
