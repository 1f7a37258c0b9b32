#pragma once
// The mark of the control that the keys or a gamepad would press: a bright frame with a
// dark rim around its rectangle, readable on any background.
#include "platform/render/letterbox.h"
#include "platform/render/painter.h"
#include "platform/ui.h"

namespace qf {

// `rect` in canvas pixels.
void drawFocusRing(Painter& painter, const Letterbox& box, const Rect& rect);

}  // namespace qf
