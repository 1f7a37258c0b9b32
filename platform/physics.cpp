#include "platform/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>

#include "platform/collider_pieces.h"
#include "platform/world.h"

namespace qf {

// ---------------------------------------------------------------- colliders

void Collider::attached() { object().world().physics().add(*this); }
void Collider::detaching() { object().world().physics().remove(*this); }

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

  struct Entry {
    Collider* collider = nullptr;  // removed before its collider goes
    uint64_t colliderId = 0;
    uint64_t objectId = 0;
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
    uint64_t builtVersion = 0;                  // of the collider's geometry
    std::vector<pieces::Primitive> primitives;  // of that geometry
    float reach = 0;                            // of that geometry
    pieces::PlainLimits limits;                 // of those primitives
    Vec2 builtScale{};
    bool builtTrigger = false;
    bool builtPlain = false;    // the fixtures are the plain pieces
    std::vector<Piece> pieces;  // kept, so a pulse rebuilds into the same storage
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
    // Where the object is, for an inert body that may rest this step.
    Vec3 pose{};
    Vec2 poseScale{};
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
  std::map<uint64_t, std::unique_ptr<Entry>> entries;  // by collider entity id
  // Entries taking part, in the order their colliders were made, and entries to look at
  // again in the next step.
  std::vector<Entry*> active, dirty, work;
  std::vector<Entry*> mayRest;     // inert entries whose following waits for the listeners
  std::vector<b2AABB> listenerBoxes;  // every listener's broad-phase boxes, this step
  std::vector<Touch> touching, now, started;  // touching: after the last step
  std::vector<Sent> sent;
  std::vector<b2Body*> doomed;  // removed while the world was locked
  ConvexPieces cut;              // a geometry cut into pieces, while its primitives are made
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

