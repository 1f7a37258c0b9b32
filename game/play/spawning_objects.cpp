#include "game/play/spawning_objects.h"

#include <cmath>
#include <cstdlib>

#include "game/choreography/level_choreography.h"
#include "game/choreography/spawning_run.h"
#include "game/play/score_timer.h"
#include "game/state/game_state.h"
#include "game/state/level_band.h"
#include "game/state/level_number.h"
#include "game/state/progress.h"
#include "game/state/sound_switch.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/tween.h"
#include "platform/type_registry.h"
#include "platform/world.h"

SpawningObjects* playDirector(const qf::World& world) {
  const qf::SceneObject* o = game::gameState(world).director.get();
  return o ? o->getComponent<SpawningObjects>() : nullptr;
}

qf::SceneObject* SpawningObjects::levelTemplate(int level) const {
  if (level < 1 || level > lastLevel()) return nullptr;
  return levels[static_cast<size_t>(level - 1)].get();
}

int SpawningObjects::lastLevel() const { return static_cast<int>(levels.size()); }

void SpawningObjects::playAudio(size_t entry) {
  if (entry < audio.size())
    if (qf::AudioSource* a = audio[entry].get()) a->play();
}

void SpawningObjects::stopAudio(size_t entry) {
  if (entry < audio.size())
    if (qf::AudioSource* a = audio[entry].get()) a->stop();
}

void SpawningObjects::stopBandMusic() {
  for (size_t i = 0; i < 4; ++i) stopAudio(i);
}

void SpawningObjects::soundAsSwitched(size_t entry) {
  switch (game::soundSwitch(world().settings())) {
    case game::SoundSwitch::On:
      playAudio(entry);
      break;
    case game::SoundSwitch::Off:
      stopAudio(entry);
      break;
    case game::SoundSwitch::Neither:
      break;
  }
}

BestScoreLabels SpawningObjects::bestScoreLabels() const {
  return {highestScore, highestscoreoflevelcompletepopup, highestScore_of_All_Level_Complete,
          highestscoreofallLevelCompletepopup};
}

void SpawningObjects::loaded() {
  for (size_t i = 0; i < levels.size(); ++i) {
    const qf::SceneObject* templ = levels[i].get();
    if (!templ) continue;
    const LevelChoreography* c = templ->getComponent<LevelChoreography>();
    const std::string which = "level" + std::to_string(i + 1) + " ('" + templ->path() + "')";
    if (!c) throw qf::SceneError(which + " has no LevelChoreography to play");
    if (c->script.level != static_cast<int>(i + 1))
      throw qf::SceneError(which + " plays " + c->file + ", the script of level " +
                           std::to_string(c->script.level));
  }
}

void SpawningObjects::start() {
  game::GameState& game = game::gameState(world());
  if (game::Advertising* ads = game.ads.get()) ads->hideBanner();
  sceneManager();
  game.director = &object();
  game.adListeners.interstitialClosed = [director = qf::Handle<SpawningObjects>(this)] {
    if (SpawningObjects* d = director.get()) d->whenLevelComplete();
  };
  world().invokeRepeating(*this, "leavesSpawning", 1.0, 6.0, [this] { leavesSpawning(); });
  game.score = 0;
  game.won = false;
  game.completed = false;
  qf::setText(levelText, "LEVEL " + std::to_string(game.level));
  qf::setText(levelCompleteText, "LEVEL " + std::to_string(game.level) + " completed");
  game.goOn();
}

void SpawningObjects::sceneManager() {
  const int band = levelBand(game::gameState(world()).level);
  if (band == 0) return;
  const size_t entry = static_cast<size_t>(band - 1);
  if (qf::Image* image = bg.get())
    if (entry < backGroundarray.size()) image->sprite = backGroundarray[entry];
  soundAsSwitched(entry);
}

std::unique_ptr<qf::Routine> SpawningObjects::Addscore() {
  return std::make_unique<ScoreTimer>(ScoreTimer::Ties{
      &object(), score, [director = qf::Handle<SpawningObjects>(this)] {
        if (SpawningObjects* d = director.get()) d->whenLevelComplete();
      }});
}

