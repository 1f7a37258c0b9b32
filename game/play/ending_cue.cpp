/*
 * Shows how an attempt ended: a reason line, a mark on the character, new colours on the part that
 * hit, and a burst that grows and fades at the spot. The static calls find the scene's active cue
 * and do nothing without one. A game over goes through show and a win through showWin; both end in
 * startBurst, which keeps the burst, its start time and its original colours. From then on update
 * drives animate until the burst is switched off.
 */
#include "game/play/ending_cue.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/state/player_settings.h"
#include "platform/geometry.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace {

// Projects p onto the line and clamps the fraction to the segment: with a (0, 0), b (4, 0) and p
// (6, 3), t is 24 / 16 = 1.5, clamped to 1, which gives (4, 0). A segment of no length gives a,
// without a division by zero.
qf::Vec2 nearestOnSegment(qf::Vec2 a, qf::Vec2 b, qf::Vec2 p) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len2 = dx * dx + dy * dy;
  const float t =
      len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0f, 1.0f) : 0.0f;
  return {a.x + dx * t, a.y + dy * t};
}

// p is inside when it lies on the same side of every edge. Either winding works, which matters
// because a mirroring scale reverses it. A cross product of 0 decides nothing, so a single corner
// would pass; contactPoint therefore asks for three corners first.
bool inside(const std::vector<qf::Vec2>& convex, qf::Vec2 p) {
  int sign = 0;
  for (size_t i = 0; i < convex.size(); ++i) {
    const qf::Vec2 a = convex[i], b = convex[(i + 1) % convex.size()];
    const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
    if (s == 0) continue;
    if (sign == 0) sign = s;
    if (s != sign) return false;
  }
  return true;
}

}  // namespace

qf::Vec2 EndingCue::contactPoint(const qf::SceneObject& character, const qf::SceneObject& other) {
  const qf::Vec3 c3 = character.position();
  const qf::Vec2 c{c3.x, c3.y};
  const qf::Collider* collider = other.getComponent<qf::Collider>();
  const qf::Vec3 o = other.position();
  // Without a collider the point is halfway between the two: (0, 0) and (2, 4) give (1, 2).
  if (!collider) return {(c.x + o.x) / 2, (c.y + o.y) / 2};
  const qf::Quat rotation = other.rotation();
  const qf::Vec3 scale = other.lossyScale();
  // Starts at the part's own position, so a collider that yields no pieces still gives a usable
  // point.
  qf::Vec2 best{o.x, o.y};
  float bestDistance = std::numeric_limits<float>::max();
  // Each piece is taken by value because its corners are overwritten with world positions below.
  for (std::vector<qf::Vec2> piece : qf::convexPieces(collider->geometry(), 24)) {
    for (qf::Vec2& v : piece) {
      // Scale first, then rotation, then position: rotating before an uneven scale would skew the
      // part.
      const qf::Vec3 w = o + rotation.rotate(qf::hadamard(scale, {v.x, v.y, 0}));
      v = {w.x, w.y};
    }
    // A centre inside a piece is itself the contact point; the nearest edge would put the burst
    // off to one side.
    if (piece.size() >= 3 && inside(piece, c)) return c;
    for (size_t i = 0; i < piece.size(); ++i) {
      const qf::Vec2 q = nearestOnSegment(piece[i], piece[(i + 1) % piece.size()], c);
      // Squared distances order the same way as real ones, so no square root is needed.
      const float d = (q.x - c.x) * (q.x - c.x) + (q.y - c.y) * (q.y - c.y);
      if (d < bestDistance) {
        bestDistance = d;
        best = q;
      }
    }
  }
  return best;
}

EndingCue* EndingCue::find(qf::World& world) {
  for (EndingCue* cue : world.findComponents<EndingCue>())
    if (!cue->pendingDestroy() && cue->object().activeInHierarchy()) return cue;
  return nullptr;
}

void EndingCue::afterGameOver(qf::World& world, Cause cause, qf::Vec2 at,
                              const qf::SceneObject& character, qf::SceneObject* hit) {
  if (EndingCue* cue = find(world)) cue->show(cause, at, character, hit);
}

