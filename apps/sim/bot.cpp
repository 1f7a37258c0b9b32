#include "apps/sim/bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "apps/sim/session.h"
#include "game/play/controllers.h"
#include "game/play/spawning_objects.h"
#include "game/state/game_manager.h"
#include "platform/geometry.h"
#include "platform/physics.h"
#include "platform/shape.h"
#include "platform/world.h"

namespace sim {
namespace {

using qf::Vec2;
constexpr float kPi = 3.14159265358979f;

// Where the character can be: the field less the margins the player control keeps.
constexpr float kReachX = 2.6f;
constexpr float kReachBottom = -4.5f, kReachTop = 4.5f;
// Kept between the character's outline and an obstacle on top of its radius: the
// physics counts touching a little early (polygon skin) and predictions are not exact.
constexpr float kSafety = 0.04f;
// Clearance beyond this is as good as any.
constexpr float kEnough = 1.2f;
// How much a danger a given time ahead is discounted per second: a later contact can
// still be dodged.
constexpr float kDiscountPerSecond = 1.1f;
// Where the character likes to wait when nothing threatens: low enough to see a wave
// coming, high enough to step back from it.
constexpr float kRestY = -1.6f;
// Frames ahead at which the obstacles are placed from how they move now (1 = the frame
// being played next, whose physics step decides a contact).
const std::vector<int> kHorizons = {1, 2, 3, 4, 5, 6, 8, 10, 13, 16};
// Seconds ahead at which each wave's envelope is drifted down to meet the character.
const std::vector<float> kLongHorizons = {0.45f, 0.75f, 1.1f, 1.5f};
constexpr float kLongDiscountPerSecond = 0.5f;
// The envelope grid: cells of this size over a wave's own neighbourhood.
constexpr float kCell = 0.08f;
constexpr int kCellsX = 100, kCellsY = 60;  // 8 by 4.8 units about the wave's origin
constexpr int kRecordEvery = 2;             // frames
// Candidate goals per frame.
constexpr int kFieldCandidates = 36;
constexpr int kNearCandidates = 18;
constexpr float kNearRadius = 0.7f;

// Limits on the rates read from two frames: a jump (a restarting tween snaps back, a new
// clone) is not a motion to extrapolate.
constexpr float kMaxSpeed = 10.0f;       // world units per second
constexpr float kMaxTurn = 4 * kPi;      // radians per second
constexpr float kMaxScaleRate = 4.0f;    // per second

float zAngle(const qf::Quat& q) { return qf::toEuler(q).z * kPi / 180.0f; }

float wrapAngle(float a) {
  a = std::fmod(a, 2 * kPi);
  if (a > kPi) a -= 2 * kPi;
  if (a <= -kPi) a += 2 * kPi;
  return a;
}

float length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }

Vec2 rotate(Vec2 v, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// Rate of change between two readings, or 0 when it is a jump rather than a motion.
float rate(float now, float before, float dt, float limit) {
  const float r = (now - before) / dt;
  return std::fabs(r) > limit ? 0.0f : r;
}

Bot::Pose advance(const Bot::Pose& p, const Bot::Pose& r, float t) {
  Bot::Pose out;
  out.position = p.position + r.position * t;
  out.angle = p.angle + r.angle * t;
  // A shrinking part stops at nothing; it never turns inside out.
  auto grow = [&](float s, float ds) {
    const float v = s + ds * t;
    return (s >= 0) == (v >= 0) ? v : 0.0f;
  };
  out.scale = {grow(p.scale.x, r.scale.x), grow(p.scale.y, r.scale.y)};
  return out;
}

// Signed distance from a point to a convex counter-clockwise polygon (negative inside).
float polygonDistance(Vec2 p, const std::vector<Vec2>& v) {
  float inside = -std::numeric_limits<float>::max();
  float outside = std::numeric_limits<float>::max();
  bool isOutside = false;
  const size_t n = v.size();
  for (size_t i = 0; i < n; ++i) {
    const Vec2 a = v[i], b = v[(i + 1) % n];
    const Vec2 e = b - a;
    const float len = length(e);
    if (len < 1e-7f) continue;
    // Outward normal of a counter-clockwise edge.
    const float side = (e.y * (p.x - a.x) - e.x * (p.y - a.y)) / len;
    inside = std::max(inside, side);
    if (side > 0) {
      isOutside = true;
      const float t = std::clamp(((p.x - a.x) * e.x + (p.y - a.y) * e.y) / (len * len), 0.0f, 1.0f);
      outside = std::min(outside, length(p - (a + e * t)));
    }
  }
  return isOutside ? outside : inside;
}

// The collider's pieces in the object's own space (before scale), with round parts kept
// round where the scale allows.
struct LocalPiece {
  bool circle = false;
  Vec2 centre{};
  float radius = 0;
  std::vector<Vec2> vertices;  // polygons, and the drawn outline of a circle
};

std::vector<LocalPiece> localPieces(const qf::Geometry& g) {
  std::vector<LocalPiece> out;
  auto circle = [&](Vec2 centre) {
    LocalPiece c;
    c.circle = true;
    c.centre = centre;
    c.radius = g.radius;
    for (int k = 0; k < 24; ++k) {
      const float a = 2 * kPi * k / 24;
      c.vertices.push_back({centre.x + g.radius * std::cos(a), centre.y + g.radius * std::sin(a)});
    }
    out.push_back(c);
  };
  if (g.kind == qf::Geometry::Kind::Circle) {
    circle(g.offset);
    return out;
  }
  std::vector<std::vector<Vec2>> pieces = qf::convexPieces(g);
  if (g.kind == qf::Geometry::Kind::Capsule) {
    // The body, then the round ends as true circles.
    LocalPiece body;
    body.vertices = pieces.front();
    out.push_back(body);
    const float c = std::cos(g.rotation * kPi / 180), s = std::sin(g.rotation * kPi / 180);
    for (float end : {-g.size.x / 2, g.size.x / 2})
      circle({g.offset.x + c * end, g.offset.y + s * end});
    return out;
  }
  for (auto& p : pieces) {
    LocalPiece piece;
    piece.vertices = std::move(p);
    out.push_back(piece);
  }
  return out;
}

}  // namespace

Bot::Bot(GameSession& session, uint64_t seed) : session_(session), seed_(seed), random_(seed) {}

void Bot::think() {
  if (finished_) return;
  qf::World& w = session_.world();
  Controllers* player = Controllers::instance.get();
  if (!player || !player->object().activeInHierarchy()) return;
  const qf::SceneObject& character = player->object();
  const qf::Vec3 at = character.position();

  if (!pressed_) {
    if (!GameManager::isGameRunning) return;
    if (const qf::Collider* c = character.getComponent<qf::Collider>())
      playerRadius_ = c->geometry.radius * std::max(character.lossyScale().x, character.lossyScale().y);
    w.input().pointerDown(w.camera().worldToScreen({at.x, at.y}));
    finger_ = goal_ = {at.x, at.y};
    pressed_ = true;
    return;
  }
  if (!GameManager::isGameRunning) {
    // The attempt has ended (a contact, or the level is complete): its score stands.
    survived_ = std::min(SpawningObjects::s, 60);
    finished_ = true;
    return;
  }
  survived_ = std::min(SpawningObjects::s, 60);

  const float dt = 1.0f / static_cast<float>(std::max(1, session_.options().fps));
  ++frame_;
  observe(dt);
  predict(dt);
  record();

  // Candidates: staying, the goal held so far, points anywhere on the field and points
  // near the finger, all drawn from the seed.
  std::vector<Vec2> candidates = {finger_, goal_};
  auto draw = [&](float lo, float hi) {
    return lo + static_cast<float>(random_.unit()) * (hi - lo);
  };
  for (int i = 0; i < kFieldCandidates; ++i)
    candidates.push_back({draw(-kReachX, kReachX), draw(kReachBottom, kReachTop)});
  for (int i = 0; i < kNearCandidates; ++i) {
    const float a = draw(0, 2 * kPi), r = kNearRadius * std::sqrt(draw(0, 1));
    candidates.push_back({std::clamp(finger_.x + r * std::cos(a), -kReachX, kReachX),
                          std::clamp(finger_.y + r * std::sin(a), kReachBottom, kReachTop)});
  }

  float best = -std::numeric_limits<float>::max();
  Vec2 chosen = finger_;
  for (size_t i = 0; i < candidates.size(); ++i) {
    float s = score(candidates[i], dt);
    if (i == 1) s += 0.03f;  // keep to a plan unless another is clearly better
    if (s > best) {
      best = s;
      chosen = candidates[i];
    }
  }
  goal_ = chosen;

  const float maxStep = kFingerSpeed * dt;
  const Vec2 d = goal_ - finger_;
  const float dist = length(d);
  finger_ = dist <= maxStep ? goal_ : finger_ + d * (maxStep / dist);
  w.input().pointerMove(w.camera().worldToScreen(finger_));
}

void Bot::observe(float dt) {
  qf::World& w = session_.world();
  std::unordered_map<uint64_t, Track> seen;
  for (auto& [id, e] : envelopes_) e.seen = false;
  for (qf::SceneObject* o : w.findActiveWithTag("obstacle")) {
    if (o->pendingDestroy() || !o->getComponent<qf::Collider>()) continue;
    Track t;
    t.object = o;
    const qf::SceneObject* root = o;
    while (root->parent()) root = root->parent();
    t.wave = root->entityId();
    Envelope& e = envelopes_[t.wave];
    const qf::Vec3 origin = root->position();
    e.origin = {origin.x, origin.y};
    e.seen = true;
    if (const qf::Drift* drift = root->getComponent<qf::Drift>())
      e.drift = {drift->velocity.x, drift->velocity.y};
    const qf::Vec3 lp = o->localPosition(), ls = o->localScale();
    t.local = {{lp.x, lp.y}, zAngle(o->localRotation()), {ls.x, ls.y}};
    if (const qf::SceneObject* p = o->parent()) {
      const qf::Vec3 pp = p->position(), ps = p->lossyScale();
      t.parent = {{pp.x, pp.y}, zAngle(p->rotation()), {ps.x, ps.y}};
    }
    auto old = tracks_.find(o->entityId());
    if (old != tracks_.end()) {
      auto rates = [&](const Pose& now, const Pose& before) {
        Pose r;
        r.position = {rate(now.position.x, before.position.x, dt, kMaxSpeed),
                      rate(now.position.y, before.position.y, dt, kMaxSpeed)};
        const float turn = wrapAngle(now.angle - before.angle) / dt;
        r.angle = std::fabs(turn) > kMaxTurn ? 0.0f : turn;
        r.scale = {rate(now.scale.x, before.scale.x, dt, kMaxScaleRate),
                   rate(now.scale.y, before.scale.y, dt, kMaxScaleRate)};
        return r;
      };
      t.localRate = rates(t.local, old->second.local);
      t.parentRate = rates(t.parent, old->second.parent);
    } else {
      // Seen for the first time: at least its drift is known.
      Pose none;
      none.scale = {0, 0};
      t.localRate = t.parentRate = none;
      if (const qf::SceneObject* p = o->parent())
        if (const qf::Drift* drift = p->getComponent<qf::Drift>())
          t.parentRate.position = {drift->velocity.x, drift->velocity.y};
    }
    seen.emplace(o->entityId(), t);
  }
  tracks_.swap(seen);
  for (auto it = envelopes_.begin(); it != envelopes_.end();)
    it = it->second.seen ? std::next(it) : envelopes_.erase(it);
}

namespace {

// The collider of a tracked obstacle placed at a pose, as world pieces.
void placePieces(const std::vector<LocalPiece>& pieces, const Bot::Pose& local,
                 const Bot::Pose& parent, std::vector<Bot::Piece>& out) {
  const Vec2 position =
      parent.position +
      rotate({parent.scale.x * local.position.x, parent.scale.y * local.position.y}, parent.angle);
  const float angle = parent.angle + local.angle;
  const Vec2 scale{parent.scale.x * local.scale.x, parent.scale.y * local.scale.y};
  auto place = [&](Vec2 v) { return position + rotate({v.x * scale.x, v.y * scale.y}, angle); };
  const float ax = std::fabs(scale.x), ay = std::fabs(scale.y);
  for (const LocalPiece& lp : pieces) {
    Bot::Piece piece;
    if (lp.circle && std::fabs(ax - ay) <= 0.01f * std::max(ax, ay)) {
      piece.circle = true;
      piece.centre = place(lp.centre);
      piece.radius = lp.radius * std::max(ax, ay);
    } else {
      Vec2 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
      Vec2 hi{-lo.x, -lo.y};
      for (const Vec2& v : lp.vertices) {
        const Vec2 p = place(v);
        piece.vertices.push_back(p);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
      }
      // Mirrored by a negative scale: keep the outline counter-clockwise.
      if ((scale.x < 0) != (scale.y < 0)) std::reverse(piece.vertices.begin(), piece.vertices.end());
      piece.centre = (lo + hi) * 0.5f;
      piece.radius = length(hi - lo) * 0.5f;
    }
    if (piece.radius > 1e-4f) out.push_back(std::move(piece));
  }
}

bool contains(const Bot::Piece& piece, Vec2 p) {
  if (piece.circle) return length(p - piece.centre) <= piece.radius;
  return polygonDistance(p, piece.vertices) <= 0;
}

// Two-pass chamfer distance (in cells) to the nearest covered cell.
void distanceTransform(const std::vector<uint8_t>& covered, std::vector<float>& d) {
  constexpr float kFar = 1e6f, kDiag = 1.41421356f;
  d.assign(covered.size(), kFar);
  for (size_t i = 0; i < covered.size(); ++i)
    if (covered[i]) d[i] = 0;
  auto at = [&](int x, int y) -> float& { return d[static_cast<size_t>(y * kCellsX + x)]; };
  for (int y = 0; y < kCellsY; ++y)
    for (int x = 0; x < kCellsX; ++x) {
      float& v = at(x, y);
      if (x > 0) v = std::min(v, at(x - 1, y) + 1);
      if (y > 0) v = std::min(v, at(x, y - 1) + 1);
      if (x > 0 && y > 0) v = std::min(v, at(x - 1, y - 1) + kDiag);
      if (x + 1 < kCellsX && y > 0) v = std::min(v, at(x + 1, y - 1) + kDiag);
    }
  for (int y = kCellsY - 1; y >= 0; --y)
    for (int x = kCellsX - 1; x >= 0; --x) {
      float& v = at(x, y);
      if (x + 1 < kCellsX) v = std::min(v, at(x + 1, y) + 1);
      if (y + 1 < kCellsY) v = std::min(v, at(x, y + 1) + 1);
      if (x + 1 < kCellsX && y + 1 < kCellsY) v = std::min(v, at(x + 1, y + 1) + kDiag);
      if (x > 0 && y + 1 < kCellsY) v = std::min(v, at(x - 1, y + 1) + kDiag);
    }
}

}  // namespace

void Bot::predict(float dt) {
  future_.assign(kHorizons.size(), {});
  now_.clear();
  nowWave_.clear();
  for (auto& [id, t] : tracks_) {
    const qf::Collider* collider = t.object->getComponent<qf::Collider>();
    if (!collider) continue;
    const std::vector<LocalPiece> pieces = localPieces(collider->geometry);
    const size_t before = now_.size();
    placePieces(pieces, t.local, t.parent, now_);
    nowWave_.resize(now_.size(), t.wave);
    (void)before;
    for (size_t k = 0; k < kHorizons.size(); ++k) {
      const float ahead = static_cast<float>(kHorizons[k]) * dt;
      placePieces(pieces, advance(t.local, t.localRate, ahead), advance(t.parent, t.parentRate, ahead),
                  future_[k]);
    }
  }
}

void Bot::record() {
  if (frame_ % kRecordEvery == 0) {
    for (size_t i = 0; i < now_.size(); ++i) {
      Envelope& e = envelopes_[nowWave_[i]];
      if (e.covered.empty()) e.covered.assign(kCellsX * kCellsY, 0);
      const Piece& piece = now_[i];
      const Vec2 c = piece.centre - e.origin;
      const int x0 = std::max(0, static_cast<int>(std::floor((c.x - piece.radius) / kCell)) + kCellsX / 2);
      const int x1 = std::min(kCellsX - 1, static_cast<int>(std::floor((c.x + piece.radius) / kCell)) + kCellsX / 2);
      const int y0 = std::max(0, static_cast<int>(std::floor((c.y - piece.radius) / kCell)) + kCellsY / 2);
      const int y1 = std::min(kCellsY - 1, static_cast<int>(std::floor((c.y + piece.radius) / kCell)) + kCellsY / 2);
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          uint8_t& cell = e.covered[static_cast<size_t>(y * kCellsX + x)];
          if (cell) continue;
          const Vec2 at = e.origin + Vec2{(static_cast<float>(x - kCellsX / 2) + 0.5f) * kCell,
                                          (static_cast<float>(y - kCellsY / 2) + 0.5f) * kCell};
          if (contains(piece, at)) {
            cell = 1;
            e.stale = true;
          }
        }
    }
  }
  for (auto& [id, e] : envelopes_)
    if (e.stale && !e.covered.empty()) {
      distanceTransform(e.covered, e.distance);
      e.stale = false;
    }
}

