#include "platform/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>

#include "platform/world.h"

namespace qf {

// ---------------------------------------------------------------- colliders

void Collider::attached() { object().world().physics().add(*this); }
void Collider::detaching() { object().world().physics().remove(*this); }

// ---------------------------------------------------------------- physics

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180;
constexpr float kMinPieceArea = 1e-5f;  // smaller pieces (a part scaled to nothing) never touch
constexpr float kMinCircleRadius = 1e-3f;
constexpr int kEllipseSegments = 24;           // as drawn (convexPieces' default)
constexpr float kWeld = 0.5f * b2_linearSlop;  // Box2D merges polygon vertices closer than this

// The z angle of a world rotation in radians.
float zAngle(const Quat& q) { return zAngleDegrees(q) * kDegToRad; }

// Difference of two angles in radians, in (-pi, pi].
float angleDelta(float a, float b) {
  float d = std::fmod(a - b, 2 * kPi);
  if (d > kPi) d -= 2 * kPi;
  if (d <= -kPi) d += 2 * kPi;
  return d;
}

// A polygon Box2D can take without silently replacing it: at least three vertices that
// it will not weld together, and some area.
bool usablePolygon(const b2Vec2* pts, int count) {
  b2Vec2 distinct[b2_maxPolygonVertices];
  int n = 0;
  for (int i = 0; i < count; ++i) {
    bool near = false;
    for (int j = 0; j < n; ++j)
      if (b2DistanceSquared(pts[i], distinct[j]) < 4 * kWeld * kWeld) near = true;
    if (!near) distinct[n++] = pts[i];
  }
  if (n < 3) return false;
  float area = 0;
  for (int i = 0; i < n; ++i) area += b2Cross(distinct[i], distinct[(i + 1) % n]);
  return std::fabs(area) / 2 > kMinPieceArea;
}

// What a collider's geometry is made of in its object's own space, before the object's
// scale: worked out once for each geometry.
struct Primitive {
  bool circle = false;
  Vec2 centre{};
  float radius = 0;
  // A polygon's outline; for a circle, the four fans (eight points each) it collides as
  // while it is squashed.
  std::vector<Vec2> outline;
};

Primitive polygonPrimitive(std::vector<Vec2> outline) {
  Primitive p;
  p.outline = std::move(outline);
  return p;
}

// Evenly scaled round parts are true circles. Squashed ones (a scale-Y pulse) are drawn as
// ellipses, so they collide as the same 24-gon the drawing uses, cut into four fans of
// six edges.
Primitive circlePrimitive(Vec2 centre, float radius) {
  Primitive p;
  p.circle = true;
  p.centre = centre;
  p.radius = radius;
  constexpr int kRim = kEllipseSegments, kFan = kEllipseSegments / 4;
  for (int f = 0; f < 4; ++f) {
    p.outline.push_back(centre);
    for (int k = f * kFan; k <= (f + 1) * kFan; ++k) {
      const float a = 2 * kPi * (k % kRim) / kRim;
      p.outline.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
  }
  return p;
}
constexpr size_t kFanPoints = kEllipseSegments / 4 + 2;

std::vector<Primitive> primitivesOf(const Geometry& g) {
  std::vector<Primitive> out;
  const float cr = std::cos(g.rotation * kDegToRad), sr = std::sin(g.rotation * kDegToRad);
  auto place = [&](Vec2 v) {  // geometry space to the object's local space
    return Vec2{g.offset.x + cr * v.x - sr * v.y, g.offset.y + sr * v.x + cr * v.y};
  };
  switch (g.kind) {
    case Geometry::Kind::Circle:
      out.push_back(circlePrimitive(g.offset, g.radius));
      break;
    case Geometry::Kind::Capsule: {
      // The straight part as a box, the ends as circles.
      Geometry middle = g;
      middle.kind = Geometry::Kind::Box;
      middle.size = {g.size.x, 2 * g.radius};
      out.push_back(polygonPrimitive(convexPieces(middle).front()));
      out.push_back(circlePrimitive(place({-g.size.x / 2, 0}), g.radius));
      out.push_back(circlePrimitive(place({g.size.x / 2, 0}), g.radius));
      break;
    }
    default:
      for (auto& piece : convexPieces(g)) out.push_back(polygonPrimitive(std::move(piece)));
      break;
  }
  return out;
}

}  // namespace

struct Physics::Impl : b2ContactFilter, b2ContactListener {
  // One convex piece of a collider, in body space (already scaled).
  struct Piece {
    bool isCircle = false;
    b2CircleShape circle;
    b2PolygonShape polygon;
  };

