#pragma once
#include "platform/component.h"
#include "platform/scene_object.h"

// Lets a button close the panel or popup that carries this.
class ClosePanel : public qf::Behaviour {
 public:
  void close() { object().setActive(false); }
};
