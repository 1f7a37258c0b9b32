#include "platform/tween.h"

#include <algorithm>
#include <cmath>

namespace qf {

struct Tweens::Tween {
  uint64_t id = 0;
  ObjectRef target;
  TweenSpec params;
  uint64_t startFrame = 0;  // the frame it was started in; it first advances in the next
  TweenTiming timing;
  bool paused = false;
  bool ended = false;  // cancelled or done; removed at the next safe point

  // Start and end values, taken when the tween starts.
  float from = 0, to = 0;  // MoveX: x; RotateZ: z angle; RotateAround: turn; ScaleY: y
  Vec3 fromVec{}, toVec{};  // Scale
  Vec3 startEuler{};        // RotateZ: the x and y angles it keeps
  Quat startRotation{};     // RotateAround
};

namespace {

Vec3 lerp(const Vec3& a, const Vec3& b, double p) {
  return {tweenLerp(a.x, b.x, p), tweenLerp(a.y, b.y, p), tweenLerp(a.z, b.z, p)};
}

// Whole clock ticks of a duration; huge or infinite durations are capped far beyond any
// play session instead of overflowing.
int64_t durationTicks(const GameClock& clock, double seconds) {
  constexpr int64_t kMaxTicks = int64_t{1} << 60;
  if (!(seconds > 0)) return 0;
  if (seconds * static_cast<double>(clock.ticksPerSecond()) >= static_cast<double>(kMaxTicks))
    return kMaxTicks;
  return clock.toTicks(seconds);
}

}  // namespace

Tweens::Tweens(const GameClock& clock) : clock_(clock) {}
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
  auto t = std::make_unique<Tween>();
  t->id = nextId_++;
  t->target = &target;
  t->params = params;
  t->startFrame = clock_.frameIndex();
  t->timing.loop = params.loop;
  t->timing.times = params.times;
  t->timing.durationTicks = durationTicks(clock_, params.duration);
  switch (params.kind) {
    case TweenKind::MoveX:
      t->from = target.position().x;
      t->to = params.value.x;
      break;
    case TweenKind::RotateZ:
      t->startEuler = toEuler(target.rotation());
      t->from = t->startEuler.z;
      t->to = rotateZTarget(t->from, params.value.x);
      break;
    case TweenKind::RotateAround:
      t->startRotation = target.rotation();
      t->from = 0;
      t->to = params.angle;
      break;
    case TweenKind::Scale:
      t->fromVec = target.localScale();
      t->toVec = params.value;
      break;
    case TweenKind::ScaleY:
      t->from = target.localScale().y;
      t->to = params.value.y;
      break;
  }
  const uint64_t id = t->id;
  tweens_.push_back(std::move(t));
  return id;
}

void Tweens::apply(Tween& t, SceneObject& target, double progress) {
  switch (t.params.kind) {
    case TweenKind::MoveX: {
      Vec3 p = target.position();
      p.x = tweenLerp(t.from, t.to, progress);
      target.setPosition(p);
      break;
    }
    case TweenKind::RotateZ:
      target.setRotation(
          fromEuler({t.startEuler.x, t.startEuler.y, tweenLerp(t.from, t.to, progress)}));
      break;
    case TweenKind::RotateAround:
      target.setRotation(angleAxis(tweenLerp(t.from, t.to, progress), t.params.value) *
                         t.startRotation);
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
  advancing_ = true;
  const uint64_t frame = clock_.frameIndex();
  const int64_t step = std::max<int64_t>(clock_.frameTicks(), 0);
  // Tweens started from here on wait for the next frame.
  const size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i) {
    Tween& t = *tweens_[i];
    if (t.ended || t.paused || t.startFrame == frame) continue;
    SceneObject* target = t.target.get();
    if (!target) {
      t.ended = true;
      continue;
    }
    const TweenPosition at = t.timing.advance(step);
    apply(t, *target, at.progress);
    if (at.done) t.ended = true;
  }
  advancing_ = false;
  removeEnded();
}

void Tweens::removeEnded() {
  if (advancing_) return;
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                               [](const std::unique_ptr<Tween>& t) { return t->ended; }),
                tweens_.end());
}

void Tweens::cancelAll() {
  for (auto& t : tweens_) t->ended = true;
  removeEnded();
}

void Tweens::pauseAll() {
  for (auto& t : tweens_) t->paused = true;
}

void Tweens::resumeAll() {
  for (auto& t : tweens_) t->paused = false;
}

void Tweens::cancel(const SceneObject& target) {
  for (auto& t : tweens_)
    if (t->target.id() == target.entityId()) t->ended = true;
  removeEnded();
}

void Tweens::pause(const SceneObject& target) {
  for (auto& t : tweens_)
    if (t->target.id() == target.entityId()) t->paused = true;
}

void Tweens::resume(const SceneObject& target) {
  for (auto& t : tweens_)
    if (t->target.id() == target.entityId()) t->paused = false;
}

size_t Tweens::runningCount() const {
  return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) {
    return !t->ended && !t->paused && t->target.get() != nullptr;
  }));
}

size_t Tweens::count(const SceneObject& target) const {
  return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(), [&](const auto& t) {
    return !t->ended && t->target.id() == target.entityId();
  }));
}

}  // namespace qf
