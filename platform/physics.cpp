#include "platform/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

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
float zAngle(const Quat& q) { return toEuler(q).z * kDegToRad; }

// Difference of two angles in radians, in (-pi, pi].
float angleDelta(float a, float b) {
  float d = std::fmod(a - b, 2 * kPi);
  if (d > kPi) d -= 2 * kPi;
  if (d <= -kPi) d += 2 * kPi;
  return d;
}

// A polygon Box2D can take without silently replacing it: at least three vertices that
// it will not weld together, and some area.
bool usablePolygon(const std::vector<b2Vec2>& pts) {
  std::vector<b2Vec2> distinct;
  for (const b2Vec2& p : pts) {
    bool near = false;
    for (const b2Vec2& q : distinct)
      if (b2DistanceSquared(p, q) < 4 * kWeld * kWeld) near = true;
    if (!near) distinct.push_back(p);
  }
  if (distinct.size() < 3) return false;
  float area = 0;
  for (size_t i = 0; i < distinct.size(); ++i)
    area += b2Cross(distinct[i], distinct[(i + 1) % distinct.size()]);
  return std::fabs(area) / 2 > kMinPieceArea;
}

}  // namespace

struct Physics::Impl : b2ContactFilter, b2ContactListener {
  struct Entry {
    Handle<Collider> collider;
    uint64_t objectId = 0;
    b2Body* body = nullptr;
    Body::Type type = Body::Type::Driven;
    bool hasBehaviour = false;
    // What the fixtures were made from.
    bool built = false;
    Geometry builtGeometry;
    Vec2 builtScale{};
    bool builtTrigger = false;
    // Falling bodies: the pose last written to the object, so a script that moves the
    // object is noticed and the body jumps there.
    Vec2 writtenPosition{};
    float writtenAngle = 0;
  };

  b2World world{b2Vec2(0.0f, -9.81f)};
  std::map<uint64_t, Entry> entries;  // by collider entity id
  std::set<std::pair<uint64_t, uint64_t>>
      touching;                 // collider id pairs touching after the last step
  std::vector<b2Body*> doomed;  // removed while the world was locked
  std::vector<ContactEvent> events;

  Impl() {
    world.SetContactFilter(this);
    world.SetContactListener(this);
    world.SetAllowSleeping(false);
  }

  // Fixtures carry their collider's entity id (Box2D has no const getter for it).
  static uint64_t idOf(const b2Fixture* f) {
    return const_cast<b2Fixture*>(f)->GetUserData().pointer;
  }

  const Entry* find(uint64_t id) const {
    auto it = entries.find(id);
    return it == entries.end() ? nullptr : &it->second;
  }

