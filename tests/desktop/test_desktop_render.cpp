#include <gtest/gtest.h>

#include "apps/desktop/script_player.h"

TEST(DesktopScript, FixedStepFrameOfMatchesTheSimulator) {
  EXPECT_EQ(desktop::ScriptPlayer::frameOf(0.5, 60), 30);
}
