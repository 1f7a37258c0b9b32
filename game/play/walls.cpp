/*
 * Removes what enters the trigger: an obstacle along with its parent, a leaf alone; clearing the
 * tag keeps either from matching here again.
 */
#include "game/play/walls.h"

#include "platform/scene_object.h"
#include "platform/world.h"

void Walls::onTriggerEnter(qf::SceneObject& other) {
  qf::World& w = world();
  if (other.tag() == "obstacle") {
    w.destroy(other);
    if (qf::SceneObject* wave = other.parent()) w.destroy(*wave);
  }
  if (other.tag() == "leaves") w.destroy(other);
  other.setTag("Untagged");
}
