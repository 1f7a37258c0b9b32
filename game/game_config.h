#pragma once
// What the engine and the front ends are told about the game when they start.
#include <string>

#include "platform/settings_merge.h"
#include "platform/stage.h"

struct GameConfig {
  // A portrait 450 x 800 canvas showing the field x -2.8..2.8, y -5..5.
  qf::Stage stage;
  std::string title;
  // The user's data folder is named after these; they never change, or saved progress
  // would be left behind.
  std::string organisation;
  std::string application;
  // Where the browser keeps the settings.
  std::string webStorageKey;
  // How two copies of the game sharing the settings combine them.
  qf::SettingMergeRule settingsMerge;
  // An environment variable that may name the font for labels.
  std::string fontVariable;
  // The scene the game opens with.
  std::string firstScene;
};

const GameConfig& gameConfig();
