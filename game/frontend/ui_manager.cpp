/*
 * Runs the menu: it moves between the play screen, the level select and the popups, starts levels,
 * and keeps the lock markers, sound switch and ad banner up to date. awake() fetches the markers
 * that start() then goes through, so that order matters. Afterwards button calls and the ad
 * listeners drive it, while update() looks only at the back button. The sound flag and the chosen
 * level live in the shared game state.
 */
#include "game/frontend/ui_manager.h"

#include <string>

#include "game/state/game_state.h"
#include "game/state/progress.h"
#include "game/state/sound_switch.h"
#include "platform/log.h"
#include "platform/world.h"

namespace {
void setActive(const qf::ObjectRef& ref, bool active) {
  if (qf::SceneObject* o = ref.get()) o->setActive(active);
}
bool isActive(const qf::ObjectRef& ref) {
  qf::SceneObject* o = ref.get();
  return o && o->activeSelf();
}
game::Advertising* ads(const qf::World& world) { return game::gameState(world).ads.get(); }
// Level k + 1's entry of the lock markers.
int levelOf(size_t k) { return static_cast<int>(k) + 1; }
}  // namespace

void UIManager::awake() {
  if (const LevelGrid* grid = levelGrid.get()) lockSystem = grid->markers();
  // The ad controller came with the splash, so it is there before any menu.
  if (game::Advertising* a = ads(world())) a->requestBanner();
}

void UIManager::start() {
  // What the ad controller has to say goes to this menu while it is there.
  game::AdListeners& listeners = game::gameState(world()).adListeners;
  // The listeners are stored in the game state and can outlast this menu, so they hold a handle
  // and do nothing once the menu is gone.
  const qf::Handle<UIManager> self(this);
  listeners.tellPlayer = [self](const std::string& text) {
    if (UIManager* menu = self.get()) menu->showMessage(text);
  };
  listeners.rewarded = [self] {
    if (UIManager* menu = self.get()) menu->unlockChecking_Start();
  };
  if (isActive(PlayScreen))
    if (game::Advertising* a = ads(world())) a->hideBanner();
  unlockChecking_Start();
  qf::SettingsStore& settings = world().settings();
  qf::log(std::to_string(game::storedSound(settings, 1)));
  setSprite();
  const game::Progress progress(settings);
  for (size_t k = 0; k < lockSystem.size(); ++k)
    qf::log(std::to_string(progress.unlockFlag(levelOf(k))));
}

void UIManager::showMessage(const std::string& text) {
  setActive(PopUp, true);
  qf::setText(PopUP_text, text);
}

void UIManager::update() {
  if (!world().input().backPressed()) return;
  // One press closes one thing, in this order: settings, video prompt, level select. Only with
  // none of them showing does it quit from the play screen.
  if (isActive(settingsPanel)) {
    setActive(settingsPanel, false);
  } else if (isActive(videoPrompt)) {
    closeVideoPrompt();
  } else if (isActive(Lockscreen)) {
    qf::log("lock");
    closeLockScreen();
  } else if (isActive(PlayScreen)) {
    qf::log("app");
    world().app().quit();
  }
}

void UIManager::OpenLockScreen() { setActive(PlayScreen, true); }

void UIManager::closeLockScreen() {
  setActive(Lockscreen, false);
  if (game::Advertising* a = ads(world())) a->hideBanner();
  setActive(PlayScreen, true);
}

// Swaps PlayScreen for Lockscreen and brings up the banner; closeLockScreen undoes all three.
void UIManager::gotoPlayscreen() {
  if (game::Advertising* a = ads(world())) a->showBanner();
  setActive(PlayScreen, false);
  setActive(Lockscreen, true);
}

void UIManager::play(int i) {
  if (game::Progress(world().settings()).unlocked(i)) {
    // Set before the scene change, so the choice is already in the game state when GamePlay loads.
    game::gameState(world()).level = i;
    world().loadScene("GamePlay");
    return;
  }
  // Locked: a watched rewarded video unlocks it, if the player chooses to watch one; the
  // player then presses it again.
  offered_ = i;
  qf::setText(videoPromptText, "Watch a video to unlock level " + std::to_string(i) + "?");
  setActive(videoPrompt, true);
}

void UIManager::watchVideo() {
  // Closing the prompt first means a second press finds it gone and does not ask for another
  // video. offered_ is the level play() put in the prompt.
  if (!isActive(videoPrompt)) return;
  setActive(videoPrompt, false);
  if (game::Advertising* a = ads(world())) a->showRewardedVideo(offered_);
}

void UIManager::closeVideoPrompt() { setActive(videoPrompt, false); }

namespace {
void showSwitch(UIManager& m, size_t look) {
  // A look without a sprite leaves the picture as it is.
  if (qf::Image* image = m.sound.get())
    if (look < m.soundButtons.size()) image->sprite = m.soundButtons[look];
}
void music(UIManager& m, bool on) {
  if (qf::AudioSource* source = m.audioSource.get()) {
    if (on)
      source->play();
    else
      source->stop();
  }
}
}  // namespace

// Brings the picture, the shared flag and the music into line with the stored switch. For Neither,
// all three stay as they are.
void UIManager::setSprite() {
  bool& switchedOff = game::gameState(world()).menuSoundOff;
  switch (game::soundSwitch(world().settings())) {
    case game::SoundSwitch::On:
      showSwitch(*this, 0);
      switchedOff = false;
      music(*this, true);
      qf::log(" if...");
      break;
    case game::SoundSwitch::Off:
      showSwitch(*this, 1);
      switchedOff = true;
      music(*this, false);
      qf::log("else if....");
      break;
    case game::SoundSwitch::Neither:
      break;
  }
}

void UIManager::soundManager() {
  qf::SettingsStore& settings = world().settings();
  // The shared flag, not the stored value, decides which way a press goes. It is a reference, so
  // assigning to it changes the game state.
  bool& switchedOff = game::gameState(world()).menuSoundOff;
  qf::log("Sound");
  if (switchedOff) {
    qf::log("true");
    qf::log("0");
    showSwitch(*this, 0);
    music(*this, true);
    switchedOff = false;
    game::setSoundSwitch(settings, true);
    qf::log(std::to_string(game::storedSound(settings)));
  } else {
    qf::log("false");
    qf::log("1");
    showSwitch(*this, 1);
    music(*this, false);
    switchedOff = true;
    game::setSoundSwitch(settings, false);
    qf::log("...." + std::to_string(game::storedSound(settings)));
  }
}

void UIManager::unlockChecking_Start() {
  game::Progress progress(world().settings());
  // Done on every call and before the loop, so level 1 is open even with no progress saved.
  progress.unlock(1);
  for (size_t k = 0; k < lockSystem.size(); ++k) {
    if (!progress.unlocked(levelOf(k))) continue;
    qf::SceneObject* marker = lockSystem[k].get();
    if (!marker) continue;
    // The order of the marker's children in the tile matters: the first is the locked look, the
    // second the unlocked one. Markers are only ever opened here, never locked again.
    if (qf::SceneObject* locked = marker->child(0)) locked->setActive(false);
    if (qf::SceneObject* unlocked = marker->child(1)) unlocked->setActive(true);
  }
}
