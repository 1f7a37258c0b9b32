// The cost of the obstacle choreography: one frame of level 19 with its field at its
// fullest, and one whole 60 s attempt of level 19 (no collisions, first drag at 0.5 s).
// Both play the game's own scene when its level 19 has waves, else a field built in code
// (tests/wave_field.h); the label says which. Two more play the scene with more content:
// every wave placed ten times over (the cost must grow with the work), and ten times the
// inactive template content (which must cost nothing per frame). "allocs_per_frame" counts
// heap allocations through operator new in the timed frames; "allocs_startup" those of
// the whole attempt's start-up, before its timed frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/host/session.h"
#include "game/choreography/level_script.h"
#include "game/choreography/spawning_run.h"
#include "game/choreography/wave_mark.h"
#include "game/play/spawning_objects.h"
#include "game/state/game_manager.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/shape.h"
#include "platform/tween.h"
#include "tests/counting_allocator.h"
#include "tests/hold_character.h"
#include "tests/level_scripts_data.h"
#include "tests/log_capture.h"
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
using testlog::QuietLog;

host::Options attemptOptions() {
  host::Options o;
  o.level = kLevel;
  o.fps = kFps;
  o.invulnerable = true;
  return o;
}

// One attempt of level 19, frame by frame, from the first frame on.
class Attempt {
 public:
  virtual ~Attempt() = default;
  virtual void frame() = 0;
  virtual qf::World& world() = 0;
  // The copies of waves on the field (the fuller fields' own).
  virtual size_t copiesOn() { return 0; }
  int64_t frames() const { return frames_; }
  bool over() const { return frames_ >= kFirstDragFrame + kAttemptFrames; }
  void runTo(int64_t frame) {
    while (frames_ < frame) this->frame();
  }

 protected:
  int64_t frames_ = 0;
};

// More of the same content: every wave the runner places gets `copies` copies stacked
// above it, each with the animations the runner gave the original, and the play scene's
// inactive templates `inactiveCopies` copies that stay inactive. A copy is a clone of the
// same template child without the runner's mark, so the runner's bound on the clones on
// the field (which keeps a bad script from filling the memory) counts only its own. A
// copy goes with its wave (most of them stand beyond the walls that end a wave), so the
// field holds `copies` + 1 times the waves the game has at any moment.
struct Extra {
  int copies = 0;
  int inactiveCopies = 0;
  bool stillCopies = false;  // the copies stand where they were placed, unanimated
};
constexpr float kCopySpacing = 1.5f;  // world units between a wave and its copies

class SceneAttempt : public Attempt {
 public:
  explicit SceneAttempt(Extra extra = {}) : session_(attemptOptions()), extra_(extra) {
    std::string error;
    ok_ = session_.start({}, 0, error);
    if (ok_ && extra_.inactiveCopies > 0)
      if (qf::SceneObject* templates = session_.world().findByName("Templates"))
        for (int i = 0; i < extra_.inactiveCopies; ++i)
          session_.world().instantiate(*templates, templates->position()).setActive(false);
    for (const auto& root : session_.world().roots())
      lastSeen_ = std::max(lastSeen_, root->entityId());
  }
  bool ok() const { return ok_; }
  void frame() override {
    ++frames_;
    if (frames_ == kFirstDragFrame)
      testhold::holdTheCharacter(session_, static_cast<double>(kFirstDragFrame) / kFps);
    session_.world().frame(1);
    if (extra_.copies > 0) {
      removeCopiesOfGoneWaves();
      copyNewWaves();
    }
  }
  qf::World& world() override { return session_.world(); }

