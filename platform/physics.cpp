#include "platform/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <unordered_map>

#include "platform/collider_pieces.h"
#include "platform/world.h"

namespace qf {

// ---------------------------------------------------------------- colliders

void Collider::attached() { object().world().physics().add(*this); }
void Collider::detaching() { object().world().physics().remove(*this); }
void Collider::changed() {
  if (hasObject()) object().world().physics().changed(*this);
}

void Body::setType(Type type) {
  type_ = type;
  if (hasObject()) object().world().componentChanged(*this);
}

// ---------------------------------------------------------------- physics

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180;
// A proxy's box in Box2D's broad phase can stand this far beyond its fixture's own box
// (the fat margin and the slack Box2D allows before it shrinks it), with some to spare.
constexpr float kBroadPhaseSlack = 0.5f + 0.05f;

// The z angle of a world rotation in radians.
float zAngle(const Quat& q) { return zAngleDegrees(q) * kDegToRad; }

// Difference of two angles in radians, in (-pi, pi].
float angleDelta(float a, float b) {
  float d = std::fmod(a - b, 2 * kPi);
  if (d > kPi) d -= 2 * kPi;
  if (d <= -kPi) d += 2 * kPi;
  return d;
}

b2AABB grown(b2AABB box, float by) {
  box.lowerBound -= b2Vec2(by, by);
  box.upperBound += b2Vec2(by, by);
  return box;
}

bool overlaps(const b2AABB& a, const b2AABB& b) {
  return a.lowerBound.x <= b.upperBound.x && b.lowerBound.x <= a.upperBound.x &&
         a.lowerBound.y <= b.upperBound.y && b.lowerBound.y <= a.upperBound.y;
}

bool overlaps(Vec2 centre, float radius, const b2AABB& box) {
  const float dx = std::max({box.lowerBound.x - centre.x, 0.0f, centre.x - box.upperBound.x});
  const float dy = std::max({box.lowerBound.y - centre.y, 0.0f, centre.y - box.upperBound.y});
  return dx * dx + dy * dy <= radius * radius;
}

}  // namespace

struct Physics::Impl : b2ContactFilter, b2ContactListener {
  using Piece = pieces::Piece;

  // A geometry as the primitives its bodies are made of, worked out once for each
  // geometry version and shared by the colliders that hold it (the clones of a template,
  // and those a level places again).
  struct Outline {
    std::vector<pieces::Primitive> primitives;
    float reach = 0;
    pieces::PlainLimits limits;
    size_t users = 0;  // entries whose fixtures are made from it
  };
  // Outlines kept at most beyond those in use (scenes loaded again bring new versions).
  static constexpr size_t kKeptOutlines = 1024;
  // Fixtures an entry has room for from the start: a squashed circle's four fans.
  static constexpr size_t kFixturesKept = 4;
  // A resting part that may move this far before it is looked at again gives its body
  // back while it rests (near ones keep theirs: they wake too often to make it again).
  static constexpr double kFarLeeway = 1.0;

  struct Entry {
    Collider* collider = nullptr;  // removed before its collider goes
    uint64_t colliderId = 0;
    uint64_t objectId = 0;
    uint32_t objectSlot = 0;
    Entry* nextOnObject = nullptr;  // another collider's entry on the same object
    b2Body* body = nullptr;
    // The body's type, gravity scale and switch as last set, so a part that keeps them
    // costs no look into Box2D's memory.
    b2BodyType bodyType = b2_staticBody;
    float bodyGravity = 0;
    bool bodyEnabled = false;
    b2Joint* tie = nullptr;            // to the hub, while the body is dynamic
    std::vector<b2Fixture*> fixtures;  // in the order they were made
    // Looked up again when the object's components change.
    bool refresh = true;
    Handle<Body> settings;
    bool hasBehaviourNow = false;
    // As the last step saw them.
    Body::Type type = Body::Type::Driven;
    bool hasBehaviour = false;
    bool inert = false;   // only a listener can ever meet it (see sync)
    bool active = false;  // in `active`
    bool dirty = false;   // in `dirty`
    // What the fixtures were made from, and the pieces they were made of.
    bool built = false;
    uint64_t builtVersion = 0;   // of the collider's geometry
    Outline* outline = nullptr;  // of that geometry
    Vec2 builtScale{};
    bool builtTrigger = false;
    bool builtPlain = false;  // the fixtures are the plain pieces
    // Falling bodies: the pose last written to the object, so a script that moves the
    // object is noticed and the body jumps there.
    Vec2 writtenPosition{};
    float writtenAngle = 0;
    // The z angle of the last world rotation seen, so a part that does not turn costs no
    // trigonometry.
    Quat seenRotation{};
    float seenAngle = 0;
    // An inert body left where it last followed its object, far from every listener,
    // and its broad-phase boxes there (with Box2D's slack).
    bool resting = false;
    b2AABB restingBox{};
    // Where the object is, for an inert body that may rest this step (and, while it
    // rests, where it was when its objects last said they moved).
    Vec3 pose{};
    Vec2 poseScale{};
    uint32_t restSerial = 0;  // names its latest place in `restQueue`
    uint32_t seenStep = 0;    // the step that last looked at it
    // While it rests: where it came to rest, how far its reach stood out then, and how
    // far (along x or y, reach growth included) it may move before it is looked at
    // again. That is half its clearance from the listeners; the other half is theirs
    // (see putToRest).
    Vec2 restAt{};
    float restRadius = 0;
    double restLeeway = 0;
    uint32_t movedStep = 0;  // the step whose sync last checked how far it moved
    // A listener's broad-phase box in the step that last saw it as one.
    b2AABB listenedBox{};
    uint32_t listenedStep = 0;
    bool removed = false;  // its collider went; still on a list until the next step

