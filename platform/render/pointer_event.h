#pragma once
// One pointer (a finger or the left mouse button) as the backends report it, in canvas
// pixels of the stage (top left origin). `id` tells fingers apart: 0 for the mouse and
// for the first finger down.
#include "platform/math.h"

namespace qf {

struct PointerEvent {
  enum class Kind { Down, Move, Up };
  Kind kind;
  Vec2 canvas{};
  int id = 0;
};

}  // namespace qf
