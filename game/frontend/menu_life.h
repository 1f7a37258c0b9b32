#pragma once
// A little life on the menu: the character idles where the player will meet it (it
// breathes, looks about and blinks) and a few leaves drift down behind the buttons, round
// and round. Everything follows the game clock, so a run looks the same each time; where
// less motion is asked for, all of it keeps still.
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/scene_object.h"

class MenuLife : public qf::Behaviour {
 public:
  qf::ObjectRef character;
  qf::ObjectRef eyes;
  std::vector<qf::ObjectRef> leaves;
  // The leaves fall from `top` to `bottom` (world y) and come round again.
  float top = 5.6f, bottom = -5.6f;

  void start() override;
  void update() override;

 private:
  struct Rest {
    qf::ObjectRef object;
    qf::Vec3 position{}, scale{1, 1, 1};
    qf::Quat rotation{};
  };
  std::vector<Rest> rest_;  // the character, its eyes, then the leaves, as the scene has them
  void still();
};