    // Made again for another collider: as a new entry, but its list keeps its storage
    // and its old places in `restQueue` stay stale.
    void reset() {
      std::vector<b2Fixture*> kept = std::move(fixtures);
      const uint32_t serial = restSerial;
      *this = Entry{};
      fixtures = std::move(kept);
      fixtures.clear();
      restSerial = serial + 1;
    }
  };

  // When a resting entry is to be looked at again: once the listeners have moved `at` in
  // all (see listenerTravel). Stale when the entry's serial has moved on.
  struct RestCheck {
    double at;
    Entry* entry;
    uint32_t serial;
    bool operator>(const RestCheck& o) const { return at > o.at; }
  };

  // A pair of colliders touching, by their ids (the smaller first).
  struct Touch {
    uint64_t a = 0, b = 0;
    Entry* ea = nullptr;
    Entry* eb = nullptr;
    bool trigger = false;
    bool operator<(const Touch& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool sameAs(const Touch& o) const { return a == o.a && b == o.b; }
  };
  struct Sent {
    uint64_t receiver, other;
    ContactEvent::Kind kind;
  };

  b2World world{b2Vec2(0.0f, -9.81f)};
  // Box2D 2.4 solves each island on its own, and times every solve with the system clock
  // seven times over. Our bodies never touch (contacts are only reported), so each dynamic
  // body would be an island of one. They are all tied instead to one hub by joints that
  // carry no force, which makes them one island: the same motion for every body, one
  // solve a step. With no contact ever solved (see PreSolve) and these joints doing
  // nothing, the solver needs no iterations.
  b2Body* hub = nullptr;
  // Every entry made, those in use found by their collider's entity slot, and those free
  // for the next collider.
  std::vector<std::unique_ptr<Entry>> entries;
  std::vector<Entry*> bySlot;
  std::vector<Entry*> byObjectSlot;  // an object's entries, by its entity slot
  std::vector<Entry*> freeEntries;
  std::unordered_map<uint64_t, Outline> outlines;  // by geometry version
  // Entries taking part, in the order their colliders were made, and entries to look at
  // again in the next step.
  std::vector<Entry*> active, dirty, work;
  std::vector<Entry*> mayRest;        // inert entries whose following waits for the listeners
  std::vector<b2AABB> listenerBoxes;  // every listener's broad-phase boxes, this step
  std::vector<Entry*> removed;        // since the last step, still on `active` or `dirty`
  // Resting entries are on no list that a step walks. One is looked at again when the
  // transform of its object or of one above it changes (those objects are watched and
  // say so: `moved`), when something about it changes (changed()), when the listeners
  // have moved as far as it stood from them when it came to rest (`restQueue`), when a
  // listener appears, and before a point is tested.
  std::vector<RestCheck> restQueue;  // a heap, the soonest first
  double listenerTravel = 0;         // the most any listener moved in a step, summed over the steps
  size_t restingNow = 0;
  uint32_t steps = 0;
  std::vector<ObjectRef> moved;   // watched objects whose transforms changed since the last step
  std::vector<uint32_t> movedIn;  // by entity slot: the step an object is queued for
  std::vector<Entry*> late;       // resting entries looked at after the listeners moved
  std::vector<Touch> touching, now, started;  // touching: after the last step
  std::vector<Sent> sent;
  std::vector<b2Body*> doomed;  // removed while the world was locked
  ConvexPieces cut;             // a geometry cut into pieces, while its primitives are made
  std::vector<pieces::Piece> madePieces;  // a body's pieces while its fixtures are made
  std::vector<ContactEvent> events;

  Impl() {
    world.SetContactFilter(this);
    world.SetContactListener(this);
    world.SetAllowSleeping(false);
    // Nothing here is ever pushed: the only bodies the solver moves fall under gravity
    // and meet nothing but triggers, so there is no tunnelling to prevent.
    world.SetContinuousPhysics(false);
  }

  static bool byId(const Entry* a, const Entry* b) { return a->colliderId < b->colliderId; }

  // The entry of a collider; null when it has none.
  Entry* find(const Collider& c) const;

