/*
 * Puts the static members that several classes share back to fixed values in one call. Numbers go
 * to 0 and flags to false, except MusicSoundOnOff, which goes to true; the holders of single
 * instances are reset, so no instance from before is found through them.
 */
#include "game/state/game_state.h"

#include "game/ads/ad_demo_script.h"
#include "game/frontend/click_sound.h"
#include "game/frontend/ui_manager.h"
#include "game/play/controllers.h"
#include "game/play/game_controller.h"
#include "game/play/spawning_objects.h"
#include "game/state/game_manager.h"

void resetGameState() {
  GameManager::isGameRunning = false;
  GameManager::MusicSoundOnOff = true;
  GameManager::gm.reset();
  GameManager::selectedLevel = 0;
  SpawningObjects::currentLevel = 0;
  SpawningObjects::instance.reset();
  SpawningObjects::highScore = 0;
  SpawningObjects::high_score = 0;
  SpawningObjects::s = 0;
  Controllers::instance.reset();
  Controllers::c = 0;
  GameController::s = 0;
  GameController::currentLevel = 0;
  UIManager::instance.reset();
  UIManager::soundOnOff = false;
  sounds::instance.reset();
  AdDemoScript::instance.reset();
}
