// The attempt's phase: how it stops, and how it goes on from where it had come.
#include <gtest/gtest.h>

#include "game/state/game_state.h"

namespace {

using game::AttemptPhase;

TEST(GameState, AStoppedAttemptGoesOnFromWhereItHadCome) {
  game::GameState s;
  EXPECT_EQ(s.phase, AttemptPhase::None);
  EXPECT_FALSE(s.running());

  s.goOn();            // the first play scene's director starts
  s.awaitFirstDrag();  // then its character
  EXPECT_EQ(s.phase, AttemptPhase::Ready);
  EXPECT_TRUE(s.running());
  EXPECT_FALSE(s.underWay());

  s.stop(AttemptPhase::Paused);  // paused before the first drag
  EXPECT_FALSE(s.running());
  s.goOn();
  EXPECT_EQ(s.phase, AttemptPhase::Ready) << "resumed, still waiting for the first drag";

  s.begin();
  EXPECT_TRUE(s.underWay());
  s.stop(AttemptPhase::Paused);
  s.stop(AttemptPhase::Over);  // ended while paused: it still knows it had begun
  EXPECT_EQ(s.phase, AttemptPhase::Over);
  s.goOn();
  EXPECT_EQ(s.phase, AttemptPhase::UnderWay);

  // A new play scene's character while the attempt is stopped: it goes on waiting.
  s.stop(AttemptPhase::Over);
  s.awaitFirstDrag();
  EXPECT_EQ(s.phase, AttemptPhase::Over);
  s.goOn();
  EXPECT_EQ(s.phase, AttemptPhase::Ready);

  // The first drag's routines can end the attempt at once (a level with no script): it
  // stays ended.
  s.stop(AttemptPhase::Over);
  s.begin();
  EXPECT_EQ(s.phase, AttemptPhase::Over);
}

}  // namespace