  // Fixtures carry their entry (Box2D has no const getter for it).
  static Entry* entryOf(const b2Fixture* f) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): Box2D keeps user data as a uintptr_t
    return reinterpret_cast<Entry*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
  }

  // Looked at in the next step; nothing about it is looked up again.
  void wake(Entry& e) {
    if (e.dirty) return;
    e.dirty = true;
    dirty.push_back(&e);
  }

  void setResting(Entry& e, bool on) {
    if (e.resting == on) return;
    e.resting = on;
    if (on)
      ++restingNow;
    else
      --restingNow;
    ++e.restSerial;
  }

  // How far (along x or y) the places where a resting part could touch anything (its
  // object's reach and its body's boxes) stand from the nearest listener box.
  double clearance(const Entry& e, float radius) const {
    auto gap = [](const b2AABB& a, const b2AABB& b) {
      return std::max({0.0f, b.lowerBound.x - a.upperBound.x, a.lowerBound.x - b.upperBound.x,
                       b.lowerBound.y - a.upperBound.y, a.lowerBound.y - b.upperBound.y});
    };
    b2AABB reach;
    reach.lowerBound.Set(e.pose.x - radius, e.pose.y - radius);
    reach.upperBound.Set(e.pose.x + radius, e.pose.y + radius);
    double nearest = std::numeric_limits<double>::infinity();
    for (const b2AABB& l : listenerBoxes)
      nearest = std::min<double>(nearest, std::min(gap(reach, l), gap(e.restingBox, l)));
    return nearest;
  }

  // How far a part reaches from its object's place at this scale, Box2D's skin included.
  static float reachAt(const Entry& e, Vec2 scale) {
    const float maxScale = std::max(std::fabs(scale.x), std::fabs(scale.y));
    return e.outline->reach * maxScale * 1.001f + 2 * b2_polygonRadius;
  }

  // The entry rests: it leaves the lists, its objects are watched, and it waits. Its
  // clearance from the listeners is split in two: the listeners may move half of it in
  // all (`restQueue`), and the part itself the other half (checked when its objects say
  // they moved), before it is looked at again; together they never close the gap.
  void putToRest(Entry& e, float radius) {
    setResting(e, true);
    ++e.restSerial;
    // A little less than the clearance, for the rounding of the boxes.
    const double half = std::max(0.0, clearance(e, radius) - 1e-4) / 2;
    e.restAt = {e.pose.x, e.pose.y};
    e.restRadius = radius;
    e.restLeeway = half;
    restQueue.push_back({listenerTravel + half, &e, e.restSerial});
    std::push_heap(restQueue.begin(), restQueue.end(), std::greater<>());
    for (SceneObject* o = &e.collider->object(); o; o = o->parent()) o->setWatched(true);
    // Far from everything, it leaves Box2D, which walks every body it has in every step.
    if (half >= kFarLeeway && e.body) destroyBody(e);
    // Stale places go now and then, so the queue stays as long as what rests.
    if (restQueue.size() > 2 * restingNow + 64) {
      restQueue.erase(std::remove_if(restQueue.begin(), restQueue.end(),
                                     [](const RestCheck& r) { return !due(r); }),
                      restQueue.end());
      std::make_heap(restQueue.begin(), restQueue.end(), std::greater<>());
    }
  }

  // A place in the queue that still stands for its entry.
  static bool due(const RestCheck& r) {
    return r.entry->resting && r.serial == r.entry->restSerial;
  }

  // Whether a resting part whose object `o` moved still keeps within its leeway; its
  // pose is then brought up to date.
  static bool keepsResting(Entry& e, const SceneObject& o) {
    const Vec3 pos = o.position();
    const Vec3 s = o.lossyScale();
    const Vec2 scale{s.x, s.y};
    if (!pieces::surelyPlainAt(e.outline->limits, scale)) return false;
    const double moved = std::max(std::fabs(pos.x - e.restAt.x), std::fabs(pos.y - e.restAt.y)) +
                         std::max(0.0f, reachAt(e, scale) - e.restRadius);
    if (!(moved < e.restLeeway)) return false;
    e.pose = pos;
    e.poseScale = scale;
    return true;
  }

  // Resting entries at or below a watched object that moved: those that went beyond
  // their leeway are looked at in this step. False when there are none (the object need
  // not be watched any more).
  bool wakeUnder(SceneObject& o) {
    bool any = false;
    const uint32_t slot = o.entitySlot();
    Entry* first = slot < byObjectSlot.size() ? byObjectSlot[slot] : nullptr;
    for (Entry* e = first; e; e = e->nextOnObject) {
      if (!e->resting) continue;
      any = true;
      if (e->dirty || e->movedStep == steps) continue;
      e->movedStep = steps;
      if (!keepsResting(*e, o)) wake(*e);
    }
    for (const auto& child : o.children()) any = wakeUnder(*child) || any;
    return any;
  }

  // Every resting entry, into `dirty` (before a step's work is made) or `late`.
  void wakeAllResting(bool intoLate) {
    for (const RestCheck& r : restQueue) {
      if (!due(r) || r.entry->seenStep == steps) continue;
      if (intoLate) {
        r.entry->seenStep = steps;
        late.push_back(r.entry);
      } else {
        wake(*r.entry);
      }
    }
  }

  // Entries whose collider went, off the lists at last, for other colliders.
  void dropRemoved() {
    if (removed.empty()) return;
    auto gone = [](const Entry* e) { return e->removed; };
    active.erase(std::remove_if(active.begin(), active.end(), gone), active.end());
    dirty.erase(std::remove_if(dirty.begin(), dirty.end(), gone), dirty.end());
    for (Entry* e : removed) {
      e->removed = e->active = e->dirty = false;
      freeEntries.push_back(e);
    }
    removed.clear();
  }

  void markDirty(Entry& e) {
    e.refresh = true;
    if (e.dirty) return;
    e.dirty = true;
    dirty.push_back(&e);
  }

  // Which pairs may touch at all. Obstacles against obstacles and leaves against anything
  // but a trigger never do; this keeps the contact count to what the game listens for.
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    const Entry* ea = entryOf(a);
    const Entry* eb = entryOf(b);
    if (!ea || !eb || ea->objectId == eb->objectId) return false;
    const bool sa = a->IsSensor(), sb = b->IsSensor();
    if (ea->type == Body::Type::Dynamic && !sb) return false;
    if (eb->type == Body::Type::Dynamic && !sa) return false;
    return sa || sb || ea->hasBehaviour || eb->hasBehaviour;
  }

  // Contacts are reported, never resolved: nothing the game moves gets pushed.
  void PreSolve(b2Contact* contact, const b2Manifold*) override { contact->SetEnabled(false); }

  // Ties a dynamic body to the hub, or unties one that is no longer dynamic.
  void tieToHub(Entry& e) {
    const bool dynamic = e.bodyType == b2_dynamicBody;
    if (dynamic == (e.tie != nullptr)) return;
    if (!dynamic) {
      world.DestroyJoint(e.tie);
      e.tie = nullptr;
      return;
    }
    if (!hub) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.gravityScale = 0;
      def.allowSleep = false;
      hub = world.CreateBody(&def);
    }
    b2FrictionJointDef def;  // no force, no torque
    def.Initialize(hub, e.body, e.body->GetPosition());
    def.collideConnected = true;  // the hub has no fixtures: it changes no pair
    e.tie = world.CreateJoint(&def);
  }

  void destroyBody(Entry& e) {
    e.tie = nullptr;  // goes with the body
    if (world.IsLocked()) {
      for (b2Fixture* f : e.fixtures) f->GetUserData().pointer = 0;  // the entry goes now
      doomed.push_back(e.body);
    } else {
      world.DestroyBody(e.body);
    }
    e.body = nullptr;
    e.fixtures.clear();
  }

  // The union of the body's fixture boxes, grown by Box2D's broad-phase slack: where its
  // proxies can stand.
  b2AABB broadPhaseBox(const Entry& e) const {
    b2AABB box = e.fixtures.front()->GetAABB(0);
    for (const b2Fixture* f : e.fixtures) box.Combine(f->GetAABB(0));
    return grown(box, kBroadPhaseSlack);
  }

  bool nearAListener(Vec2 centre, float radius, const b2AABB& box) const {
    for (const b2AABB& l : listenerBoxes)
      if (overlaps(centre, radius, l) || overlaps(box, l)) return true;
    return false;
  }

  // The entry's fixtures are to be made from the collider's geometry as it is now.
  void useOutline(Entry& e, const Collider& c) {
    releaseOutline(e);
    auto it = outlines.find(c.geometryVersion());
    if (it == outlines.end()) {
      if (outlines.size() >= kKeptOutlines)
        for (auto o = outlines.begin(); o != outlines.end();)
          o = o->second.users == 0 ? outlines.erase(o) : std::next(o);
      it = outlines.try_emplace(c.geometryVersion()).first;
      Outline& made = it->second;
      made.primitives = pieces::primitivesOf(c.geometry(), cut);
      made.reach = pieces::reachOf(made.primitives);
      made.limits = pieces::limitsOf(made.primitives);
    }
    ++it->second.users;
    e.outline = &it->second;
  }

  void releaseOutline(Entry& e) {
    if (e.outline) --e.outline->users;
    e.outline = nullptr;
  }

  // Parts that pulse in scale change their shapes every frame: when the pieces still
  // line up with the fixtures (same kinds, same vertex counts) the shapes are resized in
  // place, which keeps the contacts; otherwise the fixtures are made afresh. `moving`:
  // the body is moved right after, which brings its bounds up to date anyway.
  void buildFixtures(Entry& e, const Collider& c, Vec2 scale, bool moving) {
    b2Body* body = e.body;
    if (!e.outline || c.geometryVersion() != e.builtVersion) useOutline(e, c);
    e.builtVersion = c.geometryVersion();
    e.built = true;
    e.builtScale = scale;
    e.builtTrigger = c.trigger();
    Outline& outline = *e.outline;
    if (pieces::surelyPlainAt(outline.limits, scale))
      pieces::buildPlain(outline.primitives, scale, madePieces);
    else
      pieces::build(outline.primitives, scale, madePieces);
    const std::vector<Piece>& pieces = madePieces;
    e.builtPlain = pieces::plain(outline.primitives, pieces);

    const std::vector<b2Fixture*>& fixtures = e.fixtures;
    bool inPlace = fixtures.size() == pieces.size() && !fixtures.empty();
    for (size_t i = 0; inPlace && i < pieces.size(); ++i) {
      const b2Fixture* f = fixtures[i];
      if (f->IsSensor() != c.trigger())
        inPlace = false;
      else if (pieces[i].isCircle)
        inPlace = f->GetType() == b2Shape::e_circle;
      else
        inPlace =
            f->GetType() == b2Shape::e_polygon &&
            static_cast<const b2PolygonShape*>(const_cast<b2Fixture*>(f)->GetShape())->m_count ==
                pieces[i].polygon.m_count;
    }
    if (inPlace) {
      for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].isCircle)
          *static_cast<b2CircleShape*>(fixtures[i]->GetShape()) = pieces[i].circle;
        else
          *static_cast<b2PolygonShape*>(fixtures[i]->GetShape()) = pieces[i].polygon;
      }
      if (!moving) body->SetTransform(body->GetPosition(), body->GetAngle());  // the bounds
      body->ResetMassData();
      return;
    }

    for (b2Fixture* f : fixtures) body->DestroyFixture(f);
    e.fixtures.clear();
    b2FixtureDef def;
    def.density = 1;
    def.friction = 0;
    def.isSensor = c.trigger();
    def.userData.pointer = reinterpret_cast<uintptr_t>(&e);
    for (const Piece& p : pieces) {
      def.shape = p.isCircle ? static_cast<const b2Shape*>(&p.circle) : &p.polygon;
      e.fixtures.push_back(body->CreateFixture(&def));
    }
  }

  // The z angle of the object in radians; worked out again only when its rotation changed
  // (or `fresh`: for a new body).
  static float angleOf(Entry& e, const SceneObject& o, bool fresh) {
    const Quat rotation = o.rotation();
    // Bit for bit on purpose: a -0 or a NaN that == would let pass is a new rotation too.
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): four floats, no padding
    if (fresh || std::memcmp(&rotation, &e.seenRotation, sizeof rotation) != 0) {
      e.seenRotation = rotation;
      e.seenAngle = zAngle(rotation);
    }
    return e.seenAngle;
  }

  // The shape and pose of a body that follows its object; `refilter`: its contacts are to
  // be filtered again.
  void follow(Entry& e, const Collider& c, const Vec3& pos, float angle, Vec2 scale,
              bool refilter) {
    b2Body* body = e.body;
    const bool falls = e.type == Body::Type::Dynamic;
    const b2Vec2& at = body->GetPosition();
    const bool moving = falls ? pos.x != e.writtenPosition.x || pos.y != e.writtenPosition.y ||
                                    std::fabs(angleDelta(angle, e.writtenAngle)) > 1e-5f
                              : at.x != pos.x || at.y != pos.y || body->GetAngle() != angle;
    if (!e.built || scale.x != e.builtScale.x || scale.y != e.builtScale.y ||
        c.trigger() != e.builtTrigger || c.geometryVersion() != e.builtVersion)
      buildFixtures(e, c, scale, moving);
    if (refilter)
      for (b2Fixture* f : e.fixtures) f->Refilter();
    if (falls) {
      // Moved by the simulation, unless a script put the object somewhere else.
      if (moving) {
        body->SetTransform(b2Vec2(pos.x, pos.y), angle);
        e.writtenPosition = {pos.x, pos.y};
        e.writtenAngle = angle;
      }
    } else {
      if (moving) body->SetTransform(b2Vec2(pos.x, pos.y), angle);
      if (body->GetType() == b2_dynamicBody) {
        body->SetLinearVelocity(b2Vec2_zero);
        body->SetAngularVelocity(0);
      }
    }
  }

  void makeBody(Entry& e, const SceneObject& o, const Vec3& pos, b2BodyType type,
                float gravityScale) {
    const float angle = angleOf(e, o, true);
    b2BodyDef def;
    def.type = type;
    def.position.Set(pos.x, pos.y);
    def.angle = angle;
    def.gravityScale = gravityScale;
    def.allowSleep = false;
    def.bullet = false;
    // A label for a debugger only (nothing reads it back): the low bits on 32-bit targets.
    def.userData.pointer = static_cast<uintptr_t>(e.colliderId);
    e.body = world.CreateBody(&def);
    e.bodyType = type;
    e.bodyGravity = gravityScale;
    e.bodyEnabled = true;
    e.tie = nullptr;
    e.built = false;
    e.writtenPosition = {pos.x, pos.y};
    e.writtenAngle = angle;
  }

  // Bodies follow their objects: created when first needed, switched off while the
  // object is inactive or on its way out, rebuilt when the shape or scale changed. Only
  // the entries taking part and those something happened to are looked at, in the order
  // their colliders were made (which keeps Box2D's own numbering of what it makes).
  //
  // An inert body (no trigger, no behaviour, not falling: every part of a wave) can only
  // ever be met by a listener (a trigger or a behaviour that does not fall), so while it
  // is far from every listener it need not follow its object: it rests where it is, and
  // follows again, exactly, as soon as it comes near one. It only rests while its
  // fixtures surely stay as they are (so Box2D makes and removes nothing other than it
  // would have). `everyone`: no body rests (a point is about to be tested).
  void sync(bool everyone = false) {
    for (b2Body* b : doomed) world.DestroyBody(b);
    doomed.clear();
    ++steps;
    dropRemoved();
    for (const ObjectRef& ref : moved)
      if (SceneObject* o = ref.get(); o && !wakeUnder(*o)) o->setWatched(false);
    moved.clear();
    if (everyone) wakeAllResting(false);
    late.clear();
    double travel = 0;  // the most a listener moved since the last step
    bool newListener = false;

    std::sort(dirty.begin(), dirty.end(), byId);
    work.clear();
    std::merge(active.begin(), active.end(), dirty.begin(), dirty.end(), std::back_inserter(work),
               byId);
    work.erase(std::unique(work.begin(), work.end()), work.end());
    for (Entry* e : dirty) e->dirty = false;
    dirty.clear();
    active.clear();
    mayRest.clear();
    listenerBoxes.clear();

    for (Entry* entry : work) {
      Entry& e = *entry;
      e.active = false;
      e.seenStep = steps;
      const Collider* c = e.collider;
      SceneObject& o = c->object();
      const bool enabled = !c->pendingDestroy() && !o.pendingDestroy() && o.activeInHierarchy();
      if (!enabled) {
        if (e.body && e.bodyEnabled) {
          e.body->SetEnabled(false);
          e.bodyEnabled = false;
        }
        setResting(e, false);
        continue;
      }
      e.active = true;
      active.push_back(&e);

      if (e.refresh) {
        e.refresh = false;
        e.settings = o.getComponent<Body>();
        e.hasBehaviourNow = o.getComponent<Behaviour>() != nullptr;
      }
      const Body* settings = e.settings.get();
      const Body::Type type = settings ? settings->type() : Body::Type::Driven;
      const bool hasBehaviour = e.hasBehaviourNow;
      const bool filterChanged = e.body && (type != e.type || hasBehaviour != e.hasBehaviour);
      e.type = type;
      e.hasBehaviour = hasBehaviour;

      const Vec3 pos = o.position();
      // Box2D makes contacts only where at least one body is dynamic. Bodies that follow
      // their objects are dynamic bodies with no gravity and no speed, except the inert
      // ones: those are static, so the solver never visits them.
      const bool falls = type == Body::Type::Dynamic;
      e.inert = !falls && !c->trigger() && !hasBehaviour;
      const b2BodyType b2type = e.inert ? b2_staticBody : b2_dynamicBody;
      const float gravityScale = falls ? settings->gravityScale : 0.0f;

      bool fresh = false;
      if (!e.body) {
        makeBody(e, o, pos, b2type, gravityScale);
        fresh = true;
      }
      b2Body* body = e.body;
      if (e.bodyType != b2type) {
        body->SetType(b2type);
        e.bodyType = b2type;
      }
      tieToHub(e);
      if (e.bodyGravity != gravityScale) {
        body->SetGravityScale(gravityScale);
        e.bodyGravity = gravityScale;
      }
      if (!e.bodyEnabled) {
        body->SetEnabled(true);
        e.bodyEnabled = true;
        fresh = true;
      }

      const Vec3 s = o.lossyScale();
      const Vec2 scale{s.x, s.y};
      // An inert body whose fixtures only ever change in place waits for the listeners.
      if (e.inert && !fresh && !everyone && e.built && e.builtPlain && !e.fixtures.empty() &&
          c->trigger() == e.builtTrigger && c->geometryVersion() == e.builtVersion &&
          pieces::surelyPlainAt(e.outline->limits, scale)) {
        if (filterChanged)
          for (b2Fixture* f : e.fixtures) f->Refilter();
        e.pose = pos;
        e.poseScale = scale;
        mayRest.push_back(&e);
        continue;
      }
      setResting(e, false);
      follow(e, *c, pos, angleOf(e, o, false), scale, filterChanged);
      if (!e.inert && !falls && !e.fixtures.empty()) {
        const b2AABB box = broadPhaseBox(e);
        listenerBoxes.push_back(box);
        if (e.listenedStep + 1 != steps) {
          newListener = true;
        } else {
          const b2AABB& was = e.listenedBox;
          travel =
              std::max<double>(travel, std::max({std::fabs(box.lowerBound.x - was.lowerBound.x),
                                                 std::fabs(box.lowerBound.y - was.lowerBound.y),
                                                 std::fabs(box.upperBound.x - was.upperBound.x),
                                                 std::fabs(box.upperBound.y - was.upperBound.y)}));
        }
        e.listenedBox = box;
        e.listenedStep = steps;
      }
    }

    // Resting entries that nothing has moved, now that the listeners may have come near:
    // where they are is as they were last looked at.
    listenerTravel += travel;
    if (newListener) {
      wakeAllResting(true);
    } else {
      while (!restQueue.empty() && restQueue.front().at < listenerTravel) {
        std::pop_heap(restQueue.begin(), restQueue.end(), std::greater<>());
        const RestCheck r = restQueue.back();
        restQueue.pop_back();
        if (!due(r) || r.entry->seenStep == steps) continue;
        r.entry->seenStep = steps;
        late.push_back(r.entry);
      }
    }
    if (!late.empty()) {
      for (Entry* e : late) {
        const SceneObject& o = e->collider->object();
        const Vec3 s = o.lossyScale();
        e->pose = o.position();
        e->poseScale = {s.x, s.y};
        e->active = true;
        active.push_back(e);
        mayRest.push_back(e);
      }
      std::sort(active.begin(), active.end(), byId);
      std::sort(mayRest.begin(), mayRest.end(), byId);
    }

    for (Entry* entry : mayRest) {
      Entry& e = *entry;
      const float radius = reachAt(e, e.poseScale);
      const b2AABB box = e.resting ? e.restingBox : broadPhaseBox(e);
      // (A late entry's scale was plain when its object last moved, so this holds.)
      const bool plain = pieces::surelyPlainAt(e.outline->limits, e.poseScale);
      if (plain && !nearAListener({e.pose.x, e.pose.y}, radius, box)) {
        e.restingBox = box;
        putToRest(e, radius);
        continue;
      }
      setResting(e, false);
      const bool fresh = !e.body;
      if (fresh) makeBody(e, e.collider->object(), e.pose, b2_staticBody, 0);
      follow(e, *e.collider, e.pose, angleOf(e, e.collider->object(), fresh), e.poseScale, false);
    }

    // What rests is on no list until something wakes it.
    if (restingNow > 0)
      active.erase(std::remove_if(active.begin(), active.end(),
                                  [](Entry* e) {
                                    if (!e->resting) return false;
                                    e->active = false;
                                    return true;
                                  }),
                   active.end());
  }

  // Falling bodies whose time is held: still for this step, with their speed kept.
  struct Still {
    Entry* entry;
    b2Vec2 velocity;
    float spin;
  };
  std::vector<Still> still;

  void holdStill(const HeldTime& held) {
    for (Entry* e : active) {
      if (e->type != Body::Type::Dynamic || !e->body || !e->bodyEnabled) continue;
      if (!held.held(e->collider->object().timeGroup())) continue;
      still.push_back({e, e->body->GetLinearVelocity(), e->body->GetAngularVelocity()});
      e->body->SetLinearVelocity(b2Vec2_zero);
      e->body->SetAngularVelocity(0);
      e->body->SetGravityScale(0);
    }
  }

  void letGo() {
    for (const Still& s : still) {
      s.entry->body->SetLinearVelocity(s.velocity);
      s.entry->body->SetAngularVelocity(s.spin);
      s.entry->body->SetGravityScale(s.entry->bodyGravity);
    }
    still.clear();
  }

  // Falling objects take the pose of their bodies (z and the 3D tilt stay theirs).
  void writeBack() {
    for (Entry* entry : active) {
      Entry& e = *entry;
      if (e.type != Body::Type::Dynamic || !e.body || !e.bodyEnabled) continue;
      SceneObject& o = e.collider->object();
      const b2Vec2& p = e.body->GetPosition();
      const float angle = e.body->GetAngle();
      o.setPosition({p.x, p.y, o.position().z});
      if (std::fabs(angleDelta(angle, e.writtenAngle)) > 1e-6f) {
        Vec3 euler = toEuler(o.rotation());
        euler.z = angle / kDegToRad;
        o.setRotation(fromEuler(euler));
      }
      // Read back what the object now says, so float round trips are not taken for a
      // script moving it.
      const Vec3 after = o.position();
      e.writtenPosition = {after.x, after.y};
      e.writtenAngle = zAngle(o.rotation());
    }
  }

  // Contact starts: pairs of colliders touching now that did not touch after the last
  // step. Comparing pairs (rather than Box2D's per-fixture begin calls) reports a body of
  // several pieces once, and a pulsing part whose fixtures were rebuilt does not start
  // again while it keeps overlapping.
  void collectStarts() {
    now.clear();
    for (b2Contact* contact = world.GetContactList(); contact; contact = contact->GetNext()) {
      if (!contact->IsTouching()) continue;
      const b2Fixture* fa = contact->GetFixtureA();
      const b2Fixture* fb = contact->GetFixtureB();
      Entry* ea = entryOf(fa);
      Entry* eb = entryOf(fb);
      if (!ea || !eb || ea == eb) continue;
      if (ea->colliderId > eb->colliderId) std::swap(ea, eb);
      now.push_back({ea->colliderId, eb->colliderId, ea, eb, fa->IsSensor() || fb->IsSensor()});
    }
    // One entry a pair, a trigger if any of its contacts involves one.
    std::sort(now.begin(), now.end());
    size_t kept = 0;
    for (size_t i = 0; i < now.size(); ++i) {
      if (kept > 0 && now[kept - 1].sameAs(now[i]))
        now[kept - 1].trigger = now[kept - 1].trigger || now[i].trigger;
      else
        now[kept++] = now[i];
    }
    now.resize(kept);

    started.clear();
    for (const Touch& t : now)
      if (!std::binary_search(touching.begin(), touching.end(), t)) started.push_back(t);
    touching.swap(now);

    sent.clear();
    auto send = [&](SceneObject& receiver, SceneObject& other, ContactEvent::Kind kind) {
      for (const Sent& s : sent)
        if (s.receiver == receiver.entityId() && s.other == other.entityId() && s.kind == kind)
          return;
      sent.push_back({receiver.entityId(), other.entityId(), kind});
      events.push_back({kind, ObjectRef(&receiver), ObjectRef(&other)});
    };
    for (const Touch& t : started) {
      const auto kind =
          t.trigger ? ContactEvent::Kind::TriggerEnter : ContactEvent::Kind::CollisionStart;
      SceneObject& a = t.ea->collider->object();
      SceneObject& b = t.eb->collider->object();
      send(a, b, kind);
      send(b, a, kind);
    }
  }
};