  // Fixtures carry their entry (Box2D has no const getter for it).
  static Entry* entryOf(const b2Fixture* f) {
    return reinterpret_cast<Entry*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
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

  // Parts that pulse in scale change their shapes every frame: when the pieces still
  // line up with the fixtures (same kinds, same vertex counts) the shapes are resized in
  // place, which keeps the contacts; otherwise the fixtures are made afresh. `moving`:
  // the body is moved right after, which brings its bounds up to date anyway.
  void buildFixtures(Entry& e, const Collider& c, Vec2 scale, bool moving) {
    b2Body* body = e.body;
    if (!e.built || c.geometryVersion() != e.builtVersion) {
      e.builtVersion = c.geometryVersion();
      e.primitives = pieces::primitivesOf(c.geometry(), cut);
      e.reach = pieces::reachOf(e.primitives);
      e.limits = pieces::limitsOf(e.primitives);
    }
    e.built = true;
    e.builtScale = scale;
    e.builtTrigger = c.trigger;
    if (pieces::surelyPlainAt(e.limits, scale))
      pieces::buildPlain(e.primitives, scale, e.pieces);
    else
      pieces::build(e.primitives, scale, e.pieces);
    const std::vector<Piece>& pieces = e.pieces;
    e.builtPlain = pieces::plain(e.primitives, pieces);

    const std::vector<b2Fixture*>& fixtures = e.fixtures;
    bool inPlace = fixtures.size() == pieces.size() && !fixtures.empty();
    for (size_t i = 0; inPlace && i < pieces.size(); ++i) {
      const b2Fixture* f = fixtures[i];
      if (f->IsSensor() != c.trigger)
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
    def.isSensor = c.trigger;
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
    const bool moving =
        falls ? pos.x != e.writtenPosition.x || pos.y != e.writtenPosition.y ||
                    std::fabs(angleDelta(angle, e.writtenAngle)) > 1e-5f
              : at.x != pos.x || at.y != pos.y || body->GetAngle() != angle;
    if (!e.built || scale.x != e.builtScale.x || scale.y != e.builtScale.y ||
        c.trigger != e.builtTrigger || c.geometryVersion() != e.builtVersion)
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
      const Collider* c = e.collider;
      SceneObject& o = c->object();
      const bool enabled = !c->pendingDestroy() && !o.pendingDestroy() && o.activeInHierarchy();
      if (!enabled) {
        if (e.body && e.bodyEnabled) {
          e.body->SetEnabled(false);
          e.bodyEnabled = false;
        }
        e.resting = false;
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
      const Body::Type type = settings ? settings->type : Body::Type::Driven;
      const bool hasBehaviour = e.hasBehaviourNow;
      const bool filterChanged = e.body && (type != e.type || hasBehaviour != e.hasBehaviour);
      e.type = type;
      e.hasBehaviour = hasBehaviour;

      const Vec3 pos = o.position();
      // Box2D makes contacts only where at least one body is dynamic. Bodies that follow
      // their objects are dynamic bodies with no gravity and no speed, except the inert
      // ones: those are static, so the solver never visits them.
      const bool falls = type == Body::Type::Dynamic;
      e.inert = !falls && !c->trigger && !hasBehaviour;
      const b2BodyType b2type = e.inert ? b2_staticBody : b2_dynamicBody;
      const float gravityScale = falls ? settings->gravityScale : 0.0f;

      bool fresh = false;
      if (!e.body) {
        const float angle = angleOf(e, o, true);
        b2BodyDef def;
        def.type = b2type;
        def.position.Set(pos.x, pos.y);
        def.angle = angle;
        def.gravityScale = gravityScale;
        def.allowSleep = false;
        def.bullet = false;
        def.userData.pointer = c->entityId();
        e.body = world.CreateBody(&def);
        e.bodyType = b2type;
        e.bodyGravity = gravityScale;
        e.bodyEnabled = true;
        e.tie = nullptr;
        e.built = false;
        e.writtenPosition = {pos.x, pos.y};
        e.writtenAngle = angle;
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
          c->trigger == e.builtTrigger && c->geometryVersion() == e.builtVersion &&
          pieces::surelyPlainAt(e.limits, scale)) {
        if (filterChanged)
          for (b2Fixture* f : e.fixtures) f->Refilter();
        e.pose = pos;
        e.poseScale = scale;
        mayRest.push_back(&e);
        continue;
      }
      e.resting = false;
      follow(e, *c, pos, angleOf(e, o, false), scale, filterChanged);
      if (!e.inert && !falls && !e.fixtures.empty()) listenerBoxes.push_back(broadPhaseBox(e));
    }

    for (Entry* entry : mayRest) {
      Entry& e = *entry;
      const float maxScale = std::max(std::fabs(e.poseScale.x), std::fabs(e.poseScale.y));
      const float radius = e.reach * maxScale * 1.001f + 2 * b2_polygonRadius;
      const b2AABB box = e.resting ? e.restingBox : broadPhaseBox(e);
      if (!nearAListener({e.pose.x, e.pose.y}, radius, box)) {
        e.resting = true;
        e.restingBox = box;
        continue;
      }
      e.resting = false;
      follow(e, *e.collider, e.pose, angleOf(e, e.collider->object(), false), e.poseScale, false);
    }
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

Physics::Physics() : impl_(std::make_unique<Impl>()) {}
Physics::~Physics() = default;

void Physics::add(Collider& c) {
  auto& slot = impl_->entries[c.entityId()];
  if (!slot) slot = std::make_unique<Impl::Entry>();
  Impl::Entry& e = *slot;
  e.collider = &c;
  e.colliderId = c.entityId();
  e.objectId = c.object().entityId();
  impl_->markDirty(e);
}

void Physics::remove(Collider& c) {
  auto it = impl_->entries.find(c.entityId());
  if (it == impl_->entries.end()) return;
  Impl::Entry& e = *it->second;
  if (e.body) impl_->destroyBody(e);
  auto drop = [&](std::vector<Impl::Entry*>& list) {
    list.erase(std::remove(list.begin(), list.end(), &e), list.end());
  };
  if (e.active) drop(impl_->active);
  if (e.dirty) drop(impl_->dirty);
  impl_->entries.erase(it);
}

void Physics::changed(Collider& c) {
  auto it = impl_->entries.find(c.entityId());
  if (it != impl_->entries.end()) impl_->markDirty(*it->second);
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

size_t Physics::bodyCount() const {
  return static_cast<size_t>(impl_->world.GetBodyCount()) - (impl_->hub ? 1 : 0);
}
size_t Physics::activeCount() const { return impl_->active.size(); }
size_t Physics::restingCount() const {
  return static_cast<size_t>(std::count_if(impl_->active.begin(), impl_->active.end(),
                                           [](const Impl::Entry* e) { return e->resting; }));
}

}  // namespace qf
