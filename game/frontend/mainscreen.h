#pragma once
#include "platform/component.h"

// The splash: after 3.0 s it moves on to the menu, whatever the player does.
class Mainscreen : public qf::Behaviour {
 public:
  static constexpr double kSeconds = 3.0;

  void start() override;
};
