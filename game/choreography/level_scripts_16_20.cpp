// Obstacle choreography of levels 16 to 20. Where one sheet row names several children,
// it is written out as one line per child, in the row's order, under a comment.
#include <utility>

#include "game/choreography/level_script_rows.h"

namespace choreography {

namespace {

using namespace rows;

// Level 16: runner states 0, 49, 50; restart 51.
LevelScript level16() {
  // The three waves differ in size: the tweens address five parts in the first, four in the second
  // and six in the third. An index beyond the parts a clone really has starts nothing and raises
  // no error, so check the template when changing one. The entry wave alternates 360 and -360 so
  // that neighbours turn against each other, while the later two waves turn everything the same
  // way. A pass takes 5 + 8 + 8 = 21 seconds.
  std::vector<Step> steps = {
      step(0, {wave(0, {0, 5.8, 0})},
           {
               scale(child(0), {0.3, 0.3, 1}, 1, PingPong),
               scale(child(1), {0.3, 0.3, 1}, 1, PingPong),
               scale(child(2), {0.2, 0.2, 1}, 1, PingPong),
               scale(child(3), {0.2, 0.2, 1}, 1, PingPong),
               rotateAround(child(0), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(1), {0, 0, 1}, -360, 1, Restart),
               rotateAround(child(2), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(3), {0, 0, 1}, -360, 1, Restart),
               scale(child(4), {1, 1, 1}, 1, PingPong),
           },
           wait(5), then(49)),
      step(49, {wave(1, {0, 5.8, 0})},
           {
               rotateAround(child(0), {0, 0, 1}, -360, 1.2, Restart),
               rotateAround(child(1), {0, 0, 1}, -360, 1.2, Restart),
               scale(child(2), {0.2, 0.2, 1}, 1, PingPong),
               scale(child(3), {0.2, 0.2, 1}, 1, PingPong),
           },
           wait(8), then(50)),
      step(50, {wave(2, {0, 5.8, 0})},
           {
               // children 0, 1, 2, 3, 4, 5
               rotateAround(child(0), {0, 0, 1}, -360, 1.2, Restart),
               rotateAround(child(1), {0, 0, 1}, -360, 1.2, Restart),
               rotateAround(child(2), {0, 0, 1}, -360, 1.2, Restart),
               rotateAround(child(3), {0, 0, 1}, -360, 1.2, Restart),
               rotateAround(child(4), {0, 0, 1}, -360, 1.2, Restart),
               rotateAround(child(5), {0, 0, 1}, -360, 1.2, Restart),
               // children 2, 3, 4, 5
               scale(child(2), {0.5, 0.5, 1}, 1, PingPong),
               scale(child(3), {0.5, 0.5, 1}, 1, PingPong),
               scale(child(4), {0.5, 0.5, 1}, 1, PingPong),
               scale(child(5), {0.5, 0.5, 1}, 1, PingPong),
           },
           wait(8), then(51)),
  };
  // State numbers are searched only within the script of the level being played, so they need to
  // be unique here and not across levels. They must lie between 1 and 63, because the runner ends
  // at once on a state outside that range, and 0 is kept for entering.
  return script(16, std::move(steps), 51);
}

// Level 17: runner states 0, 52, 53; restart 54.
LevelScript level17() {
  // In the entry wave part 0 turns and scales in place, while the other four also move: 2 and 4 by
  // -2, 3 and 1 by 2. Each of those four carries a spin, a scale and a move together. In states 52
  // and 53 part 0 takes 2 seconds for a turn that parts 1 and 2 finish in 1, so it spins at half
  // their speed, 180 against 360 degrees a second. Part 4 of state 53 is scaled unevenly, 0.5 by
  // 0.3, and does not spin.
  std::vector<Step> steps = {
      // The scales and moves of children 1 to 4 begin in the order 2, 3, 4, 1.
      step(0, {wave(0, {0, 5.8, 0})},
           {
               // children 0, 1, 2, 3, 4
               rotateAround(child(0), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(1), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(2), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(3), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(4), {0, 0, 1}, 360, 1, Restart),
               scale(child(0), {0.1, 0.1, 1}, 1, PingPong),
               scale(child(2), {0.6, 0.6, 1}, 1, PingPong),
               scale(child(3), {0.6, 0.6, 1}, 1, PingPong),
               scale(child(4), {0.6, 0.6, 1}, 1, PingPong),
               scale(child(1), {0.6, 0.6, 1}, 1, PingPong),
               moveX(child(2), -2, 0.6, PingPong),
               moveX(child(3), 2, 0.6, PingPong),
               moveX(child(4), -2, 0.6, PingPong),
               moveX(child(1), 2, 0.6, PingPong),
           },
           wait(5), then(52)),
      step(52, {wave(1, {0, 5.8, 0})},
           {
               rotateAround(child(2), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(1), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(0), {0, 0, 1}, 360, 2, Restart),
               scale(child(0), {0.3, 0.3, 1}, 1, PingPong),
           },
           wait(6), then(53)),
      step(53, {wave(2, {0, 5.8, 0})},
           {
               rotateAround(child(2), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(1), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(0), {0, 0, 1}, 360, 2, Restart),
               rotateAround(child(3), {0, 0, 1}, 360, 2, Restart),
               scale(child(0), {0.1, 0.1, 1}, 1, PingPong),
               scale(child(1), {0.1, 0.1, 1}, 1, PingPong),
               scale(child(2), {0.5, 0.5, 1}, 1, PingPong),
               scale(child(3), {0.5, 0.5, 1}, 1, PingPong),
               scale(child(4), {0.5, 0.3, 1}, 1, PingPong),
           },
           wait(6), then(54)),
  };
  // 54 closes the chain 0, 52, 53, 54. A step added at the end must take over then(54), and the
  // step before it must point to the new number, or the new step is never reached.
  return script(17, std::move(steps), 54);
}

// Level 18: runner states 0, 55, 56; restart 57.
LevelScript level18() {
  // Each step gives some parts two tweens and others one. Parts 2 and 3 of the entry wave scale
  // without moving, parts 0 and 1 of state 55 spin without scaling, and part 2 of state 56 scales
  // without spinning. If a wave's template child is missing, its tweens are skipped but its wait
  // still runs, so the pass keeps its 6 + 5 + 6 = 17 seconds.
  std::vector<Step> steps = {
      step(0, {wave(0, {0, 5.8, 0})},
           {
               scale(child(0), {0.3, 0.3, 1}, 1, PingPong),
               scale(child(1), {0.3, 0.3, 1}, 1, PingPong),
               scale(child(2), {0.5, 0.5, 1}, 1, PingPong),
               scale(child(3), {0.5, 0.5, 1}, 1, PingPong),
               moveX(child(0), -2, 0.8, PingPong),
               moveX(child(1), 2, 0.8, PingPong),
           },
           wait(6), then(55)),
      step(55, {wave(1, {0, 5.8, 0})},
           {
               rotateAround(child(0), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(1), {0, 0, 1}, -360, 1, Restart),
               rotateAround(child(2), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(3), {0, 0, 1}, -360, 1, Restart),
               scale(child(2), {0.3, 0.3, 1}, 1, PingPong),
               scale(child(3), {0.3, 0.3, 1}, 1, PingPong),
           },
           wait(5), then(56)),
      step(56, {wave(2, {0, 5.8, 0})},
           {
               rotateAround(child(0), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(1), {0, 0, 1}, -360, 1, Restart),
               scale(child(0), {0.2, 0.2, 1}, 1, PingPong),
               scale(child(1), {0.2, 0.2, 1}, 1, PingPong),
               scale(child(2), {0.8, 0.8, 1}, 1, PingPong),
           },
           wait(6), then(57)),
  };
  // Every pass places three more clones and the runner removes none itself. They have to leave the
  // field and be removed by the walls, because at the limit of living clones further waves are not
  // placed.
  return script(18, std::move(steps), 57);
}

// Level 19: runner states 0, 58, 59; restart 60. State 58 starts twenty tweens, the most
// of any step.
LevelScript level19() {
  // The ten parts of state 58 get one scale and one spin each, which makes the twenty tweens. All
  // of them start within the same step, so no part lags behind another. In the entry wave the
  // moves pair off with opposite signs: 2 and -2, 0.3 and -0.3, then 2 and -2 again. Part 4 of
  // state 59 has no partner and only spins.
  std::vector<Step> steps = {
      step(0, {wave(0, {0, 5.8, 0})},
           {
               scale(child(0), {0.1, 0.1, 1}, 1, PingPong),
               scale(child(1), {0.1, 0.1, 1}, 1, PingPong),
               scale(child(2), {0.5, 0.5, 1}, 1, PingPong),
               scale(child(3), {0.5, 0.5, 1}, 1, PingPong),
               scale(child(4), {0.1, 0.1, 1}, 1, PingPong),
               scale(child(5), {0.1, 0.1, 1}, 1, PingPong),
               moveX(child(0), 2, 0.8, PingPong),
               moveX(child(1), -2, 0.8, PingPong),
               moveX(child(2), 0.3, 0.8, PingPong),
               moveX(child(3), -0.3, 0.8, PingPong),
               moveX(child(4), 2, 0.8, PingPong),
               moveX(child(5), -2, 0.8, PingPong),
           },
           wait(5), then(58)),
      step(58, {wave(1, {0, 5.8, 0})},
           {
               // children 0, 1, 2, 3, 4, 5
               scale(child(0), {0.1, 0.1, 1}, 1, PingPong),
               scale(child(1), {0.1, 0.1, 1}, 1, PingPong),
               scale(child(2), {0.1, 0.1, 1}, 1, PingPong),
               scale(child(3), {0.1, 0.1, 1}, 1, PingPong),
               scale(child(4), {0.1, 0.1, 1}, 1, PingPong),
               scale(child(5), {0.1, 0.1, 1}, 1, PingPong),
               // children 6, 7, 8, 9
               scale(child(6), {0.5, 0.5, 1}, 1, PingPong),
               scale(child(7), {0.5, 0.5, 1}, 1, PingPong),
               scale(child(8), {0.5, 0.5, 1}, 1, PingPong),
               scale(child(9), {0.5, 0.5, 1}, 1, PingPong),
               // children 0 to 9, in index order: 360 for even children, -360 for odd
               rotateAround(child(0), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(1), {0, 0, 1}, -360, 1, Restart),
               rotateAround(child(2), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(3), {0, 0, 1}, -360, 1, Restart),
               rotateAround(child(4), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(5), {0, 0, 1}, -360, 1, Restart),
               rotateAround(child(6), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(7), {0, 0, 1}, -360, 1, Restart),
               rotateAround(child(8), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(9), {0, 0, 1}, -360, 1, Restart),
           },
           wait(5), then(59)),
      step(59, {wave(2, {0, 5.8, 0})},
           {
               rotateAround(child(0), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(1), {0, 0, 1}, -360, 1, Restart),
               rotateAround(child(2), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(3), {0, 0, 1}, -360, 1, Restart),
               rotateAround(child(4), {0, 0, 1}, 360, 1, Restart),
               scale(child(0), {0.5, 0.5, 1}, 1, PingPong),
               scale(child(1), {0.5, 0.5, 1}, 1, PingPong),
               scale(child(2), {0.1, 0.1, 1}, 1, PingPong),
               scale(child(3), {0.1, 0.1, 1}, 1, PingPong),
           },
           wait(3), then(60)),
  };
  // State 59 waits just 3 seconds before 60 restarts the script, so the first wave of the next
  // pass follows the last one sooner than the other waves follow each other. A pass takes 5 + 5 +
  // 3 = 13 seconds.
  return script(19, std::move(steps), 60);
}

// Level 20: runner states 0, 61, 62; restart 63.
LevelScript level20() {
  // These waves start at a height of 6.8, one unit above the 5.8 used by levels 16 to 19.
  // Animations start in list order, which matters in state 61, where part 0 is given two spins.
  // Both are 360 degrees in 1 second, but a new angle or duration belongs on the later line, since
  // that is the spin that shows. Part 1 is the only one there turning the other way. Each step
  // waits 8 seconds, so a pass takes 24.
  std::vector<Step> steps = {
      step(0, {wave(0, {0, 6.8, 0})},
           {
               moveX(child(0), -3, 0.8, PingPong),
               moveX(child(1), 3, 0.8, PingPong),
               moveX(child(2), -3, 0.8, PingPong),
               moveX(child(3), 3, 0.8, PingPong),
               // children 0, 1, 2, 3
               scaleY(child(0), 1, 1, PingPong),
               scaleY(child(1), 1, 1, PingPong),
               scaleY(child(2), 1, 1, PingPong),
               scaleY(child(3), 1, 1, PingPong),
           },
           wait(8), then(61)),
      step(61, {wave(1, {0, 6.8, 0})},
           {
               scale(child(0), {0.8, 0.8, 1}, 1, PingPong),
               scale(child(1), {0.8, 0.8, 1}, 1, PingPong),
               rotateAround(child(0), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(1), {0, 0, 1}, -360, 1, Restart),
               // children 2, 3, 4, 5, 6, 7
               rotateAround(child(2), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(3), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(4), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(5), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(6), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(7), {0, 0, 1}, 360, 1, Restart),
               // child 0 a second time (the later of its two spins is the one that shows)
               rotateAround(child(0), {0, 0, 1}, 360, 1, Restart),
               // children 2, 3, 4, 5, 6, 7
               scale(child(2), {0.5, 0.5, 1}, 1, PingPong),
               scale(child(3), {0.5, 0.5, 1}, 1, PingPong),
               scale(child(4), {0.5, 0.5, 1}, 1, PingPong),
               scale(child(5), {0.5, 0.5, 1}, 1, PingPong),
               scale(child(6), {0.5, 0.5, 1}, 1, PingPong),
               scale(child(7), {0.5, 0.5, 1}, 1, PingPong),
           },
           wait(8), then(62)),
      step(62, {wave(2, {0, 6.8, 0})},
           {
               moveX(child(0), -3, 0.8, PingPong),
               moveX(child(1), 3, 0.8, PingPong),
               rotateAround(child(2), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(3), {0, 0, 1}, 360, 1, Restart),
               scale(child(2), {0.5, 0.5, 1}, 1, PingPong),
               scale(child(3), {0.5, 0.5, 1}, 1, PingPong),
           },
           wait(8), then(63)),
  };
  // 63 is the highest state the runner accepts. A step numbered 64 or above would make the run end
  // without starting a successor, so the bound in the runner has to be raised before states are
  // added past this one.
  return script(20, std::move(steps), 63);
}

}  // namespace

// Builds all five scripts anew on every call and hands them to the caller by value, so changing
// the result does not affect a later call.
std::vector<LevelScript> levelScripts16to20() {
  // Each script carries its own level number, which must agree with the template it is played on;
  // the position in this list does not set it.
  return {level16(), level17(), level18(), level19(), level20()};
}

}  // namespace choreography