float Bot::clearance(Vec2 p, size_t horizon, float enough) const {
  float best = enough;
  const float reach = playerRadius_ + kSafety;
  for (const Piece& piece : future_[horizon]) {
    const float toBound = length(p - piece.centre) - piece.radius - reach;
    if (toBound >= best) continue;
    const float d = piece.circle ? toBound : polygonDistance(p, piece.vertices) - reach;
    best = std::min(best, d);
  }
  return best;
}

float Bot::envelopeClearance(Vec2 p, float ahead, float enough) const {
  float best = enough;
  const float reach = playerRadius_ + kSafety;
  for (const auto& [id, e] : envelopes_) {
    if (e.distance.empty()) continue;
    const Vec2 local = p - (e.origin + e.drift * ahead);
    const float gx = local.x / kCell + kCellsX / 2, gy = local.y / kCell + kCellsY / 2;
    const int cx = std::clamp(static_cast<int>(std::floor(gx)), 0, kCellsX - 1);
    const int cy = std::clamp(static_cast<int>(std::floor(gy)), 0, kCellsY - 1);
    const float outside = length({std::max(0.0f, std::fabs(gx - (cx + 0.5f)) - 0.5f),
                                  std::max(0.0f, std::fabs(gy - (cy + 0.5f)) - 0.5f)}) * kCell;
    if (outside - reach >= best) continue;
    const float d = e.distance[static_cast<size_t>(cy * kCellsX + cx)] * kCell + outside - kCell * 0.5f;
    best = std::min(best, d - reach);
  }
  return best;
}