  // Which pairs may touch at all. Obstacles against obstacles and leaves against anything
  // but a trigger never do; this keeps the contact count to what the game listens for.
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    const Entry* ea = find(idOf(a));
    const Entry* eb = find(idOf(b));
    if (!ea || !eb || ea->objectId == eb->objectId) return false;
    const bool sa = a->IsSensor(), sb = b->IsSensor();
    if (ea->type == Body::Type::Dynamic && !sb) return false;
    if (eb->type == Body::Type::Dynamic && !sa) return false;
    return sa || sb || ea->hasBehaviour || eb->hasBehaviour;
  }

  // Contacts are reported, never resolved: nothing the game moves gets pushed.
  void PreSolve(b2Contact* contact, const b2Manifold*) override { contact->SetEnabled(false); }

  void destroyBody(b2Body* body) {
    if (world.IsLocked())
      doomed.push_back(body);
    else
      world.DestroyBody(body);
  }

  // One convex piece of a collider, in body space (already scaled).
  struct Piece {
    bool isCircle = false;
    b2CircleShape circle;
    b2PolygonShape polygon;
  };

  static std::vector<Piece> piecesOf(const Geometry& g, Vec2 scale) {
    std::vector<Piece> out;
    auto addPolygon = [&](const std::vector<Vec2>& piece) {
      std::vector<b2Vec2> pts;
      for (const Vec2& v : piece) pts.emplace_back(v.x * scale.x, v.y * scale.y);
      if (pts.size() > b2_maxPolygonVertices || !usablePolygon(pts)) return;
      out.emplace_back();
      out.back().polygon.Set(pts.data(), static_cast<int32>(pts.size()));
    };
    // Evenly scaled round parts are true circles. Squashed ones (a scale-Y pulse) are
    // drawn as ellipses, so they collide as the same 24-gon the drawing uses, cut
    // into four fans of six edges.
    auto addCircle = [&](Vec2 centre, float radius) {
      const float ax = std::fabs(scale.x), ay = std::fabs(scale.y);
      if (std::fabs(ax - ay) <= 0.01f * std::max(ax, ay)) {
        if (radius * std::max(ax, ay) < kMinCircleRadius) return;
        out.emplace_back();
        out.back().isCircle = true;
        out.back().circle.m_p.Set(centre.x * scale.x, centre.y * scale.y);
        out.back().circle.m_radius = radius * std::max(ax, ay);
        return;
      }
      constexpr int kRim = kEllipseSegments, kFan = kEllipseSegments / 4;
      for (int f = 0; f < 4; ++f) {
        std::vector<Vec2> piece{centre};
        for (int k = f * kFan; k <= (f + 1) * kFan; ++k) {
          const float a = 2 * kPi * (k % kRim) / kRim;
          piece.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
        }
        addPolygon(piece);
      }
    };

    const float cr = std::cos(g.rotation * kDegToRad), sr = std::sin(g.rotation * kDegToRad);
    auto place = [&](Vec2 v) {  // geometry space to the object's local space
      return Vec2{g.offset.x + cr * v.x - sr * v.y, g.offset.y + sr * v.x + cr * v.y};
    };
    switch (g.kind) {
      case Geometry::Kind::Circle:
        addCircle(g.offset, g.radius);
        break;
      case Geometry::Kind::Capsule: {
        // The straight part as a box, the ends as circles.
        Geometry middle = g;
        middle.kind = Geometry::Kind::Box;
        middle.size = {g.size.x, 2 * g.radius};
        addPolygon(convexPieces(middle).front());
        addCircle(place({-g.size.x / 2, 0}), g.radius);
        addCircle(place({g.size.x / 2, 0}), g.radius);
        break;
      }
      default:
        for (const auto& piece : convexPieces(g)) addPolygon(piece);
        break;
    }
    return out;
  }

  // Parts that pulse in scale change their shapes every frame: when the pieces still
  // line up with the fixtures (same kinds, same vertex counts) the shapes are resized in
  // place, which keeps the contacts; otherwise the fixtures are made afresh.
  void buildFixtures(Entry& e, const Collider& c, Vec2 scale) {
    b2Body* body = e.body;
    e.built = true;
    e.builtGeometry = c.geometry;
    e.builtScale = scale;
    e.builtTrigger = c.trigger;
    const std::vector<Piece> pieces = piecesOf(c.geometry, scale);

    std::vector<b2Fixture*> fixtures;  // in the order they were made
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) fixtures.push_back(f);
    std::reverse(fixtures.begin(), fixtures.end());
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
    b2FixtureDef def;
    def.density = 1;
    def.friction = 0;
    def.isSensor = c.trigger;
    def.userData.pointer = c.entityId();
    for (const Piece& p : pieces) {
      def.shape = p.isCircle ? static_cast<const b2Shape*>(&p.circle) : &p.polygon;
      body->CreateFixture(&def);
    }
  }

  // Bodies follow their objects: created when first needed, switched off while the
  // object is inactive or on its way out, rebuilt when the shape or scale changed.
  void sync() {
    for (b2Body* b : doomed) world.DestroyBody(b);
    doomed.clear();

    for (auto it = entries.begin(); it != entries.end();) {
      Entry& e = it->second;
      Collider* c = e.collider.get();
      if (!c) {  // gone without saying goodbye
        if (e.body) world.DestroyBody(e.body);
        it = entries.erase(it);
        continue;
      }
      ++it;
      SceneObject& o = c->object();
      const bool enabled = !c->pendingDestroy() && !o.pendingDestroy() && o.activeInHierarchy();
      if (!enabled) {
        if (e.body && e.body->IsEnabled()) e.body->SetEnabled(false);
        continue;
      }

      const Body* settings = o.getComponent<Body>();
      const Body::Type type = settings ? settings->type : Body::Type::Driven;
      const bool hasBehaviour = o.getComponent<Behaviour>() != nullptr;
      const bool filterChanged = e.body && (type != e.type || hasBehaviour != e.hasBehaviour);
      e.objectId = o.entityId();
      e.type = type;
      e.hasBehaviour = hasBehaviour;

      const Vec3 pos = o.position();
      const float angle = zAngle(o.rotation());
      const b2BodyType b2type = type == Body::Type::Static ? b2_staticBody : b2_dynamicBody;
      const float gravityScale = type == Body::Type::Dynamic ? settings->gravityScale : 0.0f;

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
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->Refilter();

      const b2Vec2& at = body->GetPosition();
      if (type == Body::Type::Dynamic) {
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
        if (type == Body::Type::Driven) {
          body->SetLinearVelocity(b2Vec2_zero);
          body->SetAngularVelocity(0);
        }
      }
    }
  }

  // Falling objects take the pose of their bodies (z and the 3D tilt stay theirs).
  void writeBack() {
    for (auto& [id, e] : entries) {
      if (e.type != Body::Type::Dynamic || !e.body || !e.body->IsEnabled()) continue;
      Collider* c = e.collider.get();
      if (!c) continue;
      SceneObject& o = c->object();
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
    std::set<std::pair<uint64_t, uint64_t>> now;
    std::map<std::pair<uint64_t, uint64_t>, bool> started;  // pair -> a trigger is involved
    for (b2Contact* contact = world.GetContactList(); contact; contact = contact->GetNext()) {
      if (!contact->IsTouching()) continue;
      const b2Fixture* fa = contact->GetFixtureA();
      const b2Fixture* fb = contact->GetFixtureB();
      uint64_t a = idOf(fa), b = idOf(fb);
      if (a == b) continue;
      if (a > b) std::swap(a, b);
      const auto key = std::make_pair(a, b);
      now.insert(key);
      if (!touching.count(key)) started[key] = started[key] || fa->IsSensor() || fb->IsSensor();
    }
    touching = std::move(now);

    std::set<std::tuple<uint64_t, uint64_t, ContactEvent::Kind>> sent;
    auto send = [&](SceneObject& receiver, SceneObject& other, ContactEvent::Kind kind) {
      if (sent.emplace(receiver.entityId(), other.entityId(), kind).second)
        events.push_back({kind, ObjectRef(&receiver), ObjectRef(&other)});
    };
    for (const auto& [key, trigger] : started) {
      Collider* ca = find(key.first) ? find(key.first)->collider.get() : nullptr;
      Collider* cb = find(key.second) ? find(key.second)->collider.get() : nullptr;
      if (!ca || !cb) continue;
      const auto kind =
          trigger ? ContactEvent::Kind::TriggerEnter : ContactEvent::Kind::CollisionStart;
      send(ca->object(), cb->object(), kind);
      send(cb->object(), ca->object(), kind);
    }
  }
};

