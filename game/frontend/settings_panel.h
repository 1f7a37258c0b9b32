#pragma once
// The menu's settings: the sound switch (the play screen's own, and the same setting),
// the music and effects volumes, haptics, the game speed and reduced motion, on a panel
// that takes every press while it shows. Each change is saved at once with the rest of
// the progress (player_settings.h has the keys).
#include "game/frontend/ui_manager.h"
#include "platform/component.h"
#include "platform/ui.h"

class SettingsPanel : public qf::Behaviour {
 public:
  qf::Handle<UIManager> menu;  // runs the sound switch
  // What each setting is now.
  qf::Handle<qf::Label> soundValue;
  qf::Handle<qf::Label> musicValue;
  qf::Handle<qf::Label> effectsValue;
  qf::Handle<qf::Label> hapticsValue;
  qf::Handle<qf::Label> speedValue;
  qf::Handle<qf::Label> motionValue;

  // The panel shows (it is the object this is on), with the settings as they are.
  void open();
  void close();
  bool isOpen() const;

  void toggleSound();
  // Up or down by `step` percent, within 0 to 100.
  void musicVolume(int step);
  void effectsVolume(int step);
  void toggleHaptics();
  // One speed slower (`direction` -1) or faster (+1).
  void gameSpeed(int direction);
  void toggleReducedMotion();

  // The labels as the settings are now.
  void show();
};
