#pragma once
// The popups' buttons that show the attempt again (REPLAY) and hand its recording over
// (SAVE). They show only where the program running the game offers that.
#include <vector>

#include "platform/component.h"
#include "platform/scene_object.h"

class ReplayControl : public qf::Behaviour {
 public:
  std::vector<qf::ObjectRef> watchButtons;  // shown when the program replays attempts
  std::vector<qf::ObjectRef> saveButtons;   // shown when it can save a recording

  void start() override;
  void update() override;

  // The game-over popup's REPLAY: the last seconds before the contact, slowly.
  void watchEnding();
  // The level-complete popups' REPLAY: the whole attempt.
  void watchWhole();
  void saveRecording();

 private:
  void showButtons();
};
