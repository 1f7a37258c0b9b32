#pragma once
// One pointer (a finger or the left mouse button) as the backends report it, in canvas
// pixels of the 450 x 800 picture (top left origin).
#include "platform/math.h"

namespace qf {

struct PointerEvent {
  enum class Kind { Down, Move, Up };
  Kind kind;
  Vec2 canvas{};
};

}  // namespace qf