// platform/box2d_trigonometry.cpp: Box2D's sines and cosines are the game's own.
void useTheGamesTrigonometryInBox2D();

Physics::Physics() : impl_(std::make_unique<Impl>()) { useTheGamesTrigonometryInBox2D(); }
Physics::~Physics() = default;

Physics::Impl::Entry* Physics::Impl::find(const Collider& c) const {
  const uint32_t slot = c.entitySlot();
  Entry* e = slot < bySlot.size() ? bySlot[slot] : nullptr;
  return e && e->colliderId == c.entityId() ? e : nullptr;
}

void Physics::add(Collider& c) {
  Impl& impl = *impl_;
  Impl::Entry* e = impl.find(c);
  if (!e) {
    if (impl.freeEntries.empty()) {
      impl.entries.push_back(std::make_unique<Impl::Entry>());
      e = impl.entries.back().get();
      e->fixtures.reserve(Impl::kFixturesKept);
    } else {
      // One that was last made of the same geometry holds as many fixtures.
      std::vector<Impl::Entry*>& free = impl.freeEntries;
      size_t pick = free.size() - 1;
      for (size_t i = free.size(); i-- > 0;)
        if (free[i]->builtVersion == c.geometryVersion()) {
          pick = i;
          break;
        }
      e = free[pick];
      free[pick] = free.back();
      free.pop_back();
      e->reset();
    }
    const uint32_t slot = c.entitySlot();
    if (slot >= impl.bySlot.size()) impl.bySlot.resize(slot + 1, nullptr);
    impl.bySlot[slot] = e;
    const uint32_t objectSlot = c.object().entitySlot();
    if (objectSlot >= impl.byObjectSlot.size()) impl.byObjectSlot.resize(objectSlot + 1, nullptr);
    e->objectSlot = objectSlot;
    e->nextOnObject = impl.byObjectSlot[objectSlot];
    impl.byObjectSlot[objectSlot] = e;
  }
  e->collider = &c;
  e->colliderId = c.entityId();
  e->objectId = c.object().entityId();
  impl.markDirty(*e);
}

