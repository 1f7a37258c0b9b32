#include "game/play/spawning_objects.h"

#include <cmath>
#include <cstdlib>

#include "game/ads/ad_demo_script.h"
#include "game/choreography/spawning_run.h"
#include "game/frontend/ui_manager.h"
#include "game/play/controllers.h"
#include "game/play/score_timer.h"
#include "game/state/game_manager.h"
#include "game/state/level_band.h"
#include "game/state/settings_keys.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/tween.h"
#include "platform/world.h"

void setText(const qf::Handle<qf::Label>& label, const std::string& text) {
  if (qf::Label* l = label.get()) l->text = text;
}

qf::SceneObject* SpawningObjects::levelTemplate(int level) const {
  if (level < 1 || level > 20) return nullptr;
  return levels[static_cast<size_t>(level - 1)].get();
}

void SpawningObjects::playAudio(size_t entry) {
  if (entry < audio.size())
    if (qf::AudioSource* a = audio[entry].get()) a->play();
}

void SpawningObjects::stopAudio(size_t entry) {
  if (entry < audio.size())
    if (qf::AudioSource* a = audio[entry].get()) a->stop();
}

void SpawningObjects::start() {
  if (AdDemoScript* ad = AdDemoScript::instance.get()) ad->HideBannerAd();
  sceneManager();
  instance = this;
  world().invokeRepeating(*this, "leavesSpawning", 1.0, 6.0, [this] { leavesSpawning(); });
  currentLevel = GameManager::selectedLevel;
  s = 0;
  setText(levelText, "LEVEL " + std::to_string(GameManager::selectedLevel));
  setText(levelCompleteText, "LEVEL " + std::to_string(GameManager::selectedLevel) + " completed");
  GameManager::isGameRunning = true;
}

void SpawningObjects::sceneManager() {
  const int band = levelBand(GameManager::selectedLevel, currentLevel);
  if (band == 0) return;
  const size_t entry = static_cast<size_t>(band - 1);
  if (qf::Image* image = bg.get())
    if (entry < backGroundarray.size()) image->sprite = backGroundarray[entry];
  const int32_t sound = world().settings().getInt(keys::kSound, 0);
  if (sound == 0)
    playAudio(entry);
  else if (sound == 1)
    stopAudio(entry);
}

std::unique_ptr<qf::Routine> SpawningObjects::Addscore() { return std::make_unique<ScoreTimer>(*this); }

std::unique_ptr<qf::Routine> SpawningObjects::spawning() {
  auto run = std::make_unique<SpawningRun>();
  run->owner = this;
  return run;
}

void SpawningObjects::gameOver() { GameManager::isGameRunning = false; }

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
  if (completed_) return;
  completed_ = true;
  gameOver();
  objectDestroy();
  for (size_t i = 0; i < 4; ++i) stopAudio(i);
  qf::World& w = world();
  const int32_t sound = w.settings().getInt(keys::kSound, 0);
  if (currentLevel < 20) {
    if (sound == 0)
      playAudio(4);
    else if (sound == 1)
      stopAudio(4);
    if (qf::SceneObject* popup = levelComplete.get()) popup->setActive(true);
    UIManager::LevelUnlock(w.settings(), currentLevel);
  } else if (currentLevel == 20) {
    if (sound == 0)
      playAudio(6);
    else if (sound == 1)
      stopAudio(6);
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
  Controllers* player = Controllers::instance.get();
  if (player) player->object().setActive(false);
  setText(currentScore_In_LevelComplete, std::to_string(s));
  if (player) player->set_highestScoreForeachLevel(s);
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
  const int band = levelBand(GameManager::selectedLevel, currentLevel);
  if (band == 0) return;
  for (const Leaf& leaf : kBands[band - 1]) {
    const qf::Vec3 at = spawnleavesposition();
    qf::SceneObject* templ = leaf.entry < leaves.size() ? leaves[leaf.entry].get() : nullptr;
    if (!templ) continue;
    qf::SceneObject& clone = world().instantiate(*templ, at);
    if (qf::Body* body = clone.getComponent<qf::Body>()) body->gravityScale = leaf.gravityScale;
  }
}
