// What drawing a frame costs beside simulating it: level 19 held, around its fullest
// moment, each frame simulated and then drawn into the web game's command list at a
// phone's 1170 x 2532 output pixels, the two timed one after the other in the same loop.
// The benchmark's time is the draw's; "frame_us" is the simulation frame's, "draw_vs_frame"
// the ratio (budget 1.5) and "allocs_per_frame" the draw's heap allocations (budget 0).
// A second one counts what play allocates after the level's first pass.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "apps/host/session.h"
#include "game/state/game_state.h"
#include "platform/log.h"
#include "platform/web/canvas_painter.h"
#include "platform/world.h"
#include "tests/counting_allocator.h"
#include "tests/hold_character.h"

namespace {

constexpr int kFps = 60;
constexpr int64_t kFirstDrag = kFps / 2;  // 0.5 s
constexpr int64_t kFrom = 4 * kFps;       // the first of the fullest waves is near 5 s
constexpr int64_t kTo = 9 * kFps;

struct HeldLevel19 {
  HeldLevel19()
      : session(options()),
        painter([this](const qf::CanvasPainter& p) { words += p.commands().size(); }) {
    std::string error;
    ok = session.start({}, 0, error);
    box = session.fit(1170, 2532, 390, 844);
    painter.enableKeptPictures(true);  // as the page does
  }
  static host::Options options() {
    host::Options o;
    o.level = 19;
    o.fps = kFps;
    o.invulnerable = true;
    return o;
  }
  void frame() {
    if (++frames == kFirstDrag) testhold::holdTheCharacter(session);
    session.world().frame(1);
  }
  host::Session session;
  qf::Letterbox box;
  qf::CanvasPainter painter;
  int64_t frames = 0;
  uint64_t words = 0;  // of the drawing commands made
  bool ok = false;
};

void BM_Level19Draw(benchmark::State& state) {
  const qf::LogSink previous = qf::setLogSink([](const std::string&) {});
  using Clock = std::chrono::steady_clock;
  auto setUp = [] {
    auto level = std::make_unique<HeldLevel19>();
    while (level->ok && level->frames < kFrom) level->frame();
    if (level->ok) level->session.draw(level->painter, level->box);  // what a first draw keeps
    return level;
  };
  std::unique_ptr<HeldLevel19> level = setUp();
  if (!level->ok) {
    state.SkipWithError("level 19 did not start");
    qf::setLogSink(previous);
    return;
  }
  double drawSeconds = 0, frameSeconds = 0;
  uint64_t allocations = 0, words = 0;
  for (auto _ : state) {
    if (level->frames >= kTo) {
      level.reset();  // one World at a time
      level = setUp();
    }
    const Clock::time_point t0 = Clock::now();
    level->frame();
    const Clock::time_point t1 = Clock::now();
    const uint64_t before = counting::allocations();
    level->session.draw(level->painter, level->box);
    allocations += counting::allocations() - before;
    const Clock::time_point t2 = Clock::now();
    words += level->words;
    level->words = 0;
    const double draw = std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(draw);
    drawSeconds += draw;
    frameSeconds += std::chrono::duration<double>(t1 - t0).count();
  }
  const double n = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["frame_us"] = frameSeconds / n * 1e6;
  state.counters["draw_vs_frame"] = frameSeconds > 0 ? drawSeconds / frameSeconds : 0;
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / n;
  state.counters["words"] = static_cast<double>(words) / n;
  state.SetLabel("budget: draw_vs_frame <= 1.5, allocs_per_frame 0");
  qf::setLogSink(previous);
}
BENCHMARK(BM_Level19Draw)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Play after the level's first pass: level 19 held from 30 s to 60 s, every frame
// simulated and drawn; its heap allocations per frame, the simulation's and the draw's,
// in play (up to the win at 60 points, 59.5 s; budget: none at all once the waves come
// round again), and those of the win and the interstitial it shows, from the win to 60 s
// ("allocs_win", per attempt).
void BM_Level19HeldFrom30To60Seconds(benchmark::State& state) {
  const qf::LogSink previous = qf::setLogSink([](const std::string&) {});
  uint64_t simulation = 0, drawing = 0, frames = 0, win = 0, attempts = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto level = std::make_unique<HeldLevel19>();
    while (level->ok && level->frames < 30 * kFps) {
      level->frame();
      level->session.draw(level->painter, level->box);
    }
    state.ResumeTiming();
    const game::GameState& game = game::gameState(level->session.world());
    while (level->ok && level->frames < 60 * kFps) {
      const uint64_t t0 = counting::allocations();
      level->frame();
      const uint64_t t1 = counting::allocations();
      level->session.draw(level->painter, level->box);
      const uint64_t t2 = counting::allocations();
      if (game.won) {
        win += t2 - t0;
        continue;
      }
      simulation += t1 - t0;
      drawing += t2 - t1;
      ++frames;
    }
    ++attempts;
    state.PauseTiming();
    level.reset();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(std::max<uint64_t>(frames, 1));
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(attempts);
  state.counters["allocs_per_frame"] = static_cast<double>(simulation + drawing) / n;
  state.counters["sim_allocs_per_frame"] = static_cast<double>(simulation) / n;
  state.counters["draw_allocs_per_frame"] = static_cast<double>(drawing) / n;
  state.counters["allocs_win"] = static_cast<double>(win) / static_cast<double>(attempts);
  state.SetLabel("budget: allocs_per_frame 0 (in play, before the win)");
  qf::setLogSink(previous);
}
BENCHMARK(BM_Level19HeldFrom30To60Seconds)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