  struct Entry {
    Collider* collider = nullptr;  // removed before its collider goes
    uint64_t colliderId = 0;
    uint64_t objectId = 0;
    b2Body* body = nullptr;
    std::vector<b2Fixture*> fixtures;  // in the order they were made
    // Looked up again when the object's components change.
    bool refresh = true;
    Handle<Body> settings;
    bool hasBehaviourNow = false;
    // As the last step saw them.
    Body::Type type = Body::Type::Driven;
    bool hasBehaviour = false;
    bool active = false;  // in `active`
    bool dirty = false;   // in `dirty`
    // What the fixtures were made from, and the pieces they were made of.
    bool built = false;
    Geometry builtGeometry;
    std::vector<Primitive> primitives;  // of builtGeometry
    Vec2 builtScale{};
    bool builtTrigger = false;
    std::vector<Piece> pieces;  // kept, so a pulse rebuilds into the same storage
    // Falling bodies: the pose last written to the object, so a script that moves the
    // object is noticed and the body jumps there.
    Vec2 writtenPosition{};
    float writtenAngle = 0;
    // The z angle of the last world rotation seen, so a part that does not turn costs no
    // trigonometry.
    Quat seenRotation{};
    float seenAngle = 0;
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
  std::map<uint64_t, std::unique_ptr<Entry>> entries;  // by collider entity id
  // Entries taking part, in the order their colliders were made, and entries to look at
  // again in the next step.
  std::vector<Entry*> active, dirty, work;
  std::vector<Touch> touching, now, started;  // touching: after the last step
  std::vector<Sent> sent;
  std::vector<b2Body*> doomed;  // removed while the world was locked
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

  void destroyBody(Entry& e) {
    if (world.IsLocked()) {
      for (b2Fixture* f : e.fixtures) f->GetUserData().pointer = 0;  // the entry goes now
      doomed.push_back(e.body);
    } else {
      world.DestroyBody(e.body);
    }
    e.body = nullptr;
    e.fixtures.clear();
  }

  void addPolygon(Entry& e, const Vec2* outline, size_t count, Vec2 scale) {
    if (count > b2_maxPolygonVertices) return;
    b2Vec2 pts[b2_maxPolygonVertices];
    for (size_t i = 0; i < count; ++i) pts[i].Set(outline[i].x * scale.x, outline[i].y * scale.y);
    const int32 n = static_cast<int32>(count);
    if (!usablePolygon(pts, n)) return;
    e.pieces.emplace_back();
    e.pieces.back().polygon.Set(pts, n);
  }

  void addCircle(Entry& e, const Primitive& p, Vec2 scale) {
    const float ax = std::fabs(scale.x), ay = std::fabs(scale.y);
    if (std::fabs(ax - ay) <= 0.01f * std::max(ax, ay)) {
      if (p.radius * std::max(ax, ay) < kMinCircleRadius) return;
      e.pieces.emplace_back();
      Piece& piece = e.pieces.back();
      piece.isCircle = true;
      piece.circle.m_p.Set(p.centre.x * scale.x, p.centre.y * scale.y);
      piece.circle.m_radius = p.radius * std::max(ax, ay);
      return;
    }
    for (size_t f = 0; f < 4; ++f) addPolygon(e, &p.outline[f * kFanPoints], kFanPoints, scale);
  }

  // The collider's convex pieces at this scale, into the entry's own buffer.
  void buildPieces(Entry& e, Vec2 scale) {
    e.pieces.clear();
    for (const Primitive& p : e.primitives) {
      if (p.circle)
        addCircle(e, p, scale);
      else
        addPolygon(e, p.outline.data(), p.outline.size(), scale);
    }
  }