float Bot::score(Vec2 goal, float dt) const {
  const Vec2 d = goal - finger_;
  const float dist = length(d);
  const float speed = kFingerSpeed;
  auto along = [&](float ahead) {
    const float travelled = std::min(dist, speed * ahead);
    return dist > 0 ? finger_ + d * (travelled / dist) : finger_;
  };
  float worst = std::numeric_limits<float>::max();
  for (size_t k = 0; k < kHorizons.size(); ++k) {
    const float ahead = static_cast<float>(kHorizons[k]) * dt;
    const float c = clearance(along(ahead), k, kEnough);
    // A contact now is the end; one later is discounted, by more the further ahead.
    const float value = c < 0 && kHorizons[k] <= 2 ? c * 10 : c + kDiscountPerSecond * ahead;
    worst = std::min(worst, value);
  }
  for (float ahead : kLongHorizons) {
    const float c = envelopeClearance(along(ahead), ahead, kEnough);
    worst = std::min(worst, c + kLongDiscountPerSecond * ahead);
  }
  return worst - 0.04f * std::fabs(goal.y - kRestY) - 0.02f * std::fabs(goal.x) - 0.01f * dist;
}

std::string Bot::summary() const {
  char buf[96];
  std::snprintf(buf, sizeof buf, "bot level %d seed %llu survived %.0f",
                SpawningObjects::currentLevel, static_cast<unsigned long long>(seed_), survived_);
  return buf;
}

}  // namespace sim
