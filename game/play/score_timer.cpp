/*
 * Adds a point, waits a second, then hands over to a new timer, so the count is a chain of short
 * routines. The chain breaks off when the attempt no longer runs or the host is gone.
 */
#include "game/play/score_timer.h"

#include <memory>
#include <string>

#include "game/play/buzz.h"
#include "game/state/game_state.h"
#include "game/state/level_goal.h"
#include "platform/log.h"
#include "platform/world.h"

qf::Wait ScoreTimer::step(qf::World& world) {
  game::GameState& game = game::gameState(world);
  if (state_ == 0) {
    if (!game.running()) return goalTest(world);
    state_ = 1;
    game.score += 1;
    if (ties_.host.get()) {
      qf::setText(ties_.scoreLabel, std::to_string(game.score));
      if (game.score == kLevelGoalPoints) {
        game.won = true;
        qf::Vec2 at{};
        if (const qf::SceneObject* c = game.character.get())
          at = {c->position().x, c->position().y};
        game.end(game::AttemptEnd::Cause::Won, at);
        buzz(world, Buzz::Win);
      }
    }
    return qf::Wait::forSeconds(1);
  }
  if (state_ == 1) {
    // The successor starts before the goal test so that its point is already counted: with the
    // score one short of the goal, it adds the last point and this timer then calls reachGoal.
    if (qf::SceneObject* host = ties_.host.get())
      world.startRoutine(*host, world.newRoutine<ScoreTimer>(ties_));
    return goalTest(world);
  }
  return qf::Wait::finished();
}

qf::Wait ScoreTimer::goalTest(qf::World& world) {
  state_ = 2;
  const game::GameState& game = game::gameState(world);
  if (game.score != kLevelGoalPoints) return qf::Wait::finished();
  qf::log("In 60 seconds......");
  // The attempt is won: it ends here, so the score stays at the goal's.
  if (ties_.reachGoal) ties_.reachGoal();
  return qf::Wait::finished();
}
