#pragma once
// A play field built in code for watching the wave runner apart from the level content:
// a director, twenty level templates that are plain objects with as many waves, parts
// (and one grandchild per part) as the level scripts name, a character that hosts the
// first run, and the level-complete label. Nothing moves or removes the clones but the
// runner's own tweens. Used by the wave runner tests and the choreography benchmarks.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/choreography/level_choreography.h"
#include "game/choreography/level_script.h"
#include "game/choreography/level_source.h"
#include "game/choreography/spawning_run.h"
#include "game/choreography/wave_mark.h"
#include "game/game_config.h"
#include "game/game_types.h"
#include "game/play/spawning_objects.h"
#include "game/state/game_state.h"
#include "platform/type_registry.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "tests/level_scripts_data.h"

namespace wavefield {

// How many waves a level's template needs and how many parts every wave needs.
struct TemplateSize {
  int waves = 0;
  int parts = 0;
};

inline TemplateSize sizeFor(const choreography::LevelScript& script) {
  TemplateSize size;
  for (const choreography::Step& step : script.steps) {
    for (const choreography::Wave& wave : step.waves)
      size.waves = std::max(size.waves, wave.templateChild + 1);
    for (const choreography::Animation& a : step.animations)
      size.parts = std::max(size.parts, a.target.child + 1);
  }
  return size;
}

// "level<n>wave<k>": the name of template child k of level n; its clones are named
// "level<n>wave<k>(Clone)".
inline std::string waveName(int level, int child) {
  return "level" + std::to_string(level) + "wave" + std::to_string(child);
}

// The field's levels as the runner sees them.
class Levels : public qf::Cloneable<Levels>, public choreography::LevelSource {
 public:
  std::vector<qf::ObjectRef> templates;  // entry n - 1 is level n's

  qf::SceneObject* levelTemplate(int level) const override {
    if (level < 1 || level > lastLevel()) return nullptr;
    return templates[static_cast<size_t>(level - 1)].get();
  }
  int lastLevel() const override { return static_cast<int>(templates.size()); }
};

class Field {
 public:
  // Starts the director with `selectedLevel` (it sets the current level from it and
  // marks the game running), one frame in.
  explicit Field(int selectedLevel, int fps = 60) : fps_(fps) {
    registerGameTypes(types_);
    world_ = std::make_unique<qf::World>(types_, qf::Services{}, gameConfig().stage, fps);
    game::gameState(*world_).level = selectedLevel;
    qf::SceneObject& directorObject = world_->createObject("SpawningObjects");
    director_ = &directorObject.add<SpawningObjects>("SpawningObjects");
    label_ = &world_->createObject("LevelCompleteText").add<qf::Label>("Label");
    director_->levelCompleteText = label_;
    levels_ = &directorObject.add<Levels>("Levels");
    for (const choreography::LevelScript& script : testdata::levelScripts())
      levels_->templates.push_back(&buildTemplate(script));
    character_ = &world_->createObject("Character");
    world_->frame();
  }
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  qf::World& world() { return *world_; }
  game::GameState& game() { return game::gameState(*world_); }
  SpawningObjects& director() { return *director_; }
  qf::Label& label() { return *label_; }
  qf::SceneObject& character() { return *character_; }
  int fps() const { return fps_; }
  Levels& levels() { return *levels_; }
  qf::SceneObject* levelTemplate(int level) { return levels_->levelTemplate(level); }

  // A first run, as the director hands it out: later passes run on the director.
  std::unique_ptr<SpawningRun> newRun() {
    return std::make_unique<SpawningRun>(
        SpawningRun::Stage{*levels_, &director_->object(), label_});
  }
  // The first run, hosted by the character as the first drag does it.
  void startRun() { startRun(newRun()); }
  void startRun(std::unique_ptr<qf::Routine> run) {
    start_ = world_->clock().now();
    world_->startRoutine(*character_, std::move(run));
  }

  // Clock ticks since the first run started.
  int64_t sinceStart() const { return world_->clock().now() - start_; }
  int64_t ticksOf(double seconds) const { return std::llround(seconds * fps_); }
  // Frames until `seconds` after the start of the first run.
  void runUntil(double seconds) {
    const int64_t until = ticksOf(seconds);
    while (sinceStart() < until) world_->frame();
  }

  // The wave clones on the field, in the order they were placed.
  std::vector<qf::SceneObject*> clones() const {
    std::vector<qf::SceneObject*> out;
    for (const auto& root : world_->roots())
      if (!root->pendingDestroy() && root->getComponent<WaveMark>()) out.push_back(root.get());
    return out;
  }
  // The nth clone (from 0) with this name that is still on the field; null when none.
  qf::SceneObject* clone(const std::string& name, size_t nth = 0) const {
    for (qf::SceneObject* c : clones())
      if (c->name() == name && nth-- == 0) return c;
    return nullptr;
  }

 private:
  qf::SceneObject& buildTemplate(const choreography::LevelScript& script) {
    qf::SceneObject& templ = world_->createObject("level" + std::to_string(script.level));
    templ.setActive(false);
    templ.setLocalPosition({0, 20, 0});
    templ.add<LevelChoreography>("LevelChoreography").script = script;
    const TemplateSize size = sizeFor(script);
    for (int k = 0; k < size.waves; ++k) {
      qf::SceneObject& wave = world_->createObject(waveName(script.level, k), &templ);
      wave.setActive(false);
      for (int j = 0; j < size.parts; ++j) {
        qf::SceneObject& part = world_->createObject("part" + std::to_string(j), &wave);
        world_->createObject("tip", &part).setLocalPosition({0, 0.3f, 0});
      }
    }
    return templ;
  }

  int fps_;
  qf::TypeRegistry types_;
  std::unique_ptr<qf::World> world_;
  SpawningObjects* director_ = nullptr;
  Levels* levels_ = nullptr;
  qf::Label* label_ = nullptr;
  qf::SceneObject* character_ = nullptr;
  int64_t start_ = 0;
};

}  // namespace wavefield
