#pragma once
// Keeps a hint label clear of the character: where the scene puts it while that is clear,
// else just above the character, or below it when there is no room above.
#include "platform/component.h"
#include "platform/scene_object.h"
#include "platform/ui.h"

class HintPlacement : public qf::Behaviour {
 public:
  qf::ObjectRef avoid;   // the character
  float clearance = 44;  // canvas pixels kept free above and below its centre
  float top = 90;        // the hint goes no higher (the HUD is above)

  void start() override;
  void update() override { place(); }

 private:
  void place();
  qf::Rect home_{};
};
