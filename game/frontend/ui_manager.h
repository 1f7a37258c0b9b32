#pragma once
// The menu's manager: the play screen and the lock screen with one lock marker per level,
// the start of an unlocked level or the rewarded-video offer for a locked one, the sound
// switch with the menu music, and the back key.
#include <string>
#include <vector>

#include "game/frontend/level_grid.h"
#include "platform/audio.h"
#include "platform/component.h"
#include "platform/entity.h"
#include "platform/scene_object.h"
#include "platform/sprite.h"
#include "platform/ui.h"

class UIManager : public qf::Behaviour {
 public:
  qf::ObjectRef Lockscreen;
  qf::ObjectRef PlayScreen;
  // The level select's tiles.
  qf::Handle<LevelGrid> levelGrid;
  // The tiles' lock markers, entry k level k + 1's: child 0 is its locked look, child 1
  // its unlocked look.
  std::vector<qf::ObjectRef> lockSystem;
  // 0: the switch's look while sound is on, 1: while sound is off.
  std::vector<qf::Sprite> soundButtons;
  qf::Handle<qf::Image> sound;
  qf::Handle<qf::AudioSource> audioSource;
  qf::ObjectRef PopUp;
  qf::Handle<qf::Label> PopUP_text;
  // The prompt that offers a locked level's rewarded video (only its WATCH shows one),
  // and the label that asks.
  qf::ObjectRef videoPrompt;
  qf::Handle<qf::Label> videoPromptText;
  // The settings panel, when the menu has one: the back key closes it first.
  qf::ObjectRef settingsPanel;

  void awake() override;
  void start() override;
  void update() override;

  void OpenLockScreen();
  // The lock screen's own back button: what the back key does there, without its log line.
  void closeLockScreen();
  void gotoPlayscreen();
  // An unlocked level starts; a locked one is offered for a rewarded video.
  void play(int i);
  // The prompt's WATCH: the rewarded video that unlocks the level it offered.
  void watchVideo();
  // Its NOT NOW (and the back key while it shows): the prompt closes, nothing is shown.
  void closeVideoPrompt();
  void setSprite();
  void soundManager();
  void unlockChecking_Start();

  // The popup with `text` (what the ad controller tells the player).
  void showMessage(const std::string& text);

 private:
  int offered_ = 0;  // the level the video prompt offers
};
