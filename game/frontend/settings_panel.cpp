/*
 * Runs the settings panel. Each button method works out a new value from the current one, hands it
 * to the game's setter and calls show(), which reads all the settings again into their labels. No
 * setting is kept here, so the labels cannot fall out of step with the game.
 */
#include "game/frontend/settings_panel.h"

#include <string>

#include "game/state/game_state.h"
#include "game/state/player_settings.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace {
std::string onOff(bool on) { return on ? "ON" : "OFF"; }
}  // namespace

void SettingsPanel::open() {
  object().setActive(true);
  show();
}

void SettingsPanel::close() { object().setActive(false); }

bool SettingsPanel::isOpen() const { return object().activeInHierarchy(); }

void SettingsPanel::toggleSound() {
  // The menu does the switching, so that its picture, the music and the stored value change
  // together.
  if (UIManager* m = menu.get()) m->soundManager();
  show();
}

void SettingsPanel::musicVolume(int step) {
  // The sum is passed on without a bound: at 100, a step of 10 hands 110 to the setter.
  game::setMusicVolume(world(), game::musicVolume(world()) + step);
  show();
}

void SettingsPanel::effectsVolume(int step) {
  game::setEffectsVolume(world(), game::effectsVolume(world()) + step);
  show();
}

void SettingsPanel::toggleHaptics() {
  game::setHaptics(world(), !game::hapticsOn(world()));
  show();
}

void SettingsPanel::gameSpeed(int direction) {
  game::setGameSpeed(world(), game::steppedGameSpeed(game::gameSpeed(world()), direction));
  show();
}

void SettingsPanel::toggleReducedMotion() {
  game::setReducedMotion(world(), !game::reducedMotion(world()));
  show();
}

void SettingsPanel::show() {
  const qf::World& w = world();
  // The play screen's switch shows what the sound is; so does this.
  qf::setText(soundValue, onOff(!game::gameState(w).menuSoundOff));
  qf::setText(musicValue, std::to_string(game::musicVolume(w)));
  qf::setText(effectsValue, std::to_string(game::effectsVolume(w)));
  qf::setText(hapticsValue, onOff(game::hapticsOn(w)));
  qf::setText(speedValue, std::to_string(game::gameSpeed(w)) + "%");
  qf::setText(motionValue, onOff(game::reducedMotion(w)));
}
