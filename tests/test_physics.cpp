/*
 * Checks how scene objects meet in the physics world: which pairs report a contact, how often, and
 * whether colliders keep up with their objects. The tests build objects with a collider and an
 * optional body, move them through their local transforms, then advance time in one of two ways.
 * Stepping the physics alone hands the contact events back as text, while running world frames
 * delivers them to recorders attached to the objects. Most expectations compare whole ordered
 * lists, so a repeated, missing or swapped event fails as surely as a wrong one. The last part
 * plays one long scripted field twice to show that letting distant parts rest changes no contact.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "game/game_config.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace {

using qf::Body;
using qf::Collider;
using qf::ContactEvent;
using qf::Geometry;
using qf::SceneObject;
using qf::Vec3;

// Records the contact calls its object gets, as "collision <other>" / "trigger <other>".
class Recorder : public qf::Behaviour {
 public:
  // Both kinds of call go into one list in order of arrival, so an exact comparison also catches a
  // call of the wrong kind or a second start.
  std::vector<std::string> calls;
  void onCollisionStart(SceneObject& other) override {
    calls.push_back("collision " + other.name());
  }
  void onTriggerEnter(SceneObject& other) override { calls.push_back("trigger " + other.name()); }
};

using Calls = std::vector<std::string>;

Geometry circle(float r) {
  Geometry g;
  g.kind = Geometry::Kind::Circle;
  g.radius = r;
  return g;
}

// The sizes are full extents: box(2, 0.2f) reaches 1 to each side of its centre and 0.1 above and
// below it.
Geometry box(float w, float h) {
  Geometry g;
  g.kind = Geometry::Kind::Box;
  g.size = {w, h};
  return g;
}

class PhysicsTest : public ::testing::Test {
 protected:
  // Has to be declared before world, which is constructed from it: members are initialised in
  // declaration order and destroyed in reverse.
  qf::TypeRegistry types;
  qf::World world{types, qf::Services{}, gameConfig().stage, 60};

  qf::Physics& physics() { return world.physics(); }

  // The position is local to the parent if there is one. Without a type the object gets a collider
  // and no Body, and gravityScale is ignored; such an object can still take part in contacts.
  SceneObject& make(const std::string& name, const Geometry& g, Vec3 at, bool trigger = false,
                    std::optional<Body::Type> type = std::nullopt, float gravityScale = 1,
                    SceneObject* parent = nullptr) {
    SceneObject& o = world.createObject(name, parent);
    o.setLocalPosition(at);
    auto& c = o.add<Collider>("Collider");
    c.setGeometry(g);
    c.setTrigger(trigger);
    if (type) {
      auto& b = o.add<Body>("Body");
      b.setType(*type);
      b.gravityScale = gravityScale;
    }
    return o;
  }
  // Attaching a recorder does more than observe: having a behaviour is part of what decides
  // whether two solid objects touch at all, so adding one can change a test's outcome.
  Recorder& listen(SceneObject& o) { return o.add<Recorder>("Recorder"); }

  // One physics step on its own; the events as "<kind> <receiver> <- <other>".
  Calls step() {
    // The events are taken after every step, so each result holds the starts of that step alone
    // and nothing left from earlier ones.
    physics().step(1.0f / 60);
    Calls out;
    // An event has one receiver, so a contact that both sides hear of gives two lines with the
    // names swapped.
    for (const ContactEvent& e : physics().takeEvents())
      out.push_back(
          std::string(e.kind == ContactEvent::Kind::CollisionStart ? "collision " : "trigger ") +
          e.receiver.get()->name() + " <- " + e.other.get()->name());
    return out;
  }
  // Joins the events in step order; an empty result proves that no contact started in any of the n
  // steps.
  Calls steps(int n) {
    Calls all;
    for (int i = 0; i < n; ++i)
      for (auto& s : step()) all.push_back(s);
    return all;
  }
  // Keeps the order in which hitTest returns the objects, which the comparisons with two names
  // depend on.
  std::vector<std::string> hits(float x, float y) {
    std::vector<std::string> out;
    for (SceneObject* o : physics().hitTest({x, y})) out.push_back(o->name());
    return out;
  }
};

TEST_F(PhysicsTest, ObstacleMovedOntoCharacterStartsOneCollisionEachWayAndPushesNothing) {
  SceneObject& player = make("player", box(1, 1), {0, 0, 0});
  listen(player);
  SceneObject& rock = make("rock", circle(0.25f), {3, 0, 0});

  Calls events;
  // Quarter steps are exact in float, so the rock ends at exactly 0, as the position check below
  // needs. The edges meet at 0.5 + 0.25 = 0.75 from the centre, so the rock overlaps the player
  // over several steps, yet only the first may report.
  for (float x = 3; x > -0.01f; x -= 0.25f) {
    rock.setLocalPosition({x, 0, 0});
    for (auto& e : step()) events.push_back(e);
  }
  // Resting on top of each other for two more seconds starts nothing new.
  for (auto& e : steps(120)) events.push_back(e);
  EXPECT_EQ(events, (Calls{"collision player <- rock", "collision rock <- player"}));
  // Neither object has been shifted by the overlap: contacts are reported without any push to
  // separate the two.
  EXPECT_EQ(player.position(), (Vec3{0, 0, 0}));
  EXPECT_EQ(rock.position(), (Vec3{0, 0, 0}));
  EXPECT_EQ(hits(0, 0), (std::vector<std::string>{"player", "rock"}));
}

TEST(PhysicsPairs, OnlyPairsWithATriggerOrABehaviourEverTouch) {
  struct Case {
    const char* name;
    bool aTrigger;
    std::optional<Body::Type> aType;
    bool bListens;
    std::optional<Body::Type> bType;
    bool touches;
  };
  // A trigger on one side is enough, even if nobody listens. Between two solids one must have a
  // behaviour, and a Dynamic solid does not meet another solid even then.
  const Case cases[] = {
      {"two obstacles", false, std::nullopt, false, std::nullopt, false},
      {"two leaves", false, Body::Type::Dynamic, false, Body::Type::Dynamic, false},
      {"leaf and character", false, Body::Type::Dynamic, true, std::nullopt, false},
      {"leaf and static solid", false, Body::Type::Dynamic, true, Body::Type::Static, false},
      {"leaf and wall", true, Body::Type::Static, false, Body::Type::Dynamic, true},
      {"obstacle and wall", true, Body::Type::Static, false, std::nullopt, true},
      {"obstacle and character", false, std::nullopt, true, std::nullopt, true},
      {"static solid and character", false, Body::Type::Static, true, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qf::TypeRegistry t;
    qf::World w(t, qf::Services{}, gameConfig().stage, 60);
    // Both objects stay at the position they are created with, so the boxes overlap from the first
    // step and the outcome depends only on the kinds of the pair.
    auto make = [&](const char* name, bool trigger,
                    std::optional<Body::Type> type) -> SceneObject& {
      SceneObject& o = w.createObject(name);
      auto& col = o.add<Collider>("Collider");
      col.setGeometry(box(1, 1));
      col.setTrigger(trigger);
      if (type) {
        auto& b = o.add<Body>("Body");
        b.setType(*type);
        // Without gravity the Dynamic boxes do not fall out of the overlap, so a missing contact
        // can only come from the pairing rule.
        b.gravityScale = 0;
      }
      return o;
    };
    make("a", c.aTrigger, c.aType);
    SceneObject& b = make("b", false, c.bType);
    if (c.bListens) b.add<Recorder>("Recorder");
    size_t events = 0;
    for (int i = 0; i < 30; ++i) {
      w.physics().step(1.0f / 60);
      events += w.physics().takeEvents().size();
    }
    // Two means one start for each side over all 30 steps; a contact reported again in a later
    // step would raise the sum.
    EXPECT_EQ(events, c.touches ? 2u : 0u);
  }
}

TEST_F(PhysicsTest, FallingBodyFollowsItsGravityScaleAndCarriesItsObject) {
  SceneObject& leaf = make("leaf", circle(0.1f), {1, 2, 5}, false, Body::Type::Dynamic, 0.01f);
  for (int i = 0; i < 120; ++i) world.frame(1);
  // Two seconds at 1% of gravity: about 0.5 * 9.81 * 0.01 * 2^2 (the stepper adds a bit).
  EXPECT_NEAR(leaf.position().y, 2 - 0.5f * 9.81f * 0.01f * 4, 0.005f);
  EXPECT_FLOAT_EQ(leaf.position().x, 1);
  // The simulation is flat, so carrying the object along must leave its depth as it was set.
  EXPECT_FLOAT_EQ(leaf.position().z, 5);
  // The collider went with it.
  EXPECT_TRUE(hits(1, 2).empty());
  // The leaf has dropped about 0.196, more than its radius of 0.1, so its old centre now lies
  // outside the circle and only the new place can hit.
  EXPECT_EQ(hits(1, leaf.position().y), (std::vector<std::string>{"leaf"}));

  // A script that puts the leaf back up is obeyed; it falls on from there.
  leaf.setLocalPosition({-1, 3, 5});
  world.frame(1);
  EXPECT_FLOAT_EQ(leaf.position().x, -1);
  // Even at the speed of about 0.2 gained in two seconds of falling, one frame moves the leaf only
  // about 0.003, well inside the 0.01 allowed below.
  EXPECT_LT(leaf.position().y, 3);
  EXPECT_GT(leaf.position().y, 2.99f);
}

TEST_F(PhysicsTest, FallingLeafPassesThroughObstaclesAndEntersTheWall) {
  make("leaf", circle(0.2f), {0, 0, 0}, false, Body::Type::Dynamic, 1);
  Recorder& obstacle = listen(make("obstacle", box(4, 0.5f), {0, -1, 0}));
  Recorder& wall = listen(make("wall", box(10, 1), {0, -4, 0}, true, Body::Type::Static));
  SceneObject& leaf = *world.findByName("leaf");
  // In 1.5 s at full gravity the leaf falls about 0.5 * 9.81 * 1.5^2 = 11, far beyond the wall's
  // lower edge at -4.5, so it had time to cross both boxes completely.
  for (int i = 0; i < 90; ++i) world.frame(1);
  EXPECT_LT(leaf.position().y, -5);  // fell through the obstacle and the wall
  EXPECT_TRUE(obstacle.calls.empty());
  EXPECT_EQ(wall.calls, (Calls{"trigger leaf"}));
}

TEST_F(PhysicsTest, CharacterEnteringAWallGetsTheTriggerCallToo) {
  Recorder& player = listen(make("player", circle(0.3f), {0, 0, 0}));
  Recorder& wall = listen(make("wall", box(1, 10), {2, 0, 0}, true, Body::Type::Static));
  // A frame with the two apart comes first, so the calls below stem from a move into the wall and
  // not from being created there.
  world.frame(1);
  // The wall's near edge is at 2 - 0.5 = 1.5, and the player now reaches from 1.3 to 1.9.
  world.findByName("player")->setLocalPosition({1.6f, 0, 0});
  world.frame(1);
  EXPECT_EQ(player.calls, (Calls{"trigger wall"}));
  EXPECT_EQ(wall.calls, (Calls{"trigger player"}));
}

TEST_F(PhysicsTest, OverlapStartsOnceWhileItLastsEvenWhenThePartPulses) {
  Recorder& player = listen(make("player", circle(0.3f), {0, 0, 0}));
  SceneObject& part = make("part", box(1, 1), {0.5f, 0, 0});
  for (int i = 0; i < 120; ++i) {
    // The scale stays between 0.8 and 1.2, so the part's left edge moves between 0.1 and -0.1 and
    // never leaves the player's radius of 0.3. The shape changes in the middle of a contact, and
    // that must not count as a new start.
    const float s = 1 + 0.2f * std::sin(i * 0.3f);
    part.setLocalScale({s, s, 1});
    world.frame(1);
  }
  EXPECT_EQ(player.calls, (Calls{"collision part"}));
}

TEST_F(PhysicsTest, StillBodiesStayAwakeAndAJumpOntoThemStartsInThatStep) {
  SceneObject& player = make("player", circle(0.3f), {0, 0, 0});
  listen(player);
  SceneObject& rock = make("rock", circle(0.3f), {5, 0, 0});
  EXPECT_TRUE(steps(120).empty());  // both still for two seconds, long past sleeping time
  rock.setLocalPosition({0.2f, 0, 0});
  EXPECT_EQ(step(), (Calls{"collision player <- rock", "collision rock <- player"}));
  rock.setLocalPosition({5, 0, 0});
  // Moving apart is not reported as an event, but it does end the contact, which is what lets the
  // next overlap start again.
  EXPECT_TRUE(step().empty());
  rock.setLocalPosition({-0.2f, 0.1f, 0});
  EXPECT_EQ(step().size(), 2u);  // apart, then together again: a new start
}

// The circle of 0.6 reaches past the star's inner corners at 0.4 and into its points, so several
// pieces of the concave shape begin to touch in the same step. Each side must still hear of it
// once.
TEST_F(PhysicsTest, ManyPiecesTouchingAtOnceStartOnce) {
  Geometry star;
  star.kind = Geometry::Kind::Star;
  star.radius = 1;
  star.innerRadius = 0.4f;
  star.points = 5;
  listen(make("player", circle(0.6f), {0, 0, 0}));
  make("star", star, {0, 0, 0});
  EXPECT_EQ(step(), (Calls{"collision player <- star", "collision star <- player"}));
  EXPECT_TRUE(steps(10).empty());
}

TEST_F(PhysicsTest, ScaleAndTurnReachTheCollider) {
  SceneObject& holder = world.createObject("holder");
  make("ball", circle(0.5f), {0, 0, 0}, false, std::nullopt, 1, &holder);
  EXPECT_TRUE(hits(0.8f, 0).empty());
  // The ball's own scale is untouched; its world radius becomes 0.5 * 2 = 1 through the parent. No
  // step runs in between, so hitTest itself has to take up the new transforms.
  holder.setLocalScale({2, 2, 1});
  EXPECT_EQ(hits(0.8f, 0), (std::vector<std::string>{"ball"}));
  EXPECT_EQ(hits(0.98f, 0), (std::vector<std::string>{"ball"}));
  holder.setLocalScale({1, 1, 1});
  EXPECT_TRUE(hits(0.8f, 0).empty());

  SceneObject& plank = make("plank", box(2, 0.2f), {5, 0, 0});
  EXPECT_TRUE(hits(5, 0.8f).empty());
  // A quarter turn stands the plank upright, so it reaches 1 above its centre instead of 0.1, and
  // 0.8 now falls inside.
  plank.setLocalRotation(qf::fromEuler({0, 0, 90}));
  EXPECT_EQ(hits(5, 0.8f), (std::vector<std::string>{"plank"}));
}

TEST_F(PhysicsTest, CollidersHaveTheShapesTheyDraw) {
  struct Case {
    const char* json;
    Vec3 scale;
    // Points are relative to the place of the shape's object, not to the shape's own offset.
    std::vector<qf::Vec2> inside, outside;
  };
  // The points lie close to the outlines on purpose. The capsule reaches 2 / 2 + 0.5 = 1.5 along
  // its length, so 1.45 is inside, but (1.45, 0.45) is outside because the end is round. For the
  // squashed circle, (0.7, 0.4) gives 0.7^2 + (0.4 / 0.5)^2 = 1.13, beyond the ellipse, while
  // (-0.6, -0.35) gives 0.85.
  const Case cases[] = {
      {R"({"kind": "ring", "radius": 1, "innerRadius": 0.6})",
       {1, 1, 1},
       {{0.8f, 0}, {0, -0.8f}, {-0.55f, 0.55f}},
       {{0, 0}, {0.3f, 0.2f}, {1.05f, 0}}},
      {R"({"kind": "star", "radius": 1, "innerRadius": 0.4, "points": 5})",
       {1, 1, 1},
       {{0, 0}, {0, 0.95f}, {0.2f, 0.2f}},
       {{0, -0.6f}, {0.5f, 0.9f}}},
      {R"({"kind": "capsule", "radius": 0.5, "size": [2, 0]})",
       {1, 1, 1},
       {{1.45f, 0}, {0, 0.45f}, {-1.3f, 0.3f}},
       {{1.45f, 0.45f}, {0, 0.55f}, {1.6f, 0}}},
      {R"({"kind": "capsule", "radius": 0.5, "size": [2, 0], "rotation": 90})",
       {1, 1, 1},
       {{0, 1.45f}},
       {{1.45f, 0}}},
      {R"({"kind": "polygon", "vertices": [[0,0],[1,0],[0,1]], "offset": [2, 0]})",
       {1, 1, 1},
       {{2.2f, 0.2f}},
       {{2.6f, 0.6f}, {0.2f, 0.2f}}},
      // Mirrored and stretched: the box sits on the other side, twice as tall.
      {R"({"kind": "box", "size": [1, 1], "offset": [1, 0]})",
       {-1, 2, 1},
       {{-1, 0}, {-1, 0.9f}},
       {{1, 0}, {-1, 1.1f}}},
      // A squashed circle is drawn as an ellipse and collides as one.
      {R"({"kind": "circle", "radius": 1})",
       {1, 0.5f, 1},
       {{0.9f, 0}, {0, 0.45f}, {-0.6f, -0.35f}},
       {{0, 0.6f}, {0.7f, 0.4f}}},
      // A part scaled to nothing touches nothing.
      {R"({"kind": "box", "size": [1, 1]})", {0, 0, 1}, {}, {{0, 0}}},
      {R"({"kind": "circle", "radius": 1})", {0, 1, 1}, {}, {{0, 0}}},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    x += 10;  // each shape far from the others
    SceneObject& o = make("shape", Geometry::fromJson(nlohmann::json::parse(c.json)), {x, 0, 0});
    o.setLocalScale(c.scale);
    // Exactly one hit is asked for, so a shape built of several pieces must name its object once.
    for (auto p : c.inside) EXPECT_EQ(hits(x + p.x, p.y).size(), 1u) << p.x << ", " << p.y;
    for (auto p : c.outside) EXPECT_TRUE(hits(x + p.x, p.y).empty()) << p.x << ", " << p.y;
  }
}

TEST_F(PhysicsTest, InactiveObjectsNeitherTouchNorHit) {
  SceneObject& group = world.createObject("group");
  SceneObject& player = make("player", circle(0.5f), {0, 0, 0}, false, std::nullopt, 1, &group);
  listen(player);
  make("rock", circle(0.5f), {0.5f, 0, 0});
  // Only the parent is switched off; the player's own flag stays on, so this covers activity
  // inherited from above.
  group.setActive(false);
  EXPECT_TRUE(steps(10).empty());
  // The player covers -0.5 to 0.5 and the rock 0 to 1, so -0.2 can hit only the player and 0.8
  // only the rock.
  EXPECT_EQ(hits(-0.2f, 0), (std::vector<std::string>{}));
  EXPECT_EQ(hits(0.8f, 0), (std::vector<std::string>{"rock"}));

  group.setActive(true);
  EXPECT_EQ(step().size(), 2u);
  EXPECT_EQ(hits(-0.2f, 0), (std::vector<std::string>{"player"}));

  // Off and on again while overlapping is a new start.
  player.setActive(false);
  EXPECT_TRUE(step().empty());
  player.setActive(true);
  EXPECT_EQ(step().size(), 2u);
}

TEST_F(PhysicsTest, DestroyedObjectsLoseTheirBodiesAtTheEndOfTheFrame) {
  SceneObject& player = make("player", circle(0.5f), {0, 0, 0});
  Recorder& rec = listen(player);
  SceneObject& wave = world.createObject("wave");
  SceneObject& a = make("a", box(1, 1), {3, 0, 0}, false, std::nullopt, 1, &wave);
  make("b", box(1, 1), {-3, 0, 0}, false, std::nullopt, 1, &wave);
  world.frame(1);
  EXPECT_EQ(physics().bodyCount(), 3u);

  // The wave's children die with it, but they exist until the frame ends, which is why the
  // reference a can still be used on the next line and must not be used after the frame.
  world.destroy(wave);
  a.setLocalPosition({0, 0, 0});  // moved onto the player while dying
  world.frame(1);
  EXPECT_TRUE(rec.calls.empty());
  // Both parts of the wave have lost their bodies and only the player's is left.
  EXPECT_EQ(physics().bodyCount(), 1u);
  EXPECT_EQ(hits(0, 0), (std::vector<std::string>{"player"}));
}

}  // namespace

namespace {

// A field of parts that swing, pulse, squash and turn past a moving character, a wall and
// falling leaves, with a wave that carries its parts and parts that stand still, played
// for ten seconds. The contacts, frame by frame.
std::vector<std::string> playField(bool everyBodyFollowsEveryFrame, size_t* mostResting = nullptr) {
  qf::TypeRegistry types;
  qf::World w(types, qf::Services{}, gameConfig().stage, 60);
  auto make = [&](const std::string& name, const Geometry& g, Vec3 at, bool trigger = false,
                  std::optional<Body::Type> type = std::nullopt,
                  SceneObject* parent = nullptr) -> SceneObject& {
    SceneObject& o = w.createObject(name, parent);
    o.setLocalPosition(at);
    auto& c = o.add<Collider>("Collider");
    c.setGeometry(g);
    c.setTrigger(trigger);
    if (type) {
      auto& b = o.add<Body>("Body");
      b.setType(*type);
      b.gravityScale = 0.3f;
    }
    return o;
  };
  Geometry star;
  star.kind = Geometry::Kind::Star;
  star.radius = 0.5f;
  star.innerRadius = 0.2f;
  SceneObject& player = make("player", circle(0.3f), {0, 0, 0});
  // The player and the wall are the only objects with a behaviour, so every solid contact in the
  // log involves the player.
  player.add<Recorder>("Recorder");
  make("wall", box(1, 20), {4, 0, 0}, true, Body::Type::Static).add<Recorder>("Recorder");
  std::vector<SceneObject*> parts;
  for (int i = 0; i < 12; ++i) {
    const Geometry g = i % 3 == 0 ? circle(0.3f) : i % 3 == 1 ? box(0.8f, 0.3f) : star;
    // The starting place does not matter: frame 0 positions every part before the first step.
    parts.push_back(&make("part" + std::to_string(i), g, {}));
  }
  for (int i = 0; i < 4; ++i)
    make("leaf" + std::to_string(i), box(0.2f, 0.1f), {i - 1.5f, 5, 0}, false, Body::Type::Dynamic);
  SceneObject& wave = w.createObject("wave");
  for (int i = 0; i < 4; ++i)
    make("carried" + std::to_string(i), i % 2 ? star : box(0.5f, 0.5f), {1.2f * i - 1.8f, 0, 0},
         false, std::nullopt, &wave);
  make("still0", circle(0.4f), {-1.31f, -1.48f, 0});  // on the character's path
  make("still1", box(0.6f, 0.6f), {1.48f, 0.81f, 0});
  // Drifts a little way while the character is far, then waits where it will pass.
  SceneObject& drifter = make("drifter", circle(0.3f), {-0.94f, -3.0f, 0});

  std::vector<std::string> log;
  // Time comes from the frame number and nothing is random, so two runs receive the same movement
  // and their logs can be compared line by line.
  for (int f = 0; f < 600; ++f) {
    const float t = static_cast<float>(f) / 60;
    player.setLocalPosition({1.5f * std::sin(t * 0.7f), 1.5f * std::cos(t * 0.5f), 0});
    for (size_t i = 0; i < parts.size(); ++i) {
      const float k = static_cast<float>(i);
      // Each part sweeps from -3 to 4 and then jumps back to -3, the later ones faster. Part 0
      // covers half the way in ten seconds, part 11 about 1.6 times the whole of it, so sudden
      // long jumps are included.
      parts[i]->setLocalPosition({-3 + 7 * std::fmod(0.05f * t * (1 + k / 5) + k / 12, 1.0f),
                                  3 - 0.5f * k + 0.4f * std::sin(t * 2 + k), 0});
      const float pulse = 1 + 0.4f * std::sin(t * 3 + k);
      // The squashed ones are 0, 4 and 8: a circle, a box and a star.
      parts[i]->setLocalScale({pulse, i % 4 == 0 ? pulse * 0.6f : pulse, 1});  // some squash
      parts[i]->setLocalRotation(qf::fromEuler({0, 0, 40 * t * (k - 5)}));
    }
    // It climbs from -3 to -1.1 in the first two seconds and then stays there.
    drifter.setLocalPosition({-0.94f, -3.0f + 1.9f * std::min(t / 2, 1.0f), 0});
    // Down from far above, through the field, slowly turning and swelling.
    wave.setLocalPosition({0.3f * std::sin(t), 4 - 0.9f * t, 0});
    wave.setLocalRotation(qf::fromEuler({0, 0, 9 * t}));
    wave.setLocalScale({1 + 0.05f * t, 1 + 0.05f * t, 1});
    // The point is far outside the field and the answer is dropped; the call is made for its side
    // effect alone.
    if (everyBodyFollowsEveryFrame) w.physics().hitTest({100, 100});  // brings every body along
    w.physics().step(1.0f / 60);
    if (mostResting) *mostResting = std::max(*mostResting, w.physics().restingCount());
    // Each line carries its frame number, so a contact that starts even one frame late makes the
    // logs differ.
    for (const ContactEvent& e : w.physics().takeEvents())
      log.push_back(std::to_string(f) +
                    (e.kind == ContactEvent::Kind::CollisionStart ? " collision " : " trigger ") +
                    e.receiver.get()->name() + " <- " + e.other.get()->name());
  }
  return log;
}

}  // namespace

TEST_F(PhysicsTest, PartsFarFromEverythingThatListensRestAndStillMeetWhatComesNear) {
  SceneObject& player = make("player", circle(0.3f), {0, 0, 0});
  listen(player);
  SceneObject& part = make("part", box(0.6f, 0.6f), {6, 0, 0});
  for (int i = 0; i < 30; ++i) {  // pulsing and turning far away
    part.setLocalScale({1 + 0.01f * i, 1 + 0.01f * i, 1});
    part.setLocalRotation(qf::fromEuler({0, 0, 3.0f * i}));
    part.setLocalPosition({6, 0.01f * i, 0});
    EXPECT_TRUE(step().empty());
  }
  // The one body left is the player's.
  EXPECT_EQ(physics().bodyCount(), 1u);  // so far away, it gave its body back
  // The last round of the loop left the part at y = 0.29; the query finds it there although it has
  // no body at the moment.
  EXPECT_EQ(hits(6, 0.29f), (std::vector<std::string>{"part"}));  // found where it is now
  // The character comes to it in one jump and meets it in that step.
  player.setLocalPosition({5.4f, 0.29f, 0});
  // The centres are 0.6 apart, while the part, grown to 1.29 times its size, reaches about 0.39
  // and the player 0.3. The body must therefore be back before the contacts of this very step are
  // worked out.
  EXPECT_EQ(step(), (Calls{"collision player <- part", "collision part <- player"}));
  // And a part that jumps onto the character.
  SceneObject& other = make("other", circle(0.2f), {-8, 0, 0});
  EXPECT_TRUE(steps(5).empty());
  other.setLocalPosition({5.4f, 0.1f, 0});
  // The player still overlaps the first part, and that lasting contact must add nothing to the
  // list.
  EXPECT_EQ(step(), (Calls{"collision player <- other", "collision other <- player"}));
}

TEST(PhysicsResting, PartsThatRestMeetExactlyWhatTheyWouldMeetFollowingEveryFrame) {
  // Has to start at 0, because playField only ever raises it.
  size_t mostResting = 0;
  const std::vector<std::string> resting = playField(false, &mostResting);
  // These two bounds keep the comparison below from passing emptily, with no contacts at all or
  // with no part ever at rest.
  EXPECT_GT(resting.size(), 20u);  // the field does meet things
  EXPECT_GT(mostResting, 4u);      // and parts do rest
  EXPECT_EQ(resting, playField(true));
}
