/*
 * Shifts the hint vertically when the character comes near, measuring from the rectangle saved at
 * start so that it returns afterwards.
 */
#include "game/play/hint_placement.h"

#include <algorithm>

#include "platform/world.h"

void HintPlacement::start() {
  if (const qf::Label* label = object().getComponent<qf::Label>()) home_ = label->rect;
  place();
}

void HintPlacement::place() {
  qf::Label* label = object().getComponent<qf::Label>();
  const qf::SceneObject* character = avoid.get();
  if (!label || !character) return;
  const qf::Stage& stage = world().stage();
  const qf::Vec3 p = character->position();
  const float y = stage.worldToCanvas({p.x, p.y}).y;
  const float above = y - clearance, below = y + clearance;
  qf::Rect r = home_;
  const bool clear = r.y + r.h <= above || r.y >= below;
  if (!clear) {
    // With clearance 44, top 90, a 30-high hint and the character at 160, 116 - 30 = 86 is too
    // high, so it goes to 204.
    if (above - r.h >= top)
      r.y = above - r.h;
    else
      r.y = std::min(below, stage.canvasHeight - r.h);
  }
  label->rect = r;
}
