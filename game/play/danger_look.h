#pragma once
// One look for everything that hits, whatever level it comes from, so that danger reads
// at a glance and apart from the character and the falling leaves: the parts tagged
// "obstacle" in the level templates take its fill, its rim and its stripes (a pattern,
// so it reads without colour too); the small shapes that ride on them (pivots, bolts)
// take its detail colour. It is given to the templates when the play scene starts, so
// every wave placed from them has it. Drawing only: shapes and colliders stay as they are.
#include "platform/component.h"
#include "platform/scene_object.h"
#include "platform/ui.h"

class DangerLook : public qf::Behaviour {
 public:
  qf::ObjectRef templates;  // the object the level templates are built under
  qf::Color color{1, 0.65f, 0.62f, 1};
  qf::Color outline{0.16f, 0.02f, 0.03f, 1};
  float outlineWidth = 0.05f;
  qf::Color stripes{0.84f, 0.15f, 0.24f, 1};
  float stripeWidth = 0.06f;
  qf::Color detail{0.16f, 0.02f, 0.03f, 1};

  void start() override;
  // The look given to everything under `root`.
  void apply(qf::SceneObject& root) const;
};
