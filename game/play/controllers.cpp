/*
 * Moves the character with the finger and carries an attempt from waiting to game over, with
 * phase, score and level kept in the world's GameState. start registers the character and makes
 * the attempt wait; the first drag starts the score timer and the waves on this object. A release
 * or an obstacle contact goes through endAttempt to gameOver, which holds the field, stops those
 * routines, updates the best score and brings in the popup. nextLevel and play then load the scene
 * again.
 */
#include "game/play/controllers.h"

#include <cmath>

#include "game/play/attempt_routines.h"
#include "game/play/best_score.h"
#include "game/play/buzz.h"
#include "game/play/ending_cue.h"
#include "game/play/moment.h"
#include "game/state/game_state.h"
#include "game/state/level_number.h"
#include "game/state/sound_switch.h"
#include "platform/tween.h"
#include "platform/world.h"

void Controllers::start() {
  game::GameState& game = game::gameState(world());
  game.awaitFirstDrag();
  game.character = &object();
}

void Controllers::onPointerDrag(const qf::Pointer& pointer) {
  qf::World& w = world();
  game::GameState& game = game::gameState(w);
  if (!game.running()) return;
  const qf::Camera& cam = w.camera();
  const float left = cam.screenToWorld({-1, 0, 0}).x;
  const float bottom = cam.screenToWorld({0, 1, 0}).y;
  const qf::Vec2 p = pointer.world;
  auto clamp = [](float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); };
  // The upper limit mirrors the lower one, which suits a view centred on the origin: with left at
  // -2.8, x stays within -2.6 to 2.6, and with bottom at -5, y stays within -4.5 to 4.5.
  const float x = clamp(p.x, left + 0.2f, std::abs(left + 0.2f));
  const float y = clamp(p.y, bottom + 0.5f, std::abs(bottom + 0.5f));
  qf::SceneObject& self = object();
  const qf::Vec3 here = self.position();

  // The turn must come before the move: it points from the old place to the target, and once the
  // character has landed there no direction is left.
  self.setRotation(qf::fromToRotation({0, 1, 0}, {x - here.x, y - here.y, 0}));
  // The factor overflows to infinity for any positive frame time, so the character lands
  // on the finger in every drag frame; a frame time of 0 leaves it where it is.
  const float t = w.deltaTime() * 1e19f * 1e19f * 1e19f;
  // The product for t runs from left to right, so a zero frame time stays zero. With the constants
  // multiplied first it would be zero times infinity, which is NaN.
  const qf::Vec2 moved = qf::lerpClamped({here.x, here.y}, {x, y}, t);
  self.setPosition({moved.x, moved.y, 0});

  if (qf::SceneObject* hint = tapToHold.get()) hint->setActive(false);
  if (resumeOnDrag_) {
    // The first drag after a resumed pause: the attempt goes on exactly where it stopped.
    resumeOnDrag_ = false;
    w.resumeRoutines(nullptr, isAttemptRoutine);
    w.holdTime(kWaveTime, false);
  }
  // Tested so that later drags do not start a second timer and wave runner. The attempt begins
  // even when there is no director to supply them.
  if (game.phase == game::AttemptPhase::Ready) {
    if (SpawningObjects* director = spawn.get()) {
      w.startRoutine(self, director->Addscore());
      w.startRoutine(self, director->spawning());
    }
    game.begin();
  }
}

void Controllers::onPointerRelease(const qf::Pointer&) {
  if (!game::gameState(world()).running()) return;
  // The null part is what marks a let-go: endAttempt derives the cause from it.
  endAttempt(nullptr);
}

void Controllers::onCollisionStart(qf::SceneObject& other) {
  // Once the attempt has ended (lost, or won), nothing on the field ends it again.
  if (other.tag() != "obstacle" || game::gameState(world()).phase == game::AttemptPhase::Over)
    return;
  endAttempt(&other);
}

void Controllers::endAttempt(qf::SceneObject* hit) {
  const qf::Vec3 at = object().position();
  // Worked out once, so the recorded ending and the cue agree on the place; for a let-go it is the
  // character's own position.
  const qf::Vec2 where = hit ? EndingCue::contactPoint(object(), *hit) : qf::Vec2{at.x, at.y};
  game::gameState(world()).end(hit ? game::AttemptEnd::Cause::Hit : game::AttemptEnd::Cause::LetGo,
                               where, hit);
  gameOver();
  EndingCue::afterGameOver(world(), hit ? EndingCue::Cause::Hit : EndingCue::Cause::LetGo, where,
                           object(), hit);
  buzz(world(), hit ? Buzz::Hit : Buzz::LetGo);
}

void Controllers::gameOver() {
  qf::World& w = world();
  game::GameState& game = game::gameState(w);
  game.stop(game::AttemptPhase::Over);
  game.lost = true;
  // The field stays as it was at the end, the character on it, held still.
  if (SpawningObjects* director = spawn.get()) director->holdField();
  // The sound, the music and the popup's delay go through the scene's director, while `spawn` only
  // holds the field. Either can be null, and its steps are then skipped.
  SpawningObjects* director = playDirector(w);
  if (game::soundOn(w.settings()) && director) director->playAudio(5);
  // The score timer and the waves were started on this object, so this ends them before the final
  // score is written out.
  w.stopAllRoutines(object());
  w.tweens().cancelAll();
  qf::setText(curretScore, std::to_string(game.score));
  set_highestScoreForeachLevel(game.score);
  if (director) director->stopBandMusic();
  // After a moment the popup comes in over that still picture.
  auto showPopup = [popup = scorePopUp] {
    // The lambda keeps its own copy of the reference and looks the object up when it runs, so a
    // popup gone by then is passed over.
    if (qf::SceneObject* p = popup.get()) p->setActive(true);
  };
  // The delay runs on the director, which must be active to carry it. Otherwise the popup is shown
  // at once, so the player is not left without it.
  if (director && !director->object().pendingDestroy() && director->object().activeInHierarchy())
    w.startRoutine(director->object(), std::make_unique<Moment>(endingStill, showPopup));
  else
    showPopup();
}

void Controllers::set_highestScoreForeachLevel(int score) {
  qf::World& w = world();
  const SpawningObjects* director = playDirector(w);
  // Without a director the last level counts as 0, so updateBestScore returns at once for level 1
  // and up, and no best is stored.
  updateBestScore(w, game::gameState(w).level, director ? director->lastLevel() : 0,
                  director ? director->bestScoreLabels() : BestScoreLabels{}, score);
}

// Like play, but the level moves on before the scene is loaded again; play repeats the current
// one.
void Controllers::nextLevel() {
  game::GameState& game = game::gameState(world());
  game.level = levelPlus(game.level, 1);
  game.goOn();
  game.score = 0;
  if (SpawningObjects* director = spawn.get())
    qf::setText(director->levelText, "LEVEL " + std::to_string(game.level));
  world().loadScene("GamePlay");
}

void Controllers::play() {
  game::GameState& game = game::gameState(world());
  game.score = 0;
  game.goOn();
  world().loadScene("GamePlay");
}

void Controllers::ResetPositionandRotationOfPlayer() {
  qf::SceneObject& self = object();
  self.setPosition({0, -1.83f, 0});
  const qf::Quat q = self.rotation();
  self.setRotation(qf::fromToRotation({q.x, q.y, q.z}, {0, 0, 0}));
}
