/*
 * Walks down from the templates' root and judges each object by its own tag, not its parent's.
 * Obstacles' colliding shapes get the danger look, other objects' shapes without a collider the
 * detail colour; the rest keep theirs.
 */
#include "game/play/danger_look.h"

#include "platform/shape.h"

void DangerLook::start() {
  if (qf::SceneObject* t = templates.get()) apply(*t);
}

void DangerLook::apply(qf::SceneObject& root) const {
  const bool hits = root.tag() == "obstacle";
  for (qf::Shape* s : root.getComponents<qf::Shape>()) {
    if (hits && s->collider != "none") {
      s->color = color;
      s->outline = outline;
      s->outlineWidth = outlineWidth;
      s->stripes = stripes;
      s->stripeWidth = stripeWidth;
    } else if (!hits && s->collider == "none") {
      s->color = detail;
    }
  }
  for (const auto& child : root.children()) apply(*child);
}