void Physics::remove(Collider& c) {
  Impl& impl = *impl_;
  Impl::Entry* found = impl.find(c);
  if (!found) return;
  Impl::Entry& e = *found;
  if (e.body) impl.destroyBody(e);
  impl.setResting(e, false);
  impl.bySlot[c.entitySlot()] = nullptr;
  for (Impl::Entry** at = &impl.byObjectSlot[e.objectSlot]; *at; at = &(*at)->nextOnObject)
    if (*at == &e) {
      *at = e.nextOnObject;
      break;
    }
  e.nextOnObject = nullptr;
  impl.releaseOutline(e);
  e.collider = nullptr;
  e.colliderId = 0;
  if (e.active || e.dirty) {
    // Taken off its lists before the next step, all at once.
    e.removed = true;
    impl.removed.push_back(&e);
  } else {
    impl.freeEntries.push_back(&e);
  }
}

void Physics::changed(Collider& c) {
  if (Impl::Entry* e = impl_->find(c)) impl_->markDirty(*e);
}

void Physics::moved(SceneObject& o) {
  Impl& impl = *impl_;
  const uint32_t slot = o.entitySlot();
  if (slot >= impl.movedIn.size()) impl.movedIn.resize(slot + 1, 0);
  if (impl.movedIn[slot] == impl.steps + 1) return;  // queued already
  impl.movedIn[slot] = impl.steps + 1;
  impl.moved.emplace_back(&o);
}

