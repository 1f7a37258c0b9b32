#pragma once
// Where a pointer is, worked out once, in the host: from a device's report (a point of the
// canvas, the letterbox having placed its pixels there) or from a script's (a point of the
// play field, pressed as a finger would press where that point is drawn), to both the
// canvas point that buttons are hit at and the field point that objects are taken hold of
// at and dragged to.
#include "platform/input.h"
#include "platform/math.h"
#include "platform/stage.h"

namespace host {

qf::Pointer pointerOnCanvas(const qf::Stage& stage, int id, qf::Vec2 canvas);
qf::Pointer pointerOnField(const qf::Stage& stage, int id, qf::Vec2 world);

}  // namespace host
