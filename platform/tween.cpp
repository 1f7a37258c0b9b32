#include "platform/tween.h"

#include <algorithm>
#include <cmath>

namespace qf {

struct Tweens::Tween {
  ObjectRef target;
  TweenTiming timing;
  TweenKind kind = TweenKind::MoveX;
  bool paused = false;
  bool ended = false;       // cancelled or done; removed at the next safe point
  uint64_t startFrame = 0;  // the frame it was started in; it first advances in the next
  uint64_t id = 0;

  // Start and end values, taken when the tween starts.
  float from = 0, to = 0;   // MoveX: x; RotateZ: z angle; RotateAround: turn; ScaleY: y
  Vec3 fromVec{}, toVec{};  // Scale
  Vec3 startEuler{};        // RotateZ: the x and y angles it keeps
  Vec3 axis{};              // RotateAround
  Quat startRotation{};     // RotateAround
};

namespace {

Vec3 lerp(const Vec3& a, const Vec3& b, double p) {
  return {tweenLerp(a.x, b.x, p), tweenLerp(a.y, b.y, p), tweenLerp(a.z, b.z, p)};
}

}  // namespace

Tweens::Tweens(const GameClock& clock, const HeldTime& held) : clock_(clock), held_(held) {}
Tweens::~Tweens() = default;

float Tweens::rotateZTarget(float start, float asked) {
  const double s = start, a = asked;
  const double keep = std::abs(a - s);
  const double below = std::abs((a - 360.0) - s);
  const double above = std::abs((a + 360.0) - s);
  if (keep < below && keep < above) return asked;
  if (below < above) return static_cast<float>(a - 360.0);
  return static_cast<float>(a + 360.0);
}

uint64_t Tweens::start(SceneObject& target, const TweenSpec& params) {
  Tween t;
  t.id = nextId_++;
  t.target = &target;
  t.kind = params.kind;
  t.startFrame = clock_.frameIndex();
  t.timing = TweenTiming::of(params.loop, params.times, params.duration, clock_.ticksPerSecond());
  switch (params.kind) {
    case TweenKind::MoveX:
      t.from = target.position().x;
      t.to = params.value.x;
      break;
    case TweenKind::RotateZ:
      t.startEuler = toEuler(target.rotation());
      t.from = t.startEuler.z;
      t.to = rotateZTarget(t.from, params.value.x);
      break;
    case TweenKind::RotateAround:
      t.startRotation = target.rotation();
      t.axis = params.value;
      t.from = 0;
      t.to = params.angle;
      break;
    case TweenKind::Scale:
      t.fromVec = target.localScale();
      t.toVec = params.value;
      break;
    case TweenKind::ScaleY:
      t.from = target.localScale().y;
      t.to = params.value.y;
      break;
  }
  tweens_.push_back(t);
  return t.id;
}

[[gnu::noinline]] void Tweens::apply(const Tween& t, SceneObject& target, double progress) {
  switch (t.kind) {
    case TweenKind::MoveX:
      target.setPositionX(tweenLerp(t.from, t.to, progress));
      break;
    case TweenKind::RotateZ:
      target.setRotation(
          fromEuler({t.startEuler.x, t.startEuler.y, tweenLerp(t.from, t.to, progress)}));
      break;
    case TweenKind::RotateAround:
      target.setRotation(angleAxis(tweenLerp(t.from, t.to, progress), t.axis) * t.startRotation);
      break;
    case TweenKind::Scale:
      target.setLocalScale(lerp(t.fromVec, t.toVec, progress));
      break;
    case TweenKind::ScaleY: {
      Vec3 s = target.localScale();
      s.y = tweenLerp(t.from, t.to, progress);
      target.setLocalScale(s);
      break;
    }
  }
}

void Tweens::advance() {
  const uint64_t frame = clock_.frameIndex();
  const int64_t step = std::max<int64_t>(clock_.frameTicks(), 0);
  // Nothing a tween does starts or removes tweens, so the range stays as it is; tweens
  // started from here on wait for the next frame.
  bool anyEnded = false;
  for (Tween *t = tweens_.data(), *end = t + tweens_.size(); t != end; ++t) {
    if (t->ended || t->paused || t->startFrame == frame) continue;
    SceneObject* target = t->target.get();
    if (!target) {
      t->ended = anyEnded = true;
      continue;
    }
    if (held_.any() && held_.held(target->timeGroup())) continue;
    const TweenPosition at = t->timing.advance(step);
    // Move-X (one coordinate) here; the kinds that turn or scale, with their heavier
    // arithmetic, out of line: that keeps this loop small.
    if (t->kind == TweenKind::MoveX)
      target->setPositionX(tweenLerp(t->from, t->to, at.progress));
    else
      apply(*t, *target, at.progress);
    if (at.done) t->ended = anyEnded = true;
  }
  if (anyEnded) anyEnded_ = true;
  removeEnded();
}

void Tweens::removeEnded() {
  if (!anyEnded_) return;
  anyEnded_ = false;
  tweens_.erase(
      std::remove_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return t.ended; }),
      tweens_.end());
}

void Tweens::cancelAll() {
  for (auto& t : tweens_) t.ended = anyEnded_ = true;
  removeEnded();
}

void Tweens::pauseAll() {
  for (auto& t : tweens_) t.paused = true;
}

void Tweens::resumeAll() {
  for (auto& t : tweens_) t.paused = false;
}

void Tweens::cancel(const SceneObject& target) {
  for (auto& t : tweens_)
    if (t.target.id() == target.entityId()) t.ended = anyEnded_ = true;
  removeEnded();
}

void Tweens::pause(const SceneObject& target) {
  for (auto& t : tweens_)
    if (t.target.id() == target.entityId()) t.paused = true;
}

void Tweens::resume(const SceneObject& target) {
  for (auto& t : tweens_)
    if (t.target.id() == target.entityId()) t.paused = false;
}

size_t Tweens::runningCount() const {
  return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(), [](const Tween& t) {
    return !t.ended && !t.paused && t.target.get() != nullptr;
  }));
}

size_t Tweens::count(const SceneObject& target) const {
  return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(), [&](const Tween& t) {
    return !t.ended && t.target.id() == target.entityId();
  }));
}

}  // namespace qf