void EndingCue::afterGoal(qf::World& world, qf::Vec2 at) {
  if (EndingCue* cue = find(world)) cue->showWin(at);
}

void EndingCue::afterCompletion(qf::World& world) {
  // Only the banner is hidden; a win burst in progress plays on.
  if (EndingCue* cue = find(world))
    if (qf::SceneObject* banner = cue->goalBanner.get()) banner->setActive(false);
}

void EndingCue::show(Cause cause, qf::Vec2 at, const qf::SceneObject& character,
                     qf::SceneObject* hit) {
  if (qf::Label* line = reason.get()) {
    line->text = reasonText(cause);
    line->color = cause == Cause::Hit ? hitColor : letGoColor;
  }
  // One cue an attempt: a second contact in the same frame changes nothing.
  if (shown_.get()) return;
  if (qf::SceneObject* mark = characterMark.get()) {
    const qf::Vec3 c = character.position();
    mark->setPosition({c.x, c.y, 0});
    mark->setActive(true);
  }
  if (hit)
    for (qf::Shape* s : hit->getComponents<qf::Shape>()) {
      s->color = partColor;
      s->outline = partOutline;
      // A rim that is already wider keeps its width.
      s->outlineWidth = std::max(s->outlineWidth, partOutlineWidth);
    }
  startBurst((cause == Cause::Hit ? hitBurst : letGoBurst).get(), at);
}

void EndingCue::showWin(qf::Vec2 at) {
  if (shown_.get()) return;
  if (qf::SceneObject* banner = goalBanner.get()) banner->setActive(true);
  startBurst(winBurst.get(), at);
}

void EndingCue::startBurst(qf::SceneObject* burst, qf::Vec2 at) {
  // Returns before shown_ is set, so a cue without a burst does not count as shown.
  if (!burst) return;
  burst->setPosition({at.x, at.y, 0});
  burst->setActive(true);
  shown_ = burst;
  shownAt_ = world().time();
  tints_.clear();
  std::vector<qf::SceneObject*> todo{burst};
  while (!todo.empty()) {
    qf::SceneObject* o = todo.back();
    todo.pop_back();
    // The originals are saved because animate fades from them each time; fading the current
    // colours would compound from frame to frame.
    for (qf::Shape* s : o->getComponents<qf::Shape>()) tints_.push_back({s, s->color, s->outline});
    for (const auto& child : o->children()) todo.push_back(child.get());
  }
  // Applies the starting size and colours now, so the burst does not appear with those of the
  // scene first.
  animate(0);
}

void EndingCue::update() {
  if (!shown_.get()) return;
  // A duration of 0 or less counts as finished, so the burst goes at the next update.
  const float progress =
      seconds > 0 ? static_cast<float>((world().time() - shownAt_) / seconds) : 1.0f;
  animate(std::min(progress, 1.0f));
}

void EndingCue::animate(float progress) {
  qf::SceneObject* burst = shown_.get();
  if (!burst) return;
  if (progress >= 1) {
    // shown_ is not cleared here: while it still yields the burst, a later cue is refused.
    burst->setActive(false);
    return;
  }
  // Out fast, then slowing; fading all the way. With less motion it stays as it is and
  // fades.
  const bool still = game::reducedMotion(world());
  // Halfway through, out is 1 - 0.5 * 0.5 = 0.75, so the size is 0.55 + 0.9 * 0.75 = 1.225 and
  // alpha is 0.75; with less motion they are 1 and 0.5. The full run grows from 0.55 towards 1.45.
  const float out = 1 - (1 - progress) * (1 - progress);
  const float size = still ? 1.0f : 0.55f + 0.9f * out;
  burst->setLocalScale({size, size, 1});
  const float alpha = still ? 1 - progress : 1 - progress * progress;
  for (Tint& t : tints_) {
    qf::Shape* s = t.shape.get();
    if (!s) continue;
    s->color = t.color;
    // The fade multiplies the shape's own alpha, so a shape at 0.5 goes to 0.375 when the factor
    // is 0.75.
    s->color.a *= alpha;
    s->outline = t.outline;
    s->outline.a *= alpha;
  }
}