Physics::Physics() : impl_(std::make_unique<Impl>()) {}
Physics::~Physics() = default;

void Physics::add(Collider& c) {
  Impl::Entry& e = impl_->entries[c.entityId()];
  e.collider = &c;
}

void Physics::remove(Collider& c) {
  auto it = impl_->entries.find(c.entityId());
  if (it == impl_->entries.end()) return;
  if (it->second.body) impl_->destroyBody(it->second.body);
  impl_->entries.erase(it);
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

std::vector<SceneObject*> Physics::hitTest(Vec2 point) const {
  impl_->sync();
  struct Query : b2QueryCallback {
    b2Vec2 p;
    std::set<uint64_t> ids;
    bool ReportFixture(b2Fixture* f) override {
      if (f->TestPoint(p)) ids.insert(Impl::idOf(f));
      return true;
    }
  } query;
  query.p.Set(point.x, point.y);
  b2AABB box;
  box.lowerBound = query.p - b2Vec2(1e-4f, 1e-4f);
  box.upperBound = query.p + b2Vec2(1e-4f, 1e-4f);
  impl_->world.QueryAABB(&query, box);

  // In the order the colliders were made, each object once.
  std::vector<SceneObject*> out;
  for (uint64_t id : query.ids) {
    const Impl::Entry* e = impl_->find(id);
    Collider* c = e ? e->collider.get() : nullptr;
    if (!c || !c->object().activeInHierarchy()) continue;
    SceneObject* o = &c->object();
    if (std::find(out.begin(), out.end(), o) == out.end()) out.push_back(o);
  }
  return out;
}

size_t Physics::bodyCount() const { return static_cast<size_t>(impl_->world.GetBodyCount()); }

}  // namespace qf
