#include "game/choreography/spawning_run.h"

#include <cstdio>

#include "game/choreography/level_choreography.h"
#include "game/choreography/wave_mark.h"
#include "game/state/game_state.h"
#include "platform/diagnostics.h"
#include "platform/log.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace {
using choreography::LevelScript;
using choreography::Step;

// The clones a step placed, in the order of its waves (kept by the World, so a step
// allocates nothing for them).
struct PlacedClones {
  std::vector<qf::SceneObject*> clones;
};

struct Located {
  const LevelScript* script = nullptr;
  const Step* step = nullptr;  // null: the level's restart state
};

// Which step of the script a runner state is.
Located locate(const LevelScript& script, int state) {
  if (script.restartState == state) return {&script, nullptr};
  for (const Step& step : script.steps)
    if (step.state == state && state != 0) return {&script, &step};
  return {};
}

std::string format(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}
}  // namespace

qf::SceneObject* SpawningRun::levelTemplate(int level) const {
  const choreography::LevelSource* levels = stage_.levels.get();
  return levels ? levels->levelTemplate(level) : nullptr;
}

LevelChoreography* SpawningRun::choreographyOf(int level) const {
  qf::SceneObject* templ = levelTemplate(level);
  return templ ? templ->getComponent<LevelChoreography>() : nullptr;
}

const LevelScript* SpawningRun::scriptOf(int level) const {
  const LevelChoreography* c = choreographyOf(level);
  return c ? &c->script : nullptr;
}

namespace {
// The wave clones on the field now (the walls remove those that leave it).
size_t clonesAlive(const qf::World& world) {
  size_t n = 0;
  for (const auto& root : world.roots())
    if (!root->pendingDestroy() && root->activeSelf() && root->getComponent<WaveMark>()) ++n;
  return n;
}
}  // namespace

qf::Wait SpawningRun::step(qf::World& world) {
  return MoveNext(world) ? qf::Wait::forSeconds(current) : qf::Wait::finished();
}

namespace choreography {
void startAnimation(qf::World& world, qf::SceneObject& clone, const Animation& a) {
  qf::SceneObject* target =
      a.target.child < 0 ? &clone : clone.child(static_cast<size_t>(a.target.child));
  if (!target) return;
  qf::TweenSpec params;
  params.kind = a.kind;
  params.value = a.value;
  params.angle = a.angle;
  params.duration = a.duration;
  params.loop = a.loop;
  world.tweens().start(*target, params);
}
}  // namespace choreography

bool SpawningRun::MoveNext(qf::World& world) {
  if (state == 0) return enter(world);
  if (state < 1 || state > 63) return false;
  const LevelScript* script = scriptOf(level_);
  const Located at = script ? locate(*script, state) : Located{};
  if (!at.script) {
    state = -1;
    return false;
  }
  return at.step ? play(world, *at.script, *at.step) : restart(world, *at.script);
}

bool SpawningRun::enter(qf::World& world) {
  state = -1;
  game::GameState& game = game::gameState(world);
  if (qf::Label* line = stage_.levelCompleteText.get()) {
    // Written in place: every pass writes it again.
    line->text.assign("LEVEL ");
    line->text += std::to_string(game.level);
    line->text += " completed";
  }
  if (!game.running()) return false;
  const choreography::LevelSource* levels = stage_.levels.get();
  level_ = levels && game.level >= 1 && game.level <= levels->lastLevel() ? game.level : 0;
  if (level_ == 0) {
    // A level the game has no script for ends the attempt.
    game.stop(game::AttemptPhase::Over);
    return false;
  }
  // A template without its choreography has nothing to play.
  const LevelScript* script = scriptOf(level_);
  if (!script || script->steps.empty()) return false;
  return play(world, *script, script->steps.front());
}

bool SpawningRun::play(qf::World& world, const LevelScript& script, const Step& step) {
  state = -1;
  if (!stage_.host.get()) return false;
  if (step.logBeforeWaves && !step.logLine.empty()) qf::log(step.logLine);

  // Waves: a missing template or template child places nothing (and the animations
  // aimed at that clone are skipped).
  // This step's clones start at `first` (a clone's wake-up could place more meanwhile).
  std::vector<qf::SceneObject*>& placed = world.context<PlacedClones>().clones;
  const size_t first = placed.size();
  qf::SceneObject* templ = levelTemplate(script.level);
  // A script whose clones never leave the field would fill the memory: past the limit a
  // step places nothing more, as if its wave were missing.
  size_t alive = step.waves.empty() ? 0 : clonesAlive(world);
  for (const choreography::Wave& wave : step.waves) {
    qf::SceneObject* child =
        templ ? templ->child(static_cast<size_t>(wave.templateChild)) : nullptr;
    if (child && alive >= choreography::kMaxClonesAlive) {
      LevelChoreography* c = choreographyOf(script.level);
      if (c && !c->warnedFull) {
        c->warnedFull = true;
        qf::warn(c->file + ": step " + std::to_string(&step - script.steps.data()) + " waves: " +
                 std::to_string(alive) + " clones are on the field, the most it may hold; " +
                 "waves are not placed until some leave it");
      }
      child = nullptr;
    }
    if (!child) {
      placed.push_back(nullptr);
      continue;
    }
    ++alive;
    child->setActive(true);
    qf::SceneObject& clone = world.instantiate(*child, wave.position);
    WaveMark& mark =
        static_cast<WaveMark&>(clone.addComponent(world.newComponent<WaveMark>(), "WaveMark"));
    mark.level = script.level;
    mark.templateChild = wave.templateChild;
    if (world.tracing())
      world.trace("clone " + std::to_string(script.level) + "/" +
                  std::to_string(wave.templateChild) + " at " + format(wave.position.x) + " " +
                  format(wave.position.y) + " " + format(wave.position.z));
    if (wave.saveAs == 1) object1 = &clone;
    if (wave.saveAs == 2) object2 = &clone;
    placed.push_back(&clone);
  }
  if (!step.logBeforeWaves && !step.logLine.empty()) qf::log(step.logLine);

  for (const choreography::Animation& a : step.animations) {
    qf::SceneObject* base = nullptr;
    switch (a.target.source) {
      case choreography::Target::Source::StepClone:
        if (a.target.cloneIndex >= 0 &&
            static_cast<size_t>(a.target.cloneIndex) < placed.size() - first)
          base = placed[first + static_cast<size_t>(a.target.cloneIndex)];
        break;
      case choreography::Target::Source::Saved1:
        base = object1.get();
        break;
      case choreography::Target::Source::Saved2:
        base = object2.get();
        break;
    }
    // A saved clone that a wall has removed, or a child the content lacks: skipped.
    if (base && !base->pendingDestroy()) choreography::startAnimation(world, *base, a);
  }
  placed.resize(first);
  current = step.wait;
  state = step.next;
  return true;
}

bool SpawningRun::restart(qf::World& world, const LevelScript& script) {
  state = -1;
  if (qf::SceneObject* host = stage_.host.get())
    world.startRoutine(*host, world.newRoutine<SpawningRun>(stage_));
  if (script.restartClearsObject1) object1.reset();
  if (script.restartClearsObject2) object2.reset();
  return false;
}
