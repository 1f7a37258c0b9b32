#include "game/play/game_controller.h"

#include <algorithm>

#include "game/play/attempt_routines.h"
#include "game/state/game_state.h"
#include "platform/log.h"
#include "platform/world.h"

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
  qf::World& w = world();
  game::GameState& game = game::gameState(w);
  Controllers* player = controll.get();
  if (!game.running() || !player || !player->object().activeSelf()) return;
  SpawningObjects* director = playDirector(w);
  if (game.underWay() && director) {
    // The score timer and the waves stop where they are, to the tick, and wait for the
    // player: the first run, hosted by the character, moves to the director first so that
    // putting the character away does not end it. Every wave part stands still with them
    // (its tweens, its drift, its physics) until the player holds the character again.
    w.moveRoutines(player->object(), director->object(), isAttemptRoutine);
    w.suspendRoutines(nullptr, isAttemptRoutine);
    w.holdTime(kWaveTime, true);
    suspended_ = true;
  }

  game.stop(game::AttemptPhase::Paused);
  if (qf::SceneObject* panel = pausePanel.get()) panel->setActive(true);
  player->object().setActive(false);
  if (director)
    for (size_t i = 0; i < director->audio.size(); ++i) director->stopAudio(i);
}

void GameController::playOfPause() {
  if (qf::SceneObject* panel = pausePanel.get()) panel->setActive(false);
  game::GameState& game = game::gameState(world());
  game.goOn();
  Controllers* player = controll.get();
  if (player) player->object().setActive(true);

  SpawningObjects* director = playDirector(world());
  if (!director) return;
  // The band music comes back whenever the setting allows it, begun or not.
  director->playBandMusic();
  if (!suspended_ || !player) return;
  // The attempt goes on from the first drag after the player takes hold again; until
  // then the hint asks for it.
  suspended_ = false;
  if (qf::SceneObject* hint = player->tapToHold.get()) hint->setActive(true);
  player->resumeOnNextDrag();
}

void GameController::home() { world().loadScene("MainScene"); }