 private:
  // New roots come last; the waves among them are copied once.
  void copyNewWaves() {
    qf::World& w = session_.world();
    const auto& roots = w.roots();
    size_t first = roots.size();
    while (first > 0 && roots[first - 1]->entityId() > lastSeen_) --first;
    std::vector<qf::SceneObject*> placed;
    for (size_t i = first; i < roots.size(); ++i)
      if (roots[i]->getComponent<WaveMark>()) placed.push_back(roots[i].get());
    for (const auto& root : roots) lastSeen_ = std::max(lastSeen_, root->entityId());
    const SpawningObjects* director = playDirector(w);
    for (qf::SceneObject* wave : placed) {
      const WaveMark& mark = *wave->getComponent<WaveMark>();
      qf::SceneObject* templ = director ? director->levelTemplate(mark.level) : nullptr;
      qf::SceneObject* child =
          templ ? templ->child(static_cast<size_t>(mark.templateChild)) : nullptr;
      if (!child) continue;
      for (int k = 1; k <= extra_.copies; ++k) {
        const qf::Vec3 at = wave->position() + qf::Vec3{0, kCopySpacing * k, 0};
        qf::SceneObject& copy = w.instantiate(*child, at);
        if (extra_.stillCopies) {
          if (qf::Drift* drift = copy.getComponent<qf::Drift>()) w.destroyComponent(*drift);
        } else {
          animateLikeTheRunner(copy, mark);
        }
        copies_.push_back({wave, &copy});
        lastSeen_ = std::max(lastSeen_, copy.entityId());
      }
    }
  }

 public:
  size_t copiesOn() override { return copies_.size(); }

 private:
  void removeCopiesOfGoneWaves() {
    qf::World& w = session_.world();
    auto gone = [](const qf::ObjectRef& r) { return !r.get() || r.get()->pendingDestroy(); };
    copies_.erase(std::remove_if(copies_.begin(), copies_.end(),
                                 [&](const Copy& c) {
                                   if (!gone(c.wave) && !gone(c.copy)) return false;
                                   if (!gone(c.copy)) w.destroy(*c.copy.get());
                                   return true;
                                 }),
                  copies_.end());
  }

 private:
  // The animations the level script gives the clone of this template child.
  void animateLikeTheRunner(qf::SceneObject& copy, const WaveMark& mark) {
    const auto& script = testdata::levelScripts().at(static_cast<size_t>(mark.level - 1));
    for (const choreography::Step& step : script.steps)
      for (size_t index = 0; index < step.waves.size(); ++index) {
        if (step.waves[index].templateChild != mark.templateChild) continue;
        for (const choreography::Animation& a : step.animations) {
          if (a.target.source == choreography::Target::Source::StepClone &&
              a.target.cloneIndex == static_cast<int>(index))
            choreography::startAnimation(session_.world(), copy, a);
        }
      }
  }

  host::Session session_;
  Extra extra_;
  bool ok_ = false;
  uint64_t lastSeen_ = 0;
  struct Copy {
    qf::ObjectRef wave;
    qf::ObjectRef copy;
  };
  std::vector<Copy> copies_;
};

size_t wavesOn(Attempt& attempt) { return wavesOn(attempt.world()) + attempt.copiesOn(); }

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
int64_t findFullestFrame(const std::function<std::unique_ptr<Attempt>()>& make) {
  QuietLog quiet;
  std::unique_ptr<Attempt> attempt = make();
  int64_t best = 0;
  size_t most = 0;
  while (!attempt->over()) {
    attempt->frame();
    const size_t n = wavesOn(*attempt);
    if (n > most) {
      most = n;
      best = attempt->frames();
    }
  }
  return best;
}

int64_t fullestFrame() {
  static const int64_t frame = findFullestFrame(newAttempt);
  return frame;
}

// An attempt kept around its fullest moment: frames stay within two seconds of that
// moment, and the setup is made again after that, or when the attempt ends.
class FullestField {
 public:
  FullestField(std::function<std::unique_ptr<Attempt>()> make, int64_t fullest)
      : make_(std::move(make)), fullest_(fullest), attempt_(setUp()) {
    waves = wavesOn(*attempt_);
    obstacles = attempt_->world().findActiveWithTag("obstacle").size();
    tweens = attempt_->world().tweens().runningCount();
  }
  // The frame's time in seconds, the setup left out.
  double frame(benchmark::State& state) {
    if (attempt_->over() || attempt_->frames() >= fullest_ + kWindow) {
      state.PauseTiming();
      attempt_.reset();
      attempt_ = setUp();
      state.ResumeTiming();
    }
    const uint64_t before = counting::allocations();
    const auto t0 = std::chrono::steady_clock::now();
    attempt_->frame();
    const auto t1 = std::chrono::steady_clock::now();
    allocations += counting::allocations() - before;
    resting += attempt_->world().physics().restingCount();
    ++frames;
    return std::chrono::duration<double>(t1 - t0).count();
  }
  // What the fields print: their content, and what their frames did.
  void count(benchmark::State& state, const std::string& prefix = "") const {
    const double n = static_cast<double>(std::max<int64_t>(frames, 1));
    state.counters[prefix + "waves"] = static_cast<double>(waves);
    state.counters[prefix + "obstacles"] = static_cast<double>(obstacles);
    state.counters[prefix + "tweens"] = static_cast<double>(tweens);
    state.counters[prefix + "resting"] = static_cast<double>(resting) / n;
    state.counters[prefix + "allocs_per_frame"] = static_cast<double>(allocations) / n;
  }