  // Parts that pulse in scale change their shapes every frame: when the pieces still
  // line up with the fixtures (same kinds, same vertex counts) the shapes are resized in
  // place, which keeps the contacts; otherwise the fixtures are made afresh.
  void buildFixtures(Entry& e, const Collider& c, Vec2 scale) {
    b2Body* body = e.body;
    if (!e.built || c.geometry != e.builtGeometry) {
      e.builtGeometry = c.geometry;
      e.primitives = primitivesOf(c.geometry);
    }
    e.built = true;
    e.builtScale = scale;
    e.builtTrigger = c.trigger;
    buildPieces(e, scale);
    const std::vector<Piece>& pieces = e.pieces;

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
      body->SetTransform(body->GetPosition(), body->GetAngle());  // refreshes the bounds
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

  // Bodies follow their objects: created when first needed, switched off while the
  // object is inactive or on its way out, rebuilt when the shape or scale changed. Only
  // the entries taking part and those something happened to are looked at, in the order
  // their colliders were made.
  void sync() {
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

    for (Entry* entry : work) {
      Entry& e = *entry;
      e.active = false;
      const Collider* c = e.collider;
      SceneObject& o = c->object();
      const bool enabled = !c->pendingDestroy() && !o.pendingDestroy() && o.activeInHierarchy();
      if (!enabled) {
        if (e.body && e.body->IsEnabled()) e.body->SetEnabled(false);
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
      const Quat rotation = o.rotation();
      if (e.body == nullptr || std::memcmp(&rotation, &e.seenRotation, sizeof rotation) != 0) {
        e.seenRotation = rotation;
        e.seenAngle = zAngle(rotation);
      }
      const float angle = e.seenAngle;
      // Box2D makes contacts only where at least one body is dynamic. Bodies that follow
      // their objects are dynamic bodies with no gravity and no speed, except those that
      // can only ever be met by a trigger or a behaviour on the other side (every part of
      // a wave): those are static, so the solver never visits them.
      const bool falls = type == Body::Type::Dynamic;
      const bool inert = !falls && !c->trigger && !hasBehaviour;
      const b2BodyType b2type = inert ? b2_staticBody : b2_dynamicBody;
      const float gravityScale = falls ? settings->gravityScale : 0.0f;

      if (!e.body) {
        b2BodyDef def;
        def.type = b2type;
        def.position.Set(pos.x, pos.y);
        def.angle = angle;
        def.gravityScale = gravityScale;
        def.allowSleep = false;
        def.bullet = false;
        def.userData.pointer = c->entityId();
        e.body = world.CreateBody(&def);
        e.built = false;
        e.writtenPosition = {pos.x, pos.y};
        e.writtenAngle = angle;
      }
      b2Body* body = e.body;
      if (body->GetType() != b2type) body->SetType(b2type);
      if (body->GetGravityScale() != gravityScale) body->SetGravityScale(gravityScale);
      if (!body->IsEnabled()) body->SetEnabled(true);

      const Vec3 s = o.lossyScale();
      const Vec2 scale{s.x, s.y};
      if (!e.built || scale.x != e.builtScale.x || scale.y != e.builtScale.y ||
          c->trigger != e.builtTrigger || c->geometry != e.builtGeometry)
        buildFixtures(e, *c, scale);
      if (filterChanged)
        for (b2Fixture* f : e.fixtures) f->Refilter();

      const b2Vec2& at = body->GetPosition();
      if (falls) {
        // Moved by the simulation, unless a script put the object somewhere else.
        const bool moved = pos.x != e.writtenPosition.x || pos.y != e.writtenPosition.y ||
                           std::fabs(angleDelta(angle, e.writtenAngle)) > 1e-5f;
        if (moved) {
          body->SetTransform(b2Vec2(pos.x, pos.y), angle);
          e.writtenPosition = {pos.x, pos.y};
          e.writtenAngle = angle;
        }
      } else {
        if (at.x != pos.x || at.y != pos.y || body->GetAngle() != angle)
          body->SetTransform(b2Vec2(pos.x, pos.y), angle);
        if (b2type == b2_dynamicBody) {
          body->SetLinearVelocity(b2Vec2_zero);
          body->SetAngularVelocity(0);
        }
      }
    }
  }

  // Falling objects take the pose of their bodies (z and the 3D tilt stay theirs).
  void writeBack() {
    for (Entry* entry : active) {
      Entry& e = *entry;
      if (e.type != Body::Type::Dynamic || !e.body || !e.body->IsEnabled()) continue;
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
      const Vec3 now = o.position();
      e.writtenPosition = {now.x, now.y};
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

void Physics::step(float dt) {
  impl_->sync();
  impl_->world.Step(std::max(dt, 0.0f), 8, 3);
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
  impl_->sync();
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

size_t Physics::bodyCount() const { return static_cast<size_t>(impl_->world.GetBodyCount()); }
size_t Physics::activeCount() const { return impl_->active.size(); }

}  // namespace qf
