// What the tweening facility costs on top of the easing itself: one tween of a root
// object's x, advanced frame by frame, beside the same ping-pong easing of a bare float.
#include <benchmark/benchmark.h>

#include "platform/tween.h"
#include "platform/type_registry.h"
#include "platform/world.h"

namespace {

constexpr double kDuration = 0.8;  // seconds a leg, as level 19's swings
constexpr float kTo = 2;

void BM_TweenOfARootObjectsX(benchmark::State& state) {
  qf::TypeRegistry types;
  qf::World world(types, qf::Services{}, 60);
  qf::SceneObject& object = world.createObject("swing");
  qf::TweenSpec params;
  params.kind = qf::TweenKind::MoveX;
  params.value = {kTo, 0, 0};
  params.duration = kDuration;
  params.loop = qf::LoopMode::PingPong;
  world.tweens().start(object, params);
  qf::GameClock& clock = world.clock();
  for (auto _ : state) {
    clock.advance(1);
    world.tweens().advance();
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(object.localPosition().x);
}
BENCHMARK(BM_TweenOfARootObjectsX);

void BM_TweenOfABareFloat(benchmark::State& state) {
  qf::GameClock clock(60);
  qf::TweenTiming timing;
  timing.loop = qf::LoopMode::PingPong;
  timing.durationTicks = clock.toTicks(kDuration);
  float x = 0;
  const float from = x;
  for (auto _ : state) {
    clock.advance(1);
    x = qf::tweenLerp(from, kTo, timing.advance(clock.frameTicks()).progress);
    benchmark::DoNotOptimize(x);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TweenOfABareFloat);

}  // namespace