std::unique_ptr<qf::Routine> SpawningObjects::spawning() {
  return std::make_unique<SpawningRun>(SpawningRun::Stage{*this, &object(), levelCompleteText});
}

void SpawningObjects::gameOver() { game::gameState(world()).stop(game::AttemptPhase::Over); }

void SpawningObjects::objectDestroy() {
  gameOver();
  qf::World& w = world();
  w.stopAllRoutines(object());
  w.tweens().cancelAll();
  w.tweens().pauseAll();
  w.cancelInvoke(*this, "leavesSpawning");
  instantiatedObjects.clear();
  for (qf::SceneObject* o : w.findActiveWithTag("obstacle")) instantiatedObjects.push_back(o);
  for (const qf::ObjectRef& ref : instantiatedObjects) {
    qf::SceneObject* o = ref.get();
    if (!o) continue;
    qf::log(o->name());
    w.destroy(*o);
    w.tweens().cancel(*o);
    w.tweens().cancelAll();
    w.tweens().pauseAll();
    w.tweens().pause(*o);
  }
}

void SpawningObjects::whenLevelComplete() {
  qf::World& w = world();
  game::GameState& game = game::gameState(w);
  if (game.completed) return;
  game.completed = true;
  gameOver();
  objectDestroy();
  stopBandMusic();
  const int32_t level = game.level;
  if (level < lastLevel()) {
    soundAsSwitched(4);
    if (qf::SceneObject* popup = levelComplete.get()) popup->setActive(true);
    game::Progress(w.settings()).unlock(levelPlus(level, 1));
  } else if (level == lastLevel()) {
    soundAsSwitched(6);
    if (qf::SceneObject* popup = allLevelComplete.get()) popup->setActive(true);
    auto pulse = [&](const qf::ObjectRef& star, float to) {
      if (qf::SceneObject* o = star.get()) {
        qf::TweenSpec params;
        params.kind = qf::TweenKind::Scale;
        params.value = {to, to, 0};
        params.duration = 1;
        params.loop = qf::LoopMode::Times;
        params.times = 5;
        w.tweens().start(*o, params);
      }
    };
    pulse(star2, 1.3f);
    pulse(star1, 1.15f);
    pulse(star3, 1.15f);
  }
  qf::SceneObject* character = game.character.get();
  if (character) character->setActive(false);
  qf::setText(currentScore_In_LevelComplete, std::to_string(game.score));
  if (character) updateBestScore(w, level, lastLevel(), bestScoreLabels(), game.score);
}

qf::Vec3 SpawningObjects::spawnleavesposition() {
  qf::World& w = world();
  const float left = w.camera().screenToWorld({-1, 0, 0}).x;
  const int d = static_cast<int>(qf::roundHalfEven(left + 0.7f));
  const int x = w.random().range(d, std::abs(d) + 1);
  const qf::SceneObject* spawn = spawnPosition.get();
  const float y = spawn ? spawn->position().y : 0.0f;
  return {static_cast<float>(x), y, 65};
}

void SpawningObjects::leavesSpawning() {
  struct Leaf {
    size_t entry;
    float gravityScale;
  };
  static const std::vector<Leaf> kBands[4] = {
      {{0, 0.01f}, {1, 0.02f}},
      {{2, 0.02f}, {3, 0.01f}, {4, 0.03f}, {5, 0.02f}, {6, 0.01f}},
      {{7, 0.01f}},
      {{2, 0.01f}, {3, 0.03f}, {4, 0.02f}, {5, 0.01f}, {6, 0.02f}},
  };
  const int band = levelBand(game::gameState(world()).level);
  if (band == 0) return;
  for (const Leaf& leaf : kBands[band - 1]) {
    const qf::Vec3 at = spawnleavesposition();
    qf::SceneObject* templ = leaf.entry < leaves.size() ? leaves[leaf.entry].get() : nullptr;
    if (!templ) continue;
    qf::SceneObject& clone = world().instantiate(*templ, at);
    if (qf::Body* body = clone.getComponent<qf::Body>()) body->gravityScale = leaf.gravityScale;
  }
}
