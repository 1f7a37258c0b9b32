#pragma once
#include "platform/component.h"

// A boundary wall: a trigger beyond the field's edge that removes obstacles (with the
// wave clone they belong to) and leaves that reach it.
class Walls : public qf::Behaviour {
 public:
  void onTriggerEnter(qf::SceneObject& other) override;
};
