/*
 * Shows or hides the popups' replay and save buttons every frame, and passes presses on to the
 * game state's replay object when there is one.
 */
#include "game/play/replay_control.h"

#include "game/state/game_state.h"
#include "platform/world.h"

void ReplayControl::start() { showButtons(); }

void ReplayControl::update() { showButtons(); }

void ReplayControl::showButtons() {
  const game::Replays* replays = game::gameState(world()).replays;
  auto show = [](const std::vector<qf::ObjectRef>& buttons, bool on) {
    for (const qf::ObjectRef& ref : buttons)
      if (qf::SceneObject* o = ref.get(); o && o->activeSelf() != on) o->setActive(on);
  };
  show(watchButtons, replays != nullptr);
  show(saveButtons, replays && replays->canSave());
}

void ReplayControl::watchEnding() {
  if (game::Replays* r = game::gameState(world()).replays) r->watchEnding();
}

void ReplayControl::watchWhole() {
  if (game::Replays* r = game::gameState(world()).replays) r->watchWhole();
}

void ReplayControl::saveRecording() {
  game::Replays* r = game::gameState(world()).replays;
  // Asked again at the press, because the buttons were last set at an update and the answer may
  // have changed since.
  if (r && r->canSave()) r->save();
}
