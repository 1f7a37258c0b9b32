#include "game/play/held_look.h"

#include "game/state/game_state.h"
#include "platform/world.h"

void HeldLook::start() {
  if (const qf::Shape* b = body.get()) idleOutline_ = b->outline;
  update();
}

void HeldLook::onPointerDrag(const qf::Pointer&) { heldFrame_ = world().clock().frameIndex() + 1; }

void HeldLook::update() {
  // Input comes before updates: a finger that held it this frame holds it still. Once the
  // attempt is over the finger holds nothing that counts (the ending's own marks show).
  const bool held = heldFrame_ == world().clock().frameIndex() + 1 &&
                    game::gameState(world()).phase != game::AttemptPhase::Over;
  if (qf::SceneObject* h = halo.get(); h && h->activeSelf() != held) h->setActive(held);
  if (qf::Shape* b = body.get()) b->outline = held ? heldOutline : idleOutline_;
}
