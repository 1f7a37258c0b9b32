#include "apps/host/bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "apps/host/session.h"
#include "game/game_interface.h"
#include "platform/geometry.h"
#include "platform/physics.h"
#include "platform/shape.h"
#include "platform/simulated_ads.h"
#include "platform/world.h"

namespace host {
namespace {

using qf::Vec2;
using Piece = Bot::Piece;
using Pose = Bot::Pose;
constexpr float kPi = 3.14159265358979f;

// Where the character can be: the field less the margins the player control keeps.
constexpr float kReachX = 2.6f;
constexpr float kReachBottom = -4.5f, kReachTop = 4.5f;
// Kept between the character's outline and an obstacle on top of its radius: the
// physics counts touching a little early (polygon skin) and predictions are not exact.
constexpr float kSafety = 0.04f;
// Clearance beyond this is as good as any.
constexpr float kEnough = 1.2f;
// Frames ahead at which the obstacles are placed from how they moved when last seen
// (1 = the frame being played next, whose physics step decides a contact).
const std::vector<int> kHorizons = {1, 2, 3, 4, 5, 6, 8, 10, 13, 16};
// A danger a given time ahead is discounted by this much per second: a later contact can
// still be dodged.
constexpr float kDiscountPerSecond = 1.1f;
// A prediction of a moving part is trusted to within this share of the way it moves in
// the time ahead, and never to worse than kMaxDoubt.
constexpr float kDoubtPerSpeed = 0.5f;
constexpr float kMaxDoubt = 0.3f;
// Seconds ahead at which each wave's envelope is drifted down to meet the character.
const std::vector<float> kLongHorizons = {0.45f, 0.75f, 1.1f, 1.5f};
constexpr float kLongDiscountPerSecond = 0.5f;
// How much a spot that the waves cover all the time is worse than one they never cover.
constexpr float kCoverageWeight = 0.4f;
constexpr float kDepthWeight = 0.3f;
// Where the character likes to wait when nothing threatens: low enough to see a wave
// coming, high enough to step back from it.
constexpr float kRestY = -1.6f;
// Candidate goals per frame, besides staying, the goal held so far and a few dashes.
constexpr int kFieldCandidates = 36;
constexpr int kNearCandidates = 18;
constexpr float kNearRadius = 0.7f;
// Rates read from two sightings beyond these are jumps (a restarting tween snapping back),
// not motions to carry on.
constexpr float kMaxSpeed = 10.0f;     // world units per second
constexpr float kMaxTurn = 4 * kPi;    // radians per second
constexpr float kMaxScaleRate = 4.0f;  // per second
// The envelope grid: cells of this size over a wave's own neighbourhood.
constexpr float kCell = 0.08f;
constexpr int kCellsX = 100, kCellsY = 60;  // 8 by 4.8 units about the wave's origin
constexpr int kHalfCellsX = kCellsX / 2, kHalfCellsY = kCellsY / 2;  // the origin's cell
constexpr int kRecordEvery = 2;                                      // frames

Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
float length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

Vec2 rotate(Vec2 v, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

float zAngle(const qf::Quat& q) { return qf::toEuler(q).z * kPi / 180.0f; }

float wrapAngle(float a) {
  a = std::fmod(a, 2 * kPi);
  if (a > kPi) a -= 2 * kPi;
  if (a <= -kPi) a += 2 * kPi;
  return a;
}

// ------------------------------------------------------------------ geometry

// Signed distance from a point to a convex counter-clockwise polygon (negative inside).
float polygonDistance(Vec2 p, const std::vector<Vec2>& v) {
  float inside = -std::numeric_limits<float>::max();
  float outside = std::numeric_limits<float>::max();
  bool isOutside = false;
  const size_t n = v.size();
  for (size_t i = 0; i < n; ++i) {
    const Vec2 a = v[i], e = v[(i + 1) % n] - a;
    const float len = length(e);
    if (len < 1e-7f) continue;
    const float side = (e.y * (p.x - a.x) - e.x * (p.y - a.y)) / len;  // outward normal
    inside = std::max(inside, side);
    if (side > 0) {
      isOutside = true;
      const float t = std::clamp(((p.x - a.x) * e.x + (p.y - a.y) * e.y) / (len * len), 0.0f, 1.0f);
      outside = std::min(outside, length(p - (a + e * t)));
    }
  }
  return isOutside ? outside : inside;
}

// A collider's pieces in its object's own space; round parts stay round while the
// object is scaled evenly, as the physics keeps them.
std::vector<Piece> shapeOf(const qf::Geometry& g) {
  std::vector<Piece> out;
  auto circle = [&](Vec2 centre) {
    Piece c;
    c.circle = true;
    c.centre = centre;
    c.radius = g.radius;
    for (int k = 0; k < 24; ++k) {
      const float a = 2 * kPi * static_cast<float>(k) / 24;
      c.vertices.push_back(centre + Vec2{g.radius * std::cos(a), g.radius * std::sin(a)});
    }
    out.push_back(c);
  };
  if (g.kind == qf::Geometry::Kind::Circle) {
    circle(g.offset);
    return out;
  }
  std::vector<std::vector<Vec2>> pieces = qf::convexPieces(g);
  if (g.kind == qf::Geometry::Kind::Capsule) {
    Piece body;
    body.vertices = pieces.front();
    out.push_back(body);
    const float c = std::cos(g.rotation * kPi / 180), s = std::sin(g.rotation * kPi / 180);
    for (float end : {-g.size.x / 2, g.size.x / 2}) circle(g.offset + Vec2{c * end, s * end});
    return out;
  }
  for (auto& p : pieces) {
    Piece piece;
    piece.vertices = std::move(p);
    out.push_back(piece);
  }
  return out;
}

// The shape of an object standing at `local` within a parent standing at `parent`, in
// world space, appended to `out`.
void place(const std::vector<Piece>& shape, const Pose& local, const Pose& parent,
           std::vector<Piece>& out) {
  const Vec2 position =
      parent.position +
      rotate({parent.scale.x * local.position.x, parent.scale.y * local.position.y}, parent.angle);
  const float angle = parent.angle + local.angle;
  const Vec2 scale{parent.scale.x * local.scale.x, parent.scale.y * local.scale.y};
  auto at = [&](Vec2 v) { return position + rotate({v.x * scale.x, v.y * scale.y}, angle); };
  const float ax = std::fabs(scale.x), ay = std::fabs(scale.y);
  for (const Piece& lp : shape) {
    Piece piece;
    if (lp.circle && std::fabs(ax - ay) <= 0.01f * std::max(ax, ay)) {
      piece.circle = true;
      piece.centre = at(lp.centre);
      piece.radius = lp.radius * std::max(ax, ay);
    } else {
      Vec2 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
      Vec2 hi{-lo.x, -lo.y};
      for (const Vec2& v : lp.vertices) {
        const Vec2 p = at(v);
        piece.vertices.push_back(p);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
      }
      // Mirrored by a negative scale: keep the outline counter-clockwise.
      if ((scale.x < 0) != (scale.y < 0))
        std::reverse(piece.vertices.begin(), piece.vertices.end());
      piece.centre = (lo + hi) * 0.5f;
      piece.radius = length(hi - lo) * 0.5f;
    }
    if (piece.radius > 1e-4f) out.push_back(std::move(piece));
  }
}

bool contains(const Piece& piece, Vec2 p) {
  if (piece.circle) return length(p - piece.centre) <= piece.radius;
  return polygonDistance(p, piece.vertices) <= 0;
}

// ------------------------------------------------------------------ motion

// Rate of change between two sightings, or 0 when it is a jump rather than a motion.
float rate(float now, float before, float dt, float limit) {
  const float r = (now - before) / dt;
  return std::fabs(r) > limit ? 0.0f : r;
}

Pose rates(const Pose& now, const Pose& before, float dt) {
  Pose r;
  r.position = {rate(now.position.x, before.position.x, dt, kMaxSpeed),
                rate(now.position.y, before.position.y, dt, kMaxSpeed)};
  const float turn = wrapAngle(now.angle - before.angle) / dt;
  r.angle = std::fabs(turn) > kMaxTurn ? 0.0f : turn;
  r.scale = {rate(now.scale.x, before.scale.x, dt, kMaxScaleRate),
             rate(now.scale.y, before.scale.y, dt, kMaxScaleRate)};
  return r;
}

// A pose carried on at its rates.
Pose advance(const Pose& p, const Pose& r, float t) {
  Pose out;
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

Pose poseOf(const qf::SceneObject& o, bool world) {
  if (world) {
    const qf::Vec3 p = o.position(), s = o.lossyScale();
    return {{p.x, p.y}, zAngle(o.rotation()), {s.x, s.y}};
  }
  const qf::Vec3 p = o.localPosition(), s = o.localScale();
  return {{p.x, p.y}, zAngle(o.localRotation()), {s.x, s.y}};
}

// Two-pass chamfer distance (in cells) to the nearest covered cell.
void distanceTransform(const std::vector<uint8_t>& covered, std::vector<float>& d) {
  constexpr float kFar = 1e6f, kDiagonal = 1.41421356f;
  d.assign(covered.size(), kFar);
  for (size_t i = 0; i < covered.size(); ++i)
    if (covered[i]) d[i] = 0;
  auto at = [&](int x, int y) -> float& { return d[static_cast<size_t>(y * kCellsX + x)]; };
  for (int y = 0; y < kCellsY; ++y)
    for (int x = 0; x < kCellsX; ++x) {
      float& v = at(x, y);
      if (x > 0) v = std::min(v, at(x - 1, y) + 1);
      if (y > 0) v = std::min(v, at(x, y - 1) + 1);
      if (x > 0 && y > 0) v = std::min(v, at(x - 1, y - 1) + kDiagonal);
      if (x + 1 < kCellsX && y > 0) v = std::min(v, at(x + 1, y - 1) + kDiagonal);
    }
  for (int y = kCellsY - 1; y >= 0; --y)
    for (int x = kCellsX - 1; x >= 0; --x) {
      float& v = at(x, y);
      if (x + 1 < kCellsX) v = std::min(v, at(x + 1, y) + 1);
      if (y + 1 < kCellsY) v = std::min(v, at(x, y + 1) + 1);
      if (x + 1 < kCellsX && y + 1 < kCellsY) v = std::min(v, at(x + 1, y + 1) + kDiagonal);
      if (x > 0 && y + 1 < kCellsY) v = std::min(v, at(x - 1, y + 1) + kDiagonal);
    }
}

}  // namespace

Bot::Bot(Session& session, uint64_t seed, Hands hands)
    : session_(session), seed_(seed), hands_(hands), random_(seed) {}

Bot::Hands Bot::handsNamed(const std::string& name) {
  return name == "pad" ? Hands::Pad : name == "keys" ? Hands::Keys : Hands::Finger;
}

// The pad's stick at full push moves the held character as fast as the bot's finger.
static_assert(Bot::kFingerSpeed == Controls::kTopSpeed);

void Bot::think() {
  // A careful player closes an ad that covers the game after a look at it.
  if (qf::SimulatedAdService* ads = session_.ads(); ads && ads->covering()) {
    if (++adFrames_ == std::max(1, session_.options().fps)) {
      ScriptEvent close;
      close.kind = ScriptEvent::Kind::AdClose;
      session_.post(close);
    }
    return;
  }
  adFrames_ = 0;
  if (finished_) return;
  const qf::World& w = session_.world();
  if (pressed_ && !game::running(w)) {
    // The attempt has ended (a contact, or the level is complete): its score stands.
    survived_ = std::min(game::score(w), 60);
    finished_ = true;
    return;
  }
  const qf::SceneObject* player = game::character(w);
  if (!player) return;
  const qf::SceneObject& character = *player;

  if (!pressed_) {
    if (!game::running(w)) return;
    const qf::Vec3 at = character.position();
    if (const qf::Collider* c = character.getComponent<qf::Collider>())
      playerRadius_ =
          c->geometry().radius * std::max(character.lossyScale().x, character.lossyScale().y);
    finger_ = goal_ = {at.x, at.y};
    moveFinger(ScriptEvent::Kind::Press);
    pressed_ = true;
    return;
  }
  survived_ = std::min(game::score(w), 60);
  if (hands_ == Hands::Keys) {
    // Keys cannot put the finger anywhere: plan from where the character is.
    const qf::Vec3 at = character.position();
    finger_ = {at.x, at.y};
  }

  const float dt = 1.0f / static_cast<float>(std::max(1, session_.options().fps));
  ++frame_;
  observe(dt);
  predict(sights_.front(), dt);
  record();

  // Candidates: staying, the goal held so far, points anywhere on the field and points
  // near the finger, all drawn from the seed, and dashes straight up through a wave.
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
  for (float up : {1.2f, 2.0f, 3.0f})
    for (float side : {-0.35f, 0.0f, 0.35f})
      candidates.push_back({std::clamp(finger_.x + side * up, -kReachX, kReachX),
                            std::min(finger_.y + up, kReachTop)});

  float best = -std::numeric_limits<float>::max();
  for (size_t i = 0; i < candidates.size(); ++i) {
    float s = score(candidates[i], dt);
    if (i == 1) s += 0.03f;  // keep to a plan unless another is clearly better
    if (s > best) {
      best = s;
      goal_ = candidates[i];
    }
  }

  const float maxStep = kFingerSpeed * dt;
  const Vec2 d = goal_ - finger_;
  const float dist = length(d);
  finger_ = dist <= maxStep ? goal_ : finger_ + d * (maxStep / dist);
  moveFinger(ScriptEvent::Kind::Drag);
}

void Bot::moveFinger(ScriptEvent::Kind how) {
  ScriptEvent e;
  if (hands_ == Hands::Finger) {
    // As a script would: the session places it on the field and the canvas.
    e.kind = how;
    e.x = finger_.x;
    e.y = finger_.y;
    session_.post(e);
    return;
  }
  if (how == ScriptEvent::Kind::Press) {
    e.kind = hands_ == Hands::Keys ? ScriptEvent::Kind::KeyDown : ScriptEvent::Kind::PadDown;
    e.name = hands_ == Hands::Keys ? "z" : "rightshoulder";
    session_.post(e);
    return;
  }
  if (hands_ == Hands::Keys) {
    // The arrows towards the finger's next place, each axis held while it is more than
    // half a slow step away.
    const qf::SceneObject* player = game::character(session_.world());
    if (!player) return;
    const qf::Vec3 at = player->position();
    const float half = Controls::kStartSpeed * 0.5f / static_cast<float>(session_.options().fps);
    std::vector<std::string> want;
    if (finger_.x < at.x - half) want.emplace_back("left");
    if (finger_.x > at.x + half) want.emplace_back("right");
    if (finger_.y < at.y - half) want.emplace_back("down");
    if (finger_.y > at.y + half) want.emplace_back("up");
    auto send = [&](ScriptEvent::Kind kind, const std::string& name) {
      ScriptEvent k;
      k.kind = kind;
      k.name = name;
      session_.post(k);
    };
    for (const std::string& k : keysDown_)
      if (std::find(want.begin(), want.end(), k) == want.end()) send(ScriptEvent::Kind::KeyUp, k);
    for (const std::string& k : want)
      if (std::find(keysDown_.begin(), keysDown_.end(), k) == keysDown_.end())
        send(ScriptEvent::Kind::KeyDown, k);
    keysDown_ = want;
    return;
  }
  // The stick pushed so that the character goes where the finger would be after this
  // frame, which lasts 1 / fps of the player's time at full speed, longer at a slower one.
  const qf::SceneObject* player = game::character(session_.world());
  if (!player) return;
  const qf::Vec3 at = player->position();
  const Vec2 d = finger_ - Vec2{at.x, at.y};
  const float seconds = 100.0f / static_cast<float>(session_.options().fps) /
                        static_cast<float>(session_.timeScalePercent());
  const float speed = std::min(length(d) / seconds, Controls::kTopSpeed);
  e.kind = ScriptEvent::Kind::PadStick;
  if (speed > 1e-4f) {
    const float push = Controls::kStickDeadZone +
                       (1 - Controls::kStickDeadZone) * std::sqrt(speed / Controls::kTopSpeed);
    e.x = d.x / length(d) * push;
    e.y = d.y / length(d) * push;
  }
  session_.post(e);
}

void Bot::observe(float dt) {
  qf::World& w = session_.world();
  const Sight* last = sights_.empty() ? nullptr : &sights_.back();
  Sight sight;
  for (qf::SceneObject* o : game::obstacles(w)) {
    const qf::Collider* collider = o->getComponent<qf::Collider>();
    if (o->pendingDestroy() || !collider) continue;
    Track t;
    t.local = poseOf(*o, false);
    if (const qf::SceneObject* p = o->parent()) t.parent = poseOf(*p, true);
    const qf::SceneObject* root = o;
    while (root->parent()) root = root->parent();
    t.wave = root->entityId();
    const qf::Vec3 origin = root->position();
    t.waveOrigin = {origin.x, origin.y};
    if (const qf::Drift* drift = root->getComponent<qf::Drift>())
      t.waveDrift = {drift->velocity.x, drift->velocity.y};
    const Track* before = nullptr;
    if (last)
      if (auto it = last->find(o->entityId()); it != last->end()) before = &it->second;
    if (before) {
      t.localRate = rates(t.local, before->local, dt);
      t.parentRate = rates(t.parent, before->parent, dt);
      t.shape = before->shape;
    } else {
      // Seen for the first time: at least its drift is known.
      t.localRate = t.parentRate = Pose{{0, 0}, 0, {0, 0}};
      if (o->parent() == root) t.parentRate.position = t.waveDrift;
      t.shape = std::make_shared<const std::vector<Piece>>(shapeOf(collider->geometry()));
    }
    sight.emplace(o->entityId(), std::move(t));
  }
  sights_.push_back(std::move(sight));
  while (sights_.size() > static_cast<size_t>(kReactionFrames) + 1) sights_.pop_front();
  lag_ = static_cast<float>(sights_.size() - 1) * dt;

  // The waves of the sighting in use, and where each stood then.
  for (auto& [id, e] : envelopes_) e.seen = false;
  for (const auto& [id, t] : sights_.front()) {
    Envelope& e = envelopes_[t.wave];
    e.origin = t.waveOrigin;
    e.drift = t.waveDrift;
    e.seen = true;
  }
  for (auto it = envelopes_.begin(); it != envelopes_.end();)
    it = it->second.seen ? std::next(it) : envelopes_.erase(it);
}

void Bot::predict(const Sight& sight, float dt) {
  future_.assign(kHorizons.size(), {});
  seenNow_.clear();
  std::vector<Piece> pieces;
  for (const auto& [id, t] : sight) {
    pieces.clear();
    place(*t.shape, t.local, t.parent, pieces);
    // How fast the part moves besides its wave's steady drift: the faster, the less a
    // prediction from a moment ago can be trusted (a swing may have turned back since).
    float size = 0;
    for (const Piece& p : *t.shape) size = std::max(size, length(p.centre) + p.radius);
    const float scale = std::max(std::fabs(t.parent.scale.x), std::fabs(t.parent.scale.y));
    size *= scale * std::max(std::fabs(t.local.scale.x), std::fabs(t.local.scale.y));
    const float speed =
        length(t.localRate.position) * scale + length(t.parentRate.position - t.waveDrift) +
        std::fabs(t.localRate.angle + t.parentRate.angle) * size +
        std::fabs(t.parentRate.angle) * length(t.local.position) * scale +
        std::max(std::fabs(t.localRate.scale.x), std::fabs(t.localRate.scale.y)) * size;
    for (Piece& p : pieces) seenNow_.emplace_back(t.wave, std::move(p));
    for (size_t k = 0; k < kHorizons.size(); ++k) {
      const float ahead = static_cast<float>(kHorizons[k]) * dt + lag_;
      const size_t from = future_[k].size();
      place(*t.shape, advance(t.local, t.localRate, ahead), advance(t.parent, t.parentRate, ahead),
            future_[k]);
      const float doubt = std::min(kMaxDoubt, kDoubtPerSpeed * speed * ahead);
      for (size_t i = from; i < future_[k].size(); ++i) future_[k][i].doubt = doubt;
    }
  }
}

void Bot::record() {
  if (frame_ % kRecordEvery == 0) {
    for (auto& [id, e] : envelopes_) {
      if (e.covered.empty()) {
        e.covered.assign(kCellsX * kCellsY, 0);
        e.hits.assign(kCellsX * kCellsY, 0);
        e.stamp.assign(kCellsX * kCellsY, 0);
      }
      ++e.samples;
    }
    for (const auto& [wave, piece] : seenNow_) {
      Envelope& e = envelopes_[wave];
      const Vec2 c = piece.centre - e.origin;
      auto cell = [](float v, int half) { return static_cast<int>(std::floor(v / kCell)) + half; };
      const int x0 = std::max(0, cell(c.x - piece.radius, kHalfCellsX));
      const int x1 = std::min(kCellsX - 1, cell(c.x + piece.radius, kHalfCellsX));
      const int y0 = std::max(0, cell(c.y - piece.radius, kHalfCellsY));
      const int y1 = std::min(kCellsY - 1, cell(c.y + piece.radius, kHalfCellsY));
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          const size_t i = static_cast<size_t>(y * kCellsX + x);
          if (e.stamp[i] == e.samples) continue;  // counted in this sample already
          const Vec2 at = e.origin + Vec2{(static_cast<float>(x - kHalfCellsX) + 0.5f) * kCell,
                                          (static_cast<float>(y - kHalfCellsY) + 0.5f) * kCell};
          if (!contains(piece, at)) continue;
          e.stamp[i] = e.samples;
          if (e.hits[i] < UINT16_MAX) ++e.hits[i];
          if (!e.covered[i]) {
            e.covered[i] = 1;
            e.stale = true;
          }
        }
    }
  }
  for (auto& [id, e] : envelopes_)
    if (e.stale) {
      distanceTransform(e.covered, e.distance);
      e.stale = false;
    }
}

float Bot::clearance(Vec2 p, size_t horizon, float enough) const {
  float best = enough;
  const float reach = playerRadius_ + kSafety;
  for (const Piece& piece : future_[horizon]) {
    const float keep = reach + piece.doubt;
    const float toBound = length(p - piece.centre) - piece.radius - keep;
    if (toBound >= best) continue;
    best = std::min(best, piece.circle ? toBound : polygonDistance(p, piece.vertices) - keep);
  }
  return best;
}

float Bot::envelopeClearance(Vec2 p, float ahead, float enough) const {
  float best = enough;
  const float reach = playerRadius_ + kSafety;
  for (const auto& [id, e] : envelopes_) {
    if (e.distance.empty()) continue;
    const Vec2 local = p - (e.origin + e.drift * (ahead + lag_));
    const float gx = local.x / kCell + kHalfCellsX, gy = local.y / kCell + kHalfCellsY;
    const int cx = std::clamp(static_cast<int>(std::floor(gx)), 0, kCellsX - 1);
    const int cy = std::clamp(static_cast<int>(std::floor(gy)), 0, kCellsY - 1);
    const float outside =
        length({std::max(0.0f, std::fabs(gx - (static_cast<float>(cx) + 0.5f)) - 0.5f),
                std::max(0.0f, std::fabs(gy - (static_cast<float>(cy) + 0.5f)) - 0.5f)}) *
        kCell;
    if (outside - reach >= best) continue;
    const float d =
        e.distance[static_cast<size_t>(cy * kCellsX + cx)] * kCell + outside - kCell * 0.5f;
    best = std::min(best, d - reach);
  }
  return best;
}

float Bot::coverage(Vec2 p, float ahead) const {
  // The most often covered spot under the character's outline (its centre and eight
  // points round its edge), over the waves there.
  float most = 0;
  const float r = playerRadius_ + kSafety;
  for (const auto& [id, e] : envelopes_) {
    if (e.samples == 0 || e.hits.empty()) continue;
    const Vec2 local = p - (e.origin + e.drift * (ahead + lag_));
    if (std::fabs(local.x) > kCell * kCellsX / 2 + r ||
        std::fabs(local.y) > kCell * kCellsY / 2 + r)
      continue;
    for (int k = 0; k <= 8; ++k) {
      const float a = 2 * kPi * static_cast<float>(k) / 8;
      const Vec2 q = k == 8 ? local : local + Vec2{r * std::cos(a), r * std::sin(a)};
      const int cx = static_cast<int>(std::floor(q.x / kCell)) + kHalfCellsX;
      const int cy = static_cast<int>(std::floor(q.y / kCell)) + kHalfCellsY;
      if (cx < 0 || cy < 0 || cx >= kCellsX || cy >= kCellsY) continue;
      most = std::max(most, static_cast<float>(e.hits[static_cast<size_t>(cy * kCellsX + cx)]) /
                                static_cast<float>(e.samples));
    }
  }
  return most;
}

float Bot::score(Vec2 goal, float dt) const {
  const Vec2 d = goal - finger_;
  const float dist = length(d);
  auto along = [&](float ahead) {
    const float travelled = std::min(dist, kFingerSpeed * ahead);
    return dist > 0 ? finger_ + d * (travelled / dist) : finger_;
  };
  float worst = std::numeric_limits<float>::max();
  for (size_t k = 0; k < kHorizons.size(); ++k) {
    const float ahead = static_cast<float>(kHorizons[k]) * dt;
    const float c = clearance(along(ahead), k, kEnough);
    // A contact in the next frames is the end; one later is discounted, by more the
    // further ahead it is.
    const float value = c < 0 && kHorizons[k] <= 2 ? c * 10 : c + kDiscountPerSecond * ahead;
    worst = std::min(worst, value);
  }
  for (float ahead : kLongHorizons) {
    const Vec2 at = along(ahead);
    float c = envelopeClearance(at, ahead, kEnough);
    // Inside a wave's reach, how often the spot is covered matters more than how deep
    // in it lies: a small post that is always there is worse than a wide swing that
    // comes by now and then.
    if (c < 0) c = kDepthWeight * c - kCoverageWeight * coverage(at, ahead);
    worst = std::min(worst, c + kLongDiscountPerSecond * ahead);
  }
  // Corners and the bottom edge leave no way to step aside.
  const float cramped = std::max(0.0f, 0.8f - (goal.y - kReachBottom)) +
                        std::max(0.0f, 0.5f - (kReachX - std::fabs(goal.x)));
  return worst - 0.04f * std::fabs(goal.y - kRestY) - 0.02f * std::fabs(goal.x) - 0.01f * dist -
         0.15f * cramped;
}

std::string Bot::summary() const {
  char buf[96];
  std::snprintf(buf, sizeof buf, "bot level %d seed %llu survived %d",
                game::currentLevel(session_.world()), static_cast<unsigned long long>(seed_),
                survived_);
  return buf;
}

}  // namespace host
