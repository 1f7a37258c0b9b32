// What tweening a scene object costs over tweening a plain value: one tween of a root
// object's x, advanced by the tweening facility frame by frame, beside the same ping-pong
// easing of a bare float advanced the same way. The difference is what following the
// object's handle and setting its x add.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "game/game_config.h"
#include "platform//tween.h"
#include "platform/type_registry.h"
#include "platform/world.h"

namespace {

constexpr double kDuration = 0.8;  // seconds a leg, as level 19's swings
constexpr float kTo = 2;

void BM_TweenOfARootObjectsX(benchmark::State& state) {
  qf::TypeRegistry types;
  qf::World world(types, qf::Services{}, gameConfig().stage, 60);
  qf::SceneObject& object = world.createObject("swing");
  qf::TweenSpec params;
  params.kind = qf::TweenKind::MoveX;
  params.value = {kTo, 0, 0};
  params.duration = kDuration;
  params.loop = qf::LoopMode::PingPong;
  qf::Tweens& tweens = world.tweens();
  tweens.start(object, params);
  qf::GameClock& clock = world.clock();
  for (auto _ : state) {
    clock.advance(1);
    tweens.advance();
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(object.localPosition().x);
}
BENCHMARK(BM_TweenOfARootObjectsX);

// The facility's own loop with a bare float for a target: the same start-frame, pause and
// end bookkeeping, the same timing and easing, the value written back; only finding the
// object and setting its x are left out.
class FloatTweens {
 public:
  explicit FloatTweens(const qf::GameClock& clock) : clock_(clock) {}
  void start(float& value, float to, double duration, qf::LoopMode loop) {
    Tween t;
    t.value = &value;
    t.from = value;
    t.to = to;
    t.timing = qf::TweenTiming::of(loop, 1, duration, clock_.ticksPerSecond());
    t.startFrame = clock_.frameIndex();
    tweens_.push_back(t);
  }
  [[gnu::noinline]] void advance() {
    const uint64_t frame = clock_.frameIndex();
    const int64_t step = std::max<int64_t>(clock_.frameTicks(), 0);
    bool anyEnded = false;
    for (Tween& t : tweens_) {
      if (t.ended || t.paused || t.startFrame == frame) continue;
      const qf::TweenPosition at = t.timing.advance(step);
      *t.value = qf::tweenLerp(t.from, t.to, at.progress);
      if (at.done) t.ended = anyEnded = true;
    }
    if (anyEnded)
      tweens_.erase(
          std::remove_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return t.ended; }),
          tweens_.end());
  }

 private:
  struct Tween {
    float* value = nullptr;
    qf::TweenTiming timing;
    bool paused = false;
    bool ended = false;
    uint64_t startFrame = 0;
    float from = 0, to = 0;
  };
  const qf::GameClock& clock_;
  std::vector<Tween> tweens_;
};

void BM_TweenOfABareFloat(benchmark::State& state) {
  qf::GameClock clock(60);
  FloatTweens tweens(clock);
  float x = 0;
  tweens.start(x, kTo, kDuration, qf::LoopMode::PingPong);
  for (auto _ : state) {
    clock.advance(1);
    tweens.advance();
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(x);
}
BENCHMARK(BM_TweenOfABareFloat);

}  // namespace
