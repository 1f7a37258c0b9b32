#pragma once
// The character's look while a finger holds it: a halo wider than a fingertip, so that it
// shows all round the thumb, and its rim lit. Idle, or once the attempt is over, it has
// neither. Drawing only: what the character collides with and where it goes stay as they
// are.
#include <cstdint>

#include "platform/component.h"
#include "platform/scene_object.h"
#include "platform/shape.h"
#include "platform/ui.h"

class HeldLook : public qf::Behaviour {
 public:
  qf::ObjectRef halo;          // shown while held
  qf::Handle<qf::Shape> body;  // its rim takes `heldOutline` while held
  qf::Color heldOutline{1, 1, 1, 1};

  void start() override;
  void onPointerDrag(const qf::Pointer& pointer) override;
  void update() override;

 private:
  uint64_t heldFrame_ = 0;  // the last frame a finger held it, plus one
  qf::Color idleOutline_{};
};
