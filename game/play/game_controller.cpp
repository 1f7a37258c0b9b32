#include "game/play/game_controller.h"

#include <algorithm>

#include "game/choreography/spawning_run.h"
#include "game/play/score_timer.h"
#include "game/state/game_manager.h"
#include "game/state/level_band.h"
#include "game/state/settings_keys.h"
#include "platform/log.h"
#include "platform/world.h"

namespace {
bool isScoreTimer(const qf::Routine& r) { return dynamic_cast<const ScoreTimer*>(&r) != nullptr; }
bool isRunner(const qf::Routine& r) { return dynamic_cast<const SpawningRun*>(&r) != nullptr; }
}  // namespace

void GameController::start() { s = 0; }

void GameController::update() {
  if (!world().input().backPressed()) return;
  qf::SceneObject* panel = pausePanel.get();
  qf::SceneObject* over = gameOver.get();
  if (panel && panel->activeSelf()) {
    qf::log("pause");
    if (Controllers* c = controll.get()) c->play();
    panel->setActive(false);
  } else if (over && over->activeSelf()) {
    if (Controllers* c = controll.get()) c->play();
    over->setActive(false);
  } else {
    qf::log("else");
    home();
  }
}

void GameController::openPausePanel() {
  // An attempt that has already ended (game over, level complete) has nothing to pause.
  Controllers* player = controll.get();
  if (!GameManager::isGameRunning || !player || !player->object().activeSelf()) return;
  qf::World& w = world();
  carryOn_ = Controllers::c == 0;  // the score timer and the waves had begun
  pausedAtTicks_ = w.clock().now();
  // The score stands still while paused.
  w.stopRoutines(nullptr, isScoreTimer);

  GameManager::isGameRunning = false;
  if (qf::SceneObject* panel = pausePanel.get()) panel->setActive(true);
  player->object().setActive(false);
  if (SpawningObjects* director = SpawningObjects::instance.get())
    for (size_t i = 0; i < director->audio.size(); ++i) director->stopAudio(i);
}

void GameController::playOfPause() {
  if (qf::SceneObject* panel = pausePanel.get()) panel->setActive(false);
  GameManager::isGameRunning = true;
  if (Controllers* player = controll.get()) player->object().setActive(true);
  if (!carryOn_) return;
  carryOn_ = false;

  SpawningObjects* director = SpawningObjects::instance.get();
  if (!director) return;
  qf::World& w = world();
  // The score goes on from where it stood: what was left of the interrupted second first.
  const int64_t rate = w.clock().ticksPerSecond();
  const int64_t intoSecond = std::clamp<int64_t>(pausedAtTicks_ - director->lastTickTicks, 0, rate);
  w.stopRoutines(nullptr, isScoreTimer);
  w.startRoutine(director->object(),
                 ScoreTimer::resumed(*director, static_cast<double>(rate - intoSecond) / rate));
  // The waves keep coming: a pass still under way goes on, otherwise a new one begins.
  if (w.countRoutines(nullptr, isRunner) == 0) w.startRoutine(director->object(), director->spawning());
  const int band = levelBand(GameManager::selectedLevel, SpawningObjects::currentLevel);
  if (band > 0 && w.settings().getInt(keys::kSound, 0) == 0)
    director->playAudio(static_cast<size_t>(band - 1));
}

void GameController::home() { world().loadScene("MainScene"); }