  size_t waves = 0, obstacles = 0, tweens = 0;
  uint64_t allocations = 0, resting = 0;
  int64_t frames = 0;

 private:
  static constexpr int64_t kWindow = 2 * kFps;
  std::unique_ptr<Attempt> setUp() {
    std::unique_ptr<Attempt> a = make_();
    a->runTo(fullest_);
    return a;
  }
  std::function<std::unique_ptr<Attempt>()> make_;
  int64_t fullest_;
  std::unique_ptr<Attempt> attempt_;
};

// Frames around the fullest moment of an attempt, timed one by one.
void timeFullestFrames(benchmark::State& state,
                       const std::function<std::unique_ptr<Attempt>()>& make, int64_t fullest) {
  QuietLog quiet;
  FullestField field(make, fullest);
  for (auto _ : state) field.frame(state);
  field.count(state);
  state.counters["at_s"] = static_cast<double>(fullest) / kFps;
  // A frame's time per obstacle and running tween, the work a fuller field adds: printed
  // as seconds (n for nanoseconds).
  state.counters["s_per_unit"] = benchmark::Counter(
      static_cast<double>(field.obstacles + field.tweens) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Level19FrameWithTheFieldAtItsFullest(benchmark::State& state) {
  timeFullestFrames(state, newAttempt, fullestFrame());
  state.SetLabel(source());
}
BENCHMARK(BM_Level19FrameWithTheFieldAtItsFullest)->Unit(benchmark::kMicrosecond);

// A frame of `measured` and one of `other` in turns, so both see the same machine: the
// benchmark's time is `measured`'s; "<name>_us" is the other's frame and "vs_<name>" the
// ratio of the two.
void timeInTurns(benchmark::State& state, FullestField& measured, FullestField& other,
                 const std::string& name) {
  double seconds = 0, otherSeconds = 0;
  for (auto _ : state) {
    const double t = measured.frame(state);
    state.SetIterationTime(t);
    seconds += t;
    otherSeconds += other.frame(state);
  }
  measured.count(state);
  state.counters[name + "_us"] =
      otherSeconds / static_cast<double>(std::max<int64_t>(other.frames, 1)) * 1e6;
  state.counters["vs_" + name] = otherSeconds > 0 ? seconds / otherSeconds : 0;
}

std::unique_ptr<Attempt> fieldWith(int copies, bool still = false) {
  return std::unique_ptr<Attempt>(new SceneAttempt(Extra{copies, 0, still}));
}

// Level 19 with every wave placed ten times over: 180 obstacles where the game has 18.
void BM_Level19FrameWithTheFieldTenTimesFuller(benchmark::State& state) {
  if (!sceneHasWaves()) {
    state.SkipWithError("the scene gives level 19 no waves");
    return;
  }
  auto make = [] { return fieldWith(9); };
  static const int64_t fullest = findFullestFrame(make);
  timeFullestFrames(state, make, fullest);
  state.SetLabel("scene content, every wave ten times");
}
BENCHMARK(BM_Level19FrameWithTheFieldTenTimesFuller)->Unit(benchmark::kMicrosecond);

// The same a hundred times over, each frame timed in turns with one of the ten-times
// field, so both see the same machine: ten times the content, and most of it far from
// the character, so a frame should cost at most ten times the smaller field's
// ("vs_ten_times", budget 10). The benchmark's time is the hundred-times frame's.
void BM_Level19FrameWithTheFieldAHundredTimesFuller(benchmark::State& state) {
  if (!sceneHasWaves()) {
    state.SkipWithError("the scene gives level 19 no waves");
    return;
  }
  QuietLog quiet;
  static const int64_t fullest100 = findFullestFrame([] { return fieldWith(99); });
  static const int64_t fullest10 = findFullestFrame([] { return fieldWith(9); });
  FullestField hundred([] { return fieldWith(99); }, fullest100);
  FullestField ten([] { return fieldWith(9); }, fullest10);
  timeInTurns(state, hundred, ten, "ten_times");
  state.SetLabel("scene content, every wave a hundred times; budget: vs_ten_times <= 10");
}
BENCHMARK(BM_Level19FrameWithTheFieldAHundredTimesFuller)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The hundred-times field with its copies standing still where they were placed: what
// rests costs (nearly) nothing, so the frame should cost about what the game's own fullest
// frame does ("vs_plain", timed in turns with it).
void BM_Level19FrameWithAHundredTimesTheWavesStandingStill(benchmark::State& state) {
  if (!sceneHasWaves()) {
    state.SkipWithError("the scene gives level 19 no waves");
    return;
  }
  QuietLog quiet;
  static const int64_t fullest = findFullestFrame([] { return fieldWith(99, true); });
  FullestField still([] { return fieldWith(99, true); }, fullest);
  FullestField plain(newAttempt, fullestFrame());
  timeInTurns(state, still, plain, "plain");
  state.SetLabel("scene content, every wave a hundred times, the copies still");
}
BENCHMARK(BM_Level19FrameWithAHundredTimesTheWavesStandingStill)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Level 19's fullest frame with ten times the inactive template content in the scene:
// nothing of it is active, so the frame should cost what the plain one does.
void BM_Level19FrameWithTenTimesTheInactiveContent(benchmark::State& state) {
  if (!sceneHasWaves()) {
    state.SkipWithError("the scene gives level 19 no waves");
    return;
  }
  auto make = [] { return std::unique_ptr<Attempt>(new SceneAttempt(Extra{0, 9})); };
  timeFullestFrames(state, make, fullestFrame());
  state.SetLabel("scene content, ten times the templates");
}
BENCHMARK(BM_Level19FrameWithTenTimesTheInactiveContent)->Unit(benchmark::kMicrosecond);

// The 3,600 frames of level 19's attempt from the frame of the first drag on (it places
// the first wave), timed in wall time like the Godot peer
// (bench/peer/godot3/, bench/compare_with_peer.sh). Start-up is not timed: the session,
// the scene's load and the half second before the drag.
void BM_Level19WholeAttempt(benchmark::State& state) {
  QuietLog quiet;
  uint64_t startupAllocations = 0, frameAllocations = 0;
  double seconds = 0;
  for (auto _ : state) {
    const uint64_t start = counting::allocations();
    std::unique_ptr<Attempt> attempt = newAttempt();
    attempt->runTo(kFirstDragFrame - 1);
    const uint64_t played = counting::allocations();
    const auto t0 = std::chrono::steady_clock::now();
    attempt->runTo(kFirstDragFrame - 1 + kAttemptFrames);
    const auto t1 = std::chrono::steady_clock::now();
    frameAllocations += counting::allocations() - played;
    startupAllocations += played - start;
    benchmark::DoNotOptimize(wavesOn(attempt->world()));
    const double wall = std::chrono::duration<double>(t1 - t0).count();
    seconds += wall;
    state.SetIterationTime(wall);
  }
  const double iterations = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["frames"] = static_cast<double>(kAttemptFrames);
  state.counters["wall_time_per_frame"] =
      seconds / (iterations * static_cast<double>(kAttemptFrames));
  state.counters["allocs_startup"] = static_cast<double>(startupAllocations) / iterations;
  state.counters["allocs_per_frame"] =
      static_cast<double>(frameAllocations) / (iterations * static_cast<double>(kAttemptFrames));
  state.SetLabel(source());
}
BENCHMARK(BM_Level19WholeAttempt)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
