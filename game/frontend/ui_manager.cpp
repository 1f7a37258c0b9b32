#include "game/frontend/ui_manager.h"

#include <string>

#include "game/ads/ad_demo_script.h"
#include "game/play/spawning_objects.h"
#include "game/state/game_manager.h"
#include "game/state/level_number.h"
#include "game/state/settings_keys.h"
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
}  // namespace

void UIManager::LevelUnlock(qf::SettingsStore& settings, int level) {
  settings.setInt(keys::unlocked(level), 1);
}

void UIManager::awake() {
  // The ad controller came with the splash, so it is there before any menu.
  if (AdDemoScript* ads = AdDemoScript::instance.get()) ads->RequestBanner();
}

void UIManager::start() {
  instance = this;
  if (isActive(PlayScreen))
    if (AdDemoScript* ads = AdDemoScript::instance.get()) ads->HideBannerAd();
  unlockChecking_Start();
  qf::SettingsStore& settings = world().settings();
  qf::log(std::to_string(settings.getInt(keys::kSound, 1)));
  setSprite();
  for (size_t k = 0; k < lockSystem.size(); ++k)
    qf::log(std::to_string(settings.getInt(keys::unlocked(static_cast<int>(k)), 0)));
}

void UIManager::update() {
  if (!world().input().backPressed()) return;
  if (isActive(Lockscreen)) {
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
  if (AdDemoScript* ads = AdDemoScript::instance.get()) ads->HideBannerAd();
  setActive(PlayScreen, true);
}

void UIManager::gotoPlayscreen() {
  if (AdDemoScript* ads = AdDemoScript::instance.get()) ads->ShowBannerAd();
  setActive(PlayScreen, false);
  setActive(Lockscreen, true);
}

void UIManager::play(int i) {
  if (world().settings().getInt(keys::unlocked(levelPlus(i, -1)), 0) == 1) {
    GameManager::selectedLevel = i;
    SpawningObjects::currentLevel = i;
    world().loadScene("GamePlay");
    return;
  }
  // Locked: a watched rewarded video unlocks it; the player then presses it again.
  if (AdDemoScript* ads = AdDemoScript::instance.get()) {
    ads->UnlockLevelId = i;
    ads->ShowRewardedVideoAd();
  }
}

namespace {
void showSwitch(UIManager& m, size_t look) {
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

void UIManager::setSprite() {
  qf::SettingsStore& settings = world().settings();
  if (settings.getInt(keys::kSound, 0) == 0) {
    showSwitch(*this, 0);
    soundOnOff = false;
    music(*this, true);
    qf::log(" if...");
  } else if (settings.getInt(keys::kSound, 0) == 1) {
    showSwitch(*this, 1);
    soundOnOff = true;
    music(*this, false);
    qf::log("else if....");
  }
}

void UIManager::soundManager() {
  qf::SettingsStore& settings = world().settings();
  qf::log("Sound");
  if (soundOnOff) {
    qf::log("true");
    qf::log("0");
    showSwitch(*this, 0);
    music(*this, true);
    soundOnOff = false;
    settings.setInt(keys::kSound, 0);
    qf::log(std::to_string(settings.getInt(keys::kSound, 0)));
  } else {
    qf::log("false");
    qf::log("1");
    showSwitch(*this, 1);
    music(*this, false);
    soundOnOff = true;
    settings.setInt(keys::kSound, 1);
    qf::log("...." + std::to_string(settings.getInt(keys::kSound, 0)));
  }
}

void UIManager::unlockChecking_Start() {
  qf::SettingsStore& settings = world().settings();
  settings.setInt(keys::unlocked(0), 1);
  for (size_t k = 0; k < lockSystem.size(); ++k) {
    if (settings.getInt(keys::unlocked(static_cast<int>(k)), 0) != 1) continue;
    qf::SceneObject* marker = lockSystem[k].get();
    if (!marker) continue;
    if (qf::SceneObject* locked = marker->child(0)) locked->setActive(false);
    if (qf::SceneObject* unlocked = marker->child(1)) unlocked->setActive(true);
  }
}
