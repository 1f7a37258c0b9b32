// The simulator's --bot player: it completes levels with the seeds the designer checked,
// and the same seed plays the same attempt.
#include <gtest/gtest.h>

#include <string>

#include "tests/sim_run.h"

namespace {

host::Options botAt(int level, uint64_t seed, double until) {
  host::Options o = simtest::level(level);
  o.bot = true;
  o.seed = seed;
  o.until = until;
  return o;
}

TEST(Bot, CompletesTheFirstAndTheLastLevelWithTheirCheckedSeeds) {
  struct Case {
    int level;
    uint64_t seed;
  };
  for (const Case c : {Case{1, 1}, Case{20, 1}}) {
    // The run lasts until 61 s, past the 60 the bot has to survive, so that its verdict can be the
    // last line of output.
    const simtest::Run r = simtest::run(botAt(c.level, c.seed, 61), "");
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(r.lines.back(), "bot level " + std::to_string(c.level) + " seed " +
                                  std::to_string(c.seed) + " survived 60");
    EXPECT_EQ(r.count("In 60 seconds......"), 1u) << "level " << c.level;
  }
}

TEST(Bot, TheSeedChoosesTheMovesAndTheSameSeedPlaysTheSameAttempt) {
  const std::string looks = "2 state\n4 state\n6 state\n";
  const auto a = simtest::run(botAt(9, 3, 6.5), looks);
  const auto b = simtest::run(botAt(9, 3, 6.5), looks);
  const auto c = simtest::run(botAt(9, 4, 6.5), looks);
  // Equal seeds must give the same output down to the last character, so anything random outside
  // the seed would show up here.
  EXPECT_EQ(a.text(), b.text());
  ASSERT_EQ(a.states().size(), 3u);
  ASSERT_EQ(c.states().size(), 3u);
  // Seed 4 is compared at the last look, 6 s in, when its moves have had the longest time to lead
  // the character elsewhere.
  EXPECT_NE(a.states()[2]["character"]["position"], c.states()[2]["character"]["position"]);
  EXPECT_EQ(a.states()[2]["running"], true) << "the bot holds the character from the first frame";
  EXPECT_GE(a.states()[2]["score"], 6);
}

}  // namespace
