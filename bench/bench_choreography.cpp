// The cost of the obstacle choreography: one frame of level 19 with its field at its
// fullest, and one whole 60 s attempt of level 19 (no collisions, first drag at 0.5 s).
// Both play the game's own scene when its level 19 has waves, else a field built in code
// (tests/wave_field.h); the label says which.
#include <benchmark/benchmark.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "apps/host/session.h"
#include "apps/sim/simulator.h"
#include "game/choreography/wave_mark.h"
#include "game/play/spawning_objects.h"
#include "game/state/game_manager.h"
#include "platform/log.h"
#include "tests/wave_field.h"

namespace {

constexpr int kLevel = 19;
constexpr int kFps = 60;
constexpr int64_t kFirstDragFrame = kFps / 2;  // 0.5 s
constexpr int64_t kAttemptFrames = 60 * kFps;  // from the first drag to the level's end

size_t wavesOn(const qf::World& world) {
  size_t n = 0;
  for (const auto& root : world.roots())
    if (!root->pendingDestroy() && root->getComponent<WaveMark>()) ++n;
  return n;
}

// The game's log is not wanted in benchmark output.
struct QuietLog {
  QuietLog() : previous(qf::setLogSink([](const std::string&) {})) {}
  ~QuietLog() { qf::setLogSink(previous); }
  qf::LogSink previous;
};

host::Options attemptOptions() {
  host::Options o;
  o.level = kLevel;
  o.fps = kFps;
  o.invulnerable = true;
  return o;
}

host::ScriptEvent pointer(host::ScriptEvent::Kind kind) {
  host::ScriptEvent e;
  e.time = static_cast<double>(kFirstDragFrame) / kFps;
  e.kind = kind;
  e.x = 0;
  e.y = -1.83f;
  return e;
}

// One attempt of level 19, frame by frame, from the first frame on.
class Attempt {
 public:
  virtual ~Attempt() = default;
  virtual void frame() = 0;
  virtual qf::World& world() = 0;
  int64_t frames() const { return frames_; }
  bool over() const { return frames_ >= kFirstDragFrame + kAttemptFrames; }
  void runTo(int64_t frame) {
    while (frames_ < frame) this->frame();
  }

 protected:
  int64_t frames_ = 0;
};

class SceneAttempt : public Attempt {
 public:
  SceneAttempt() : session_(attemptOptions()) {
    std::string error;
    ok_ = session_.start({}, 0, error);
  }
  bool ok() const { return ok_; }
  void frame() override {
    ++frames_;
    if (frames_ == kFirstDragFrame) {
      session_.post(pointer(host::ScriptEvent::Kind::Press));
      session_.post(pointer(host::ScriptEvent::Kind::Drag));
    }
    session_.world().frame(1);
  }
  qf::World& world() override { return session_.world(); }

 private:
  host::Session session_;
  bool ok_ = false;
};

class BuiltAttempt : public Attempt {
 public:
  BuiltAttempt() : field_(kLevel, kFps) {}
  void frame() override {
    ++frames_;
    field_.world().frame(1);
    if (frames_ == kFirstDragFrame) field_.startRun();  // at 0.5 s, as the drag would
  }
  qf::World& world() override { return field_.world(); }

 private:
  wavefield::Field field_;
};

// Whether the game's scene gives level 19 waves to place.
bool sceneHasWaves() {
  static const bool has = [] {
    QuietLog quiet;
    SceneAttempt attempt;
    if (!attempt.ok()) return false;
    for (SpawningObjects* d : attempt.world().findComponents<SpawningObjects>())
      if (qf::SceneObject* t = d->levelTemplate(kLevel); t && t->childCount() > 0) return true;
    return false;
  }();
  return has;
}

std::unique_ptr<Attempt> newAttempt() {
  if (sceneHasWaves()) return std::make_unique<SceneAttempt>();
  return std::make_unique<BuiltAttempt>();
}

const char* source() { return sceneHasWaves() ? "scene content" : "built field"; }

// The first frame of an attempt with the most wave clones on the field.
int64_t fullestFrame() {
  static const int64_t frame = [] {
    QuietLog quiet;
    std::unique_ptr<Attempt> attempt = newAttempt();
    int64_t best = 0;
    size_t most = 0;
    while (!attempt->over()) {
      attempt->frame();
      const size_t n = wavesOn(attempt->world());
      if (n > most) {
        most = n;
        best = attempt->frames();
      }
    }
    return best;
  }();
  return frame;
}

void BM_Level19FrameWithTheFieldAtItsFullest(benchmark::State& state) {
  QuietLog quiet;
  // Timed frames stay within two seconds of the fullest moment: the setup is made again
  // after that, or when the attempt ends.
  constexpr int64_t kWindow = 2 * kFps;
  // One World at a time: the fullest frame is found (with an attempt of its own) first.
  auto setUp = [] {
    const int64_t fullest = fullestFrame();
    std::unique_ptr<Attempt> a = newAttempt();
    a->runTo(fullest);
    return a;
  };
  std::unique_ptr<Attempt> attempt = setUp();
  const size_t waves = wavesOn(attempt->world());
  const size_t tweens = attempt->world().tweens().runningCount();
  for (auto _ : state) {
    if (attempt->over() || attempt->frames() >= fullestFrame() + kWindow) {
      state.PauseTiming();
      attempt.reset();
      attempt = setUp();
      state.ResumeTiming();
    }
    attempt->frame();
  }
  state.SetLabel(source());
  state.counters["waves"] = static_cast<double>(waves);
  state.counters["tweens"] = static_cast<double>(tweens);
  state.counters["at_s"] = static_cast<double>(fullestFrame()) / kFps;
}
BENCHMARK(BM_Level19FrameWithTheFieldAtItsFullest)->Unit(benchmark::kMicrosecond);

class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};

void BM_Level19WholeAttempt(benchmark::State& state) {
  QuietLog quiet;
  const bool scene = sceneHasWaves();
  NullBuffer nothing;
  std::ostream out(&nothing);
  const std::vector<host::ScriptEvent> events = {pointer(host::ScriptEvent::Kind::Press),
                                                pointer(host::ScriptEvent::Kind::Drag)};
  host::Options options = attemptOptions();
  options.until = static_cast<double>(kFirstDragFrame + kAttemptFrames) / kFps;
  for (auto _ : state) {
    if (scene) {
      sim::runSimulation(options, events, out, out);
    } else {
      BuiltAttempt attempt;
      attempt.runTo(kFirstDragFrame + kAttemptFrames);
      benchmark::DoNotOptimize(wavesOn(attempt.world()));
    }
  }
  state.SetLabel(source());
}
BENCHMARK(BM_Level19WholeAttempt)->Unit(benchmark::kMillisecond);

}  // namespace
