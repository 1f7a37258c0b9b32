#pragma once
#include "platform/desktop/desktop_services.h"
#include "platform/desktop/letterbox.h"
#include "platform/desktop/painter.h"

namespace qf {

class SceneRenderer;

// The toast as a dark pill above the bottom of the picture.
void drawToast(SceneRenderer& renderer, Painter& painter, const Letterbox& box, const Toast& toast,
               double now);

}  // namespace qf
