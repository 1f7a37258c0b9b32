// Obstacle choreography of levels 6 to 10.
#include <utility>

#include "game/choreography/level_script_rows.h"

namespace choreography {

namespace {

using namespace rows;

// Level 6: runner states 0, 19, 20; restart 21.
LevelScript level6() {
  // Each part in state 0 has a single tween: children 1 and 3 move, 0 and 2 scale. In state 19
  // children 0 and 2 have a rotate-Z and a scale, which drive different properties, so neither
  // hides the other. The scales of state 20 aim at 1 in z and shrink only towards 0.1 in x and y.
  // The waits add up to 10.5 s, the shortest pass of levels 1 to 10.
  std::vector<Step> steps = {
      step(0, {wave(0, {0, 7, 0})},
           {
               moveX(child(1), 1.8, 0.6, PingPong),
               moveX(child(3), -1.8, 0.6, PingPong),
               scale(child(0), {0.2, 0.2, 0.2}, 1.2, PingPong),
               scale(child(2), {0.2, 0.2, 0.2}, 1.2, PingPong),
           },
           wait(2.5), then(19)),
      step(19, {wave(1, {0, 6.8, 0})},
           {
               rotateZ(child(0), 90, 1, PingPong),
               rotateZ(child(2), -90, 1, PingPong),
               rotateAround(child(1), {0, 0, 1}, 360, 1, Restart),
               scale(child(0), {0.12, 0.12, 0.12}, 1, PingPong),
               scale(child(2), {0.12, 0.12, 0.12}, 1, PingPong),
           },
           wait(3), then(20)),
      step(20, {wave(2, {0, 6.8, 0})},
           {
               scale(child(0), {0.1, 0.1, 1}, 1, PingPong),
               scale(child(1), {0.1, 0.1, 1}, 1, PingPong),
               rotateAround(child(2), {0, 0, 1}, 360, 1, Restart),
           },
           wait(5), then(21)),
  };
  // No wave of this level is saved, so the empties argument is left out; the same holds for levels
  // 7 to 10.
  return script(6, std::move(steps), 21);
}

// Level 7: runner states 0, 22, 23; restart 24.
LevelScript level7() {
  // Every row of state 0 lasts 1 s. Child 0 makes one full turn while it shrinks and another while
  // it grows, a cycle of 2 s, so the 4 s wait covers two whole cycles. State 22 waits 6.5 s, which
  // is six legs and a half, so state 23 begins with those parts in mid-leg. The waits add up to
  // 17.5 s.
  std::vector<Step> steps = {
      step(0, {wave(0, {0, 5.8, 0})},
           {
               rotateAround(child(0), {0, 0, 1}, 360, 1, Restart),
               moveX(child(1), 1.9, 1, PingPong),
               moveX(child(2), -1.9, 1, PingPong),
               scale(child(0), {0.1, 0.1, 0.1}, 1, PingPong),
               scale(child(1), {0.1, 0.1, 0.1}, 1, PingPong),
               scale(child(2), {0.1, 0.1, 0.1}, 1, PingPong),
           },
           wait(4), then(22)),
      step(22, {wave(1, {0, 5.8, 0})},
           {
               rotateZ(child(0), 500, 1, PingPong),
               rotateZ(child(1), -500, 1, PingPong),
               scale(child(2), {0.1, 0.1, 0.1}, 1, PingPong),
               scale(child(0), {0.1, 0.1, 0.1}, 1, PingPong),
               scale(child(1), {0.1, 0.1, 0.1}, 1, PingPong),
           },
           wait(6.5), then(23)),
      step(23, {wave(2, {0, 5.8, 0})},
           {
               rotateAround(child(0), {0, 0, 1}, 360, 1, Restart),
           },
           wait(7), then(24)),
  };
  return script(7, std::move(steps), 24);
}

// Level 8: runner states 0, 25, 26; restart 27.
LevelScript level8() {
  // Only rows of the same kind on the same part compete, so in state 0 the two move-X pairs must
  // keep their order, while the scale rows could stand anywhere. In state 25, children 0 and 1
  // take 2.4 s to scale there and back but 2 s to move there and back; the two fall in step again
  // only after 12 s, well past the 5 s wait, so the size at the end of a swing keeps changing.
  std::vector<Step> steps = {
      // Children 0 and 1 get two move-X tweens each; the later ones, to 0.8 and -0.8, show.
      step(0, {wave(0, {0, 5.8, 0})},
           {
               scale(child(0), {0.1, 0.1, 0.1}, 1, PingPong),
               scale(child(1), {0.1, 0.1, 0.1}, 1, PingPong),
               moveX(child(0), 1.9, 1, PingPong),
               moveX(child(1), -1.9, 1, PingPong),
               scale(child(2), {0.65, 0.65, 0.1}, 1, PingPong),
               scale(child(3), {0.65, 0.65, 0.1}, 1, PingPong),
               moveX(child(0), 0.8, 1, PingPong),
               moveX(child(1), -0.8, 1, PingPong),
           },
           wait(5.5), then(25)),
      step(25, {wave(1, {0, 5.8, 0})},
           {
               rotateAround(child(2), {0, 0, 1}, 360, 1, Restart),
               scale(child(0), {0.1, 0.1, 0.1}, 1.2, PingPong),
               scale(child(1), {0.1, 0.1, 0.1}, 1.2, PingPong),
               moveX(child(0), 1.9, 1, PingPong),
               moveX(child(1), -1.9, 1, PingPong),
           },
           wait(5), then(26)),
      step(26, {wave(2, {0, 5.8, 0})},
           {
               rotateAround(child(0), {0, 0, 1}, 360, 1, Restart),
           },
           wait(4), then(27)),
  };
  return script(8, std::move(steps), 27);
}

// Level 9: runner states 0, 28, 29; restart 30.
LevelScript level9() {
  // In state 0 the outer numbers, children 0 and 3, move and scale to 0.3, while 1 and 2 stay in
  // place and scale to 0.1. State 28 turns child 0 once in 2.5 s, so 1.6 turns fit in its 4 s. In
  // state 29 child 0 only turns, at 1.2 s against 1.5 s for the others, and child 3 turns and
  // scales but does not move.
  std::vector<Step> steps = {
      step(0, {wave(0, {0, 5.8, 0})},
           {
               moveX(child(0), 1.9, 0.8, PingPong),
               moveX(child(3), -1.9, 0.8, PingPong),
               scale(child(0), {0.3, 0.3, 0.3}, 1.1, PingPong),
               scale(child(1), {0.1, 0.1, 0.1}, 1.1, PingPong),
               scale(child(2), {0.1, 0.1, 0.1}, 1.1, PingPong),
               scale(child(3), {0.3, 0.3, 0.3}, 1.1, PingPong),
           },
           wait(5.5), then(28)),
      step(28, {wave(1, {0, 5.8, 0})},
           {
               rotateAround(child(0), {0, 0, 1}, 360, 2.5, Restart),
               scale(child(1), {0.1, 0.1, 0.1}, 1.2, PingPong),
               scale(child(2), {0.1, 0.1, 0.1}, 1.2, PingPong),
               moveX(child(1), 1.9, 1, PingPong),
               moveX(child(2), -1.9, 1, PingPong),
           },
           wait(4), then(29)),
      step(29, {wave(2, {0, 5.8, 0})},
           {
               rotateAround(child(0), {0, 0, 1}, 360, 1.2, Restart),
               rotateAround(child(1), {0, 0, 1}, 360, 1.5, Restart),
               rotateAround(child(2), {0, 0, 1}, 360, 1.5, Restart),
               rotateAround(child(3), {0, 0, 1}, 360, 1.5, Restart),
               scale(child(1), {0.1, 0.1, 0.1}, 1.2, PingPong),
               scale(child(2), {0.1, 0.1, 0.1}, 1.2, PingPong),
               scale(child(3), {0.1, 0.1, 0.1}, 1.2, PingPong),
               moveX(child(1), 1.9, 1, PingPong),
               moveX(child(2), -1.9, 1, PingPong),
           },
           wait(5), then(30)),
  };
  // From level 3 to level 10 the restart state is three times the level plus three: here 3 x 9 + 3
  // = 30. A step added to a level needs a state that no other step of that level uses.
  return script(9, std::move(steps), 30);
}

// Level 10: runner states 0, 31, 32; restart 33.
LevelScript level10() {
  // All four children scale in state 0, but 0 and 1 also turn while 2 and 3 also move. State 31
  // only scales, with the same 1.2 s for its three parts, so they shrink and grow together. In
  // state 32 child 2 turns once a second and makes five turns in the 5 s wait, while 0 and 1 make
  // two and a half. The waits add up to 13.6 s.
  std::vector<Step> steps = {
      step(0, {wave(0, {0, 5.8, 0})},
           {
               scale(child(0), {0.1, 0.1, 0.1}, 1.1, PingPong),
               scale(child(1), {0.1, 0.1, 0.1}, 1.1, PingPong),
               scale(child(2), {0.1, 0.1, 0.1}, 1.1, PingPong),
               scale(child(3), {0.1, 0.1, 0.1}, 1.1, PingPong),
               rotateAround(child(0), {0, 0, 1}, 360, 2.5, Restart),
               rotateAround(child(1), {0, 0, 1}, 360, 2.5, Restart),
               moveX(child(2), 1.9, 1, PingPong),
               moveX(child(3), -1.9, 1, PingPong),
           },
           wait(4.6), then(31)),
      step(31, {wave(1, {0, 5.8, 0})},
           {
               scale(child(0), {0.1, 0.1, 0.1}, 1.2, PingPong),
               scale(child(1), {0.1, 0.1, 0.1}, 1.2, PingPong),
               scale(child(2), {0.1, 0.1, 0.1}, 1.2, PingPong),
           },
           wait(4), then(32)),
      step(32, {wave(2, {0, 5.8, 0})},
           {
               rotateAround(child(2), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(1), {0, 0, 1}, 360, 2, Restart),
               rotateAround(child(0), {0, 0, 1}, 360, 2, Restart),
               scale(child(1), {0.1, 0.1, 0.1}, 1.2, PingPong),
               scale(child(0), {0.1, 0.1, 0.1}, 1.2, PingPong),
           },
           wait(5), then(33)),
  };
  return script(10, std::move(steps), 33);
}

}  // namespace

// The second group to be gathered: with five levels ahead of it, level 6 lands at index 5 of the
// full list, so both the order here and the size of the first group count.
std::vector<LevelScript> levelScripts06to10() {
  // The braces form an initializer list, whose elements are const, so the scripts are copied into
  // the vector; the gathering code can then move them out of it.
  return {level6(), level7(), level8(), level9(), level10()};
}

}  // namespace choreography