void Physics::step(float dt, const HeldTime& held) {
  impl_->sync();
  if (held.any()) impl_->holdStill(held);
  impl_->world.Step(std::max(dt, 0.0f), 0, 0);
  impl_->letGo();
  impl_->writeBack();
  impl_->collectStarts();
}

std::vector<ContactEvent> Physics::takeEvents() {
  std::vector<ContactEvent> out;
  out.swap(impl_->events);
  return out;
}

void Physics::takeEvents(std::vector<ContactEvent>& out) {
  out.clear();
  out.swap(impl_->events);
}

std::vector<SceneObject*> Physics::hitTest(Vec2 point) {
  impl_->sync(true);
  struct Query : b2QueryCallback {
    b2Vec2 p;
    std::vector<Impl::Entry*> found;
    bool ReportFixture(b2Fixture* f) override {
      if (f->TestPoint(p))
        if (Impl::Entry* e = Impl::entryOf(f)) found.push_back(e);
      return true;
    }
  } query;
  query.p.Set(point.x, point.y);
  b2AABB box;
  box.lowerBound = query.p - b2Vec2(1e-4f, 1e-4f);
  box.upperBound = query.p + b2Vec2(1e-4f, 1e-4f);
  impl_->world.QueryAABB(&query, box);

  // In the order the colliders were made, each object once.
  std::sort(query.found.begin(), query.found.end(), Impl::byId);
  query.found.erase(std::unique(query.found.begin(), query.found.end()), query.found.end());
  std::vector<SceneObject*> out;
  for (const Impl::Entry* e : query.found) {
    SceneObject* o = &e->collider->object();
    if (!o->activeInHierarchy()) continue;
    if (std::find(out.begin(), out.end(), o) == out.end()) out.push_back(o);
  }
  return out;
}

std::vector<SceneObject*> Physics::touching(const SceneObject& object) const {
  std::vector<SceneObject*> out;
  // By id: a collider removed since the step has left its pair behind, and its entry may
  // serve another collider by now.
  auto entry = [](const Impl::Entry* e, uint64_t id) -> const Impl::Entry* {
    return e && e->colliderId == id ? e : nullptr;
  };
  for (const Impl::Touch& t : impl_->touching) {
    const Impl::Entry* ea = entry(t.ea, t.a);
    const Impl::Entry* eb = entry(t.eb, t.b);
    if (!ea || !eb || !ea->collider || !eb->collider) continue;
    SceneObject& a = ea->collider->object();
    SceneObject& b = eb->collider->object();
    SceneObject* other = &a == &object ? &b : &b == &object ? &a : nullptr;
    if (other && std::find(out.begin(), out.end(), other) == out.end()) out.push_back(other);
  }
  return out;
}

size_t Physics::bodyCount() const {
  return static_cast<size_t>(impl_->world.GetBodyCount()) - (impl_->hub ? 1 : 0);
}
size_t Physics::activeCount() const { return impl_->active.size() + impl_->restingNow; }
size_t Physics::restingCount() const { return impl_->restingNow; }

}  // namespace qf
