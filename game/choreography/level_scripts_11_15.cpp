// Obstacle choreography of levels 11 to 15.
#include <utility>

#include "game/choreography/level_script_rows.h"

namespace choreography {

namespace {

using namespace rows;

// Level 11: runner states 0, 34, 35; restart 36 (empties object2).
// State 34 spins the entry wave's first two parts through object2; state 35 places two
// waves side by side.
LevelScript level11() {
  // The wave number picks a child of the level's template, while child(n) picks a part of the
  // clone just placed. State 34 reaches back to the clone that the entry step kept in object2 four
  // seconds earlier. Its parts 0 and 1 only scaled until then, and now begin to spin. If that
  // clone was never placed or is already gone, the runner skips those two spins and plays the
  // rest. Four clones are placed per pass.
  std::vector<Step> steps = {
      step(0, {wave(0, {0, 6.3, 0}, intoObject2)},
           {
               scale(child(0), {0.1, 0.1, 0.1}, 1.1, PingPong),
               scale(child(1), {0.1, 0.1, 0.1}, 1.1, PingPong),
               scale(child(2), {0.1, 0.1, 0.1}, 1.1, PingPong),
               scale(child(3), {0.1, 0.1, 0.1}, 1.1, PingPong),
               rotateAround(child(2), {0, 0, 1}, -360, 2.5, Restart),
               rotateAround(child(3), {0, 0, 1}, -360, 2.5, Restart),
           },
           wait(4), then(34)),
      step(34, {wave(1, {0, 5.8, 0})},
           {
               moveX(child(0), 1, 1, PingPong),
               moveX(child(1), -1, 1, PingPong),
               rotateAround(object2Child(0), {0, 0, 1}, -360, 2.5, Restart),
               rotateAround(object2Child(1), {0, 0, 1}, -360, 2.5, Restart),
               scale(child(2), {1, 1, 1}, 1.1, PingPong),
           },
           wait(5), then(35)),
      step(35, {wave(2, {1.5, 5.8, 0}), wave(3, {-1.5, 5.8, 0})},
           {
               rotateAround(cloneAItself(), {0, 0, 1}, -360, 1.5, Restart),
               rotateAround(cloneBItself(), {0, 0, 1}, 360, 1.5, Restart),
           },
           wait(4), then(36)),
  };
  // 36 has to match the last then(): the runner finds no step for it, recognises the restart
  // state, starts a fresh run and ends. With any other number it would find nothing and the waves
  // would stop. The fresh run has its own object2, so the emptying touches only the run that is
  // ending.
  return script(11, std::move(steps), 36, EmptiesObject2);
}

// Level 12: runner states 0, 37, 38; restart 39.
LevelScript level12() {
  // The runner enters at the first step whatever its number, waits 5 seconds, resumes at 37, waits
  // 5 more, resumes at 38, waits 4 and restarts at 39: 14 seconds a pass. In state 38 parts 0 and
  // 2 turn, scale and move at once, as tweens of different kinds on one part run side by side.
  std::vector<Step> steps = {
      step(0, {wave(0, {0, 5.8, 0})},
           {
               rotateAround(child(0), {0, 0, 1}, -360, 1, Restart),
           },
           wait(5), then(37)),
      step(37, {wave(1, {0, 5.8, 0})},
           {
               rotateAround(child(1), {0, 0, 1}, 360, 1.3, Restart),
               rotateAround(child(2), {0, 0, 1}, -360, 1.3, Restart),
               scale(child(0), {0.7, 0.7, 0.01}, 1.1, PingPong),
           },
           wait(5), then(38)),
      step(38, {wave(2, {0, 5.8, 0})},
           {
               rotateAround(child(0), {0, 0, 1}, 360, 1.3, Restart),
               rotateAround(child(2), {0, 0, 1}, 360, 1.3, Restart),
               rotateAround(child(1), {0, 0, 1}, -360, 1.3, Restart),
               rotateAround(child(3), {0, 0, 1}, -360, 1.3, Restart),
               scale(child(0), {0.1, 0.1, 1}, 1.1, PingPong),
               scale(child(1), {0.8, 0.8, 1}, 1.1, PingPong),
               scale(child(2), {0.1, 0.1, 1}, 1.1, PingPong),
               scale(child(3), {0.8, 0.8, 1}, 1.1, PingPong),
               moveX(child(0), 1.9, 1, PingPong),
               moveX(child(2), -1.9, 1, PingPong),
           },
           wait(4), then(39)),
  };
  // 12 also names the template the waves are taken from, so it must be the level this choreography
  // belongs to.
  return script(12, std::move(steps), 39);
}

// Level 13: runner states 0, 40, 41; restart 42.
LevelScript level13() {
  // A whole turn ends at the angle it began with, so the 360 degree spins can loop with Restart
  // without a visible jump. The 180 degree turns in state 41 end upside down and use PingPong to
  // swing back instead. A pass takes 4 + 4 + 5 = 13 seconds.
  std::vector<Step> steps = {
      step(0, {wave(0, {0, 5.8, 0})},
           {
               moveX(child(0), 1.5, 0.6, PingPong),
               moveX(child(1), -1.5, 0.6, PingPong),
           },
           wait(4), then(40)),
      step(40, {wave(1, {0, 5.8, 0})},
           {
               rotateAround(child(0), {0, 0, 1}, -360, 1, Restart),
               moveX(child(1), -2, 2, PingPong),
               moveX(child(2), 2, 2, PingPong),
               scale(child(1), {0.1, 0.1, 1}, 1.1, PingPong),
               scale(child(2), {0.1, 0.1, 1}, 1.1, PingPong),
               scale(child(0), {0.1, 0.1, 1}, 1.1, PingPong),
           },
           wait(4), then(41)),
      step(41, {wave(2, {0, 5.8, 0})},
           {
               rotateZ(child(0), -180, 1.1, PingPong),
               rotateZ(child(1), 180, 1.1, PingPong),
               scale(child(2), {0.1, 0.1, 1}, 1.1, PingPong),
               rotateAround(child(2), {0, 0, 1}, -360, 1, Restart),
           },
           wait(5), then(42)),
  };
  // The restart state is looked up before the steps, so 42 must not also be the number of a step.
  return script(13, std::move(steps), 42);
}

// Level 14: runner states 0, 43, 44; restart 45.
LevelScript level14() {
  // Parts are driven in mirrored pairs: 0 against 1 and 2 against 3 get opposite signs for moves
  // and spins but the same durations. Change both lines of a pair together, or the wave loses its
  // symmetry.
  std::vector<Step> steps = {
      step(0, {wave(0, {0, 5.8, 0})},
           {
               moveX(child(0), 2.3, 0.6, PingPong),
               moveX(child(1), -2.3, 0.6, PingPong),
               moveX(child(2), 0.4, 0.6, PingPong),
               moveX(child(3), -0.4, 0.6, PingPong),
               scale(child(0), {0.3, 0.3, 1}, 1, PingPong),
               scale(child(1), {0.3, 0.3, 1}, 1, PingPong),
               scale(child(2), {0.3, 0.3, 1}, 1, PingPong),
               scale(child(3), {0.3, 0.3, 1}, 1, PingPong),
           },
           wait(6), then(43)),
      step(43, {wave(1, {0, 5.8, 0})},
           {
               rotateAround(child(0), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(1), {0, 0, 1}, -360, 1, Restart),
               scale(child(0), {0.1, 0.1, 1}, 1, PingPong),
               scale(child(1), {0.1, 0.1, 1}, 1, PingPong),
               rotateAround(child(2), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(3), {0, 0, 1}, -360, 1, Restart),
               moveX(child(2), 2.1, 0.6, PingPong),
               moveX(child(3), -2.1, 0.6, PingPong),
           },
           wait(6), then(44)),
      step(44, {wave(2, {0, 5.8, 0})},
           {
               rotateAround(child(0), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(1), {0, 0, 1}, -360, 1, Restart),
               scale(child(0), {0.1, 0.1, 1}, 1, PingPong),
               scale(child(1), {0.1, 0.1, 1}, 1, PingPong),
               scale(child(2), {0.7, 0.7, 1}, 1, PingPong),
               scale(child(3), {0.7, 0.7, 1}, 1, PingPong),
           },
           wait(5), then(45)),
  };
  // The level is read only when a run enters, so a change of level takes effect after this 17
  // second pass.
  return script(14, std::move(steps), 45);
}

// Level 15: runner states 0, 46, 47; restart 48.
LevelScript level15() {
  // A wait only delays the next step; it does not end the looping tweens. Parts of the entry wave
  // keep scaling after the 6.5 seconds, for as long as their clone is on the field, while state 46
  // places the next wave.
  std::vector<Step> steps = {
      step(0, {wave(0, {0, 5.8, 0})},
           {
               scale(child(0), {0.3, 0.1, 1}, 1, PingPong),
               scale(child(1), {0.3, 0.1, 1}, 1, PingPong),
               scaleY(child(2), 0.5, 1, PingPong),
           },
           wait(6.5), then(46)),
      step(46, {wave(1, {0, 5.8, 0})},
           {
               scale(child(0), {0.3, 0.3, 1}, 1, PingPong),
               scale(child(1), {0.3, 0.3, 1}, 1, PingPong),
               rotateAround(child(2), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(3), {0, 0, 1}, -360, 1, Restart),
               scale(child(2), {0.9, 0.9, 1}, 1, PingPong),
               scale(child(3), {0.9, 0.9, 1}, 1, PingPong),
           },
           wait(5), then(47)),
      step(47, {wave(2, {0, 5.8, 0})},
           {
               rotateAround(child(0), {0, 0, 1}, 360, 1, Restart),
               rotateAround(child(1), {0, 0, 1}, -360, 1, Restart),
           },
           wait(5), then(48)),
  };
  // steps has been moved from here, so nothing may read it afterwards.
  return script(15, std::move(steps), 48);
}

}  // namespace

// The level builders are local to this file, so this is the one way to reach their scripts.
std::vector<LevelScript> levelScripts11to15() {
  // Ascending level order. A braced list copies its elements into the vector, so each script is
  // copied once with all its steps.
  return {level11(), level12(), level13(), level14(), level15()};
}

}  // namespace choreography
