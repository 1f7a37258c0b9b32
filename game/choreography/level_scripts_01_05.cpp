// Obstacle choreography of levels 1 to 5.
#include <utility>

#include "game/choreography/level_script_rows.h"

namespace choreography {

namespace {

using namespace rows;

// Level 1: runner states 0, 1, 2, 3, 4; restart 5 (empties object1 and object2).
// States 1 and 3 place nothing and animate the saved clones of states 0 and 2.
LevelScript level1() {
  // State 0 must save object1 before state 1 can animate its children, and state 2 must save
  // object2 before state 3. State 2's wait of 0.8 s equals the duration of its move-X rows, so
  // change the two together or state 3 no longer takes over at the end of a leg: child 0 reaches
  // 1.8 just as it is sent to 0.8. State 1 waits 1.7 s, a little past its 1.5 s scale leg. The
  // five waits add up to 12 s.
  std::vector<Step> steps = {
      step(0, {wave(0, {0, 5.7, 0}, intoObject1)}, {}, wait(0.5), then(1)),
      step(1, {},
           {
               scale(object1Child(0), {0.1, 0.1, 0.1}, 1.5, PingPong),
               scale(object1Child(1), {0.1, 0.1, 0.1}, 1.5, PingPong),
               scale(object1Child(2), {0.6, 0.6, 0.7}, 1.5, PingPong),
           },
           wait(1.7), then(2)),
      step(2, {wave(1, {0, 5.7, 0}, intoObject2)},
           {
               moveX(child(0), 1.8, 0.8, PingPong),
               moveX(child(1), -1.8, 0.8, PingPong),
               moveX(child(2), 0.8, 0.8, PingPong),
               moveX(child(3), -0.8, 0.8, PingPong),
           },
           wait(0.8), then(3)),
      // Begins as state 2's move-X tweens end their first leg; being later on the
      // same parts, these are the ones that show, so each part swings between two x.
      step(3, {},
           {
               moveX(object2Child(0), 0.8, 0.8, PingPong),
               moveX(object2Child(1), -0.8, 0.8, PingPong),
               moveX(object2Child(2), 1.8, 0.8, PingPong),
               moveX(object2Child(3), -1.8, 0.8, PingPong),
           },
           wait(5), then(4)),
      step(4, {wave(2, {0, 5.7, 0})},
           {
               rotateAround(cloneItself(), {0, 0, 1}, 360, 1.3, PingPong),
           },
           wait(4), then(5)),
  };
  // The two flags combine to 3, and script() tests each bit by itself. Restart 5 has to match the
  // then(5) of the last step; script() and step() store what they are given and compare nothing.
  // States 0 and 2 fill both objects again on the next pass.
  return script(1, std::move(steps), 5, EmptiesObject1 | EmptiesObject2);
}

// Level 2: runner states 0, 6, 7; restart 8. Every step writes a log line.
LevelScript level2() {
  // The place of logLine picks the overload of step(): ahead of the waves in state 0, which sets
  // logBeforeWaves, and after them in states 6 and 7. In state 7 the rotate-Z rows restart while
  // the move-X rows ping-pong, so after 3 s the parts travel back but their rotation begins again.
  // The waits add up to 14.5 s.
  std::vector<Step> steps = {
      step(0, logLine("fIRST"), {wave(0, {0, 5.9, 0})},
           {
               rotateZ(child(0), 200, 1.5, PingPong),
               rotateZ(child(1), -200, 1.5, PingPong),
               scale(child(0), {0.2, 0.2, 0.2}, 1.5, PingPong),
               scale(child(1), {0.2, 0.2, 0.2}, 1.5, PingPong),
               moveX(child(1), -1.4, 1.5, PingPong),
               moveX(child(0), 1.4, 1.5, PingPong),
               rotateZ(child(2), 200, 1.5, PingPong),
               rotateZ(child(3), -200, 1.5, PingPong),
               scale(child(2), {0.2, 0.2, 0.2}, 1.5, PingPong),
               scale(child(3), {0.2, 0.2, 0.2}, 1.5, PingPong),
               moveX(child(3), -1.4, 1.5, PingPong),
               moveX(child(2), 1.4, 1.5, PingPong),
           },
           wait(5.5), then(6)),
      step(6, {wave(1, {0, 5.9, 0})}, logLine("sECOND)"),
           {
               rotateAround(child(0), {0, 0, 1}, 360, 1.2, PingPong),
               rotateAround(child(1), {0, 0, 1}, 360, 1.2, PingPong),
               scale(child(0), {0.1, 0.1, 0.1}, 1.5, PingPong),
               scale(child(1), {0.1, 0.1, 0.1}, 1.5, PingPong),
               rotateAround(child(2), {0, 0, 1}, 360, 1.3, PingPong),
           },
           wait(4), then(7)),
      step(7, {wave(2, {0, 5.9, 0})}, logLine("tHIRD"),
           {
               rotateZ(child(0), -50, 3, Restart),
               rotateZ(child(1), 50, 3, Restart),
               moveX(child(0), 0.9, 3, PingPong),
               moveX(child(1), -0.9, 3, PingPong),
           },
           wait(5), then(8)),
  };
  // No wave here is saved, so the restart has nothing to empty and the default EmptiesNothing
  // applies.
  return script(2, std::move(steps), 8);
}

// Level 3: runner states 0, 9, 10, 11; restart 12. The entry step only waits.
LevelScript level3() {
  // The steps must begin with state 0, so the one-second delay before the first wave is a step of
  // its own, with no waves and no animations. State 9 scales the clone as a whole while its
  // children 0 and 1 turn in opposite directions; at 2 s a turn they have made one and a half
  // turns when state 10 begins after 3 s. A 360 degree turn ends where it began, so restarting it
  // shows no jump.
  std::vector<Step> steps = {
      step(0, {}, {}, wait(1), then(9)),
      step(9, {wave(0, {0, 5.5, 0})},
           {
               rotateAround(child(0), {0, 0, 1}, 360, 2, Restart),
               rotateAround(child(1), {0, 0, 1}, -360, 2, Restart),
               scale(cloneItself(), {0.5, 0.5, 0.5}, 0.8, PingPong),
           },
           wait(3), then(10)),
      step(10, {wave(1, {0, 5.5, 0})},
           {
               moveX(child(1), -1.4, 0.8, PingPong),
               moveX(child(0), 1.4, 0.8, PingPong),
               rotateAround(child(0), {0, 0, 1}, 360, 2, Restart),
               rotateAround(child(1), {0, 0, 1}, -360, 2, Restart),
           },
           wait(5), then(11)),
      step(11, {wave(2, {0, 6.5, 0})},
           {
               moveX(child(1), -1.8, 0.8, PingPong),
               moveX(child(0), 1.8, 0.8, PingPong),
               scale(child(0), {0.1, 0.1, 0.1}, 0.8, PingPong),
               scale(child(1), {0.1, 0.1, 0.1}, 0.8, PingPong),
               rotateAround(child(2), {0, 0, 1}, 360, 2, Restart),
           },
           wait(4), then(12)),
  };
  return script(3, std::move(steps), 12);
}

// Level 4: runner states 0, 13, 14; restart 15.
LevelScript level4() {
  // In state 0, children 0 and 3 shrink for 0.6 s and grow for 0.6 s, which is just the 1.2 s of
  // their turn, so size and angle repeat together; changing one duration alone makes them drift
  // apart. Children 1 and 2 move on a 1.4 s round trip instead. The last wave turns once a second
  // and has 10 s, so ten turns, before the restart state follows.
  std::vector<Step> steps = {
      step(0, {wave(0, {0, 6.1, 0})},
           {
               moveX(child(1), 1, 0.7, PingPong),
               moveX(child(2), -1, 0.7, PingPong),
               rotateAround(child(0), {0, 0, 1}, 360, 1.2, Restart),
               rotateAround(child(1), {0, 0, 1}, 360, 1.2, Restart),
               rotateAround(child(2), {0, 0, 1}, 360, 1.2, Restart),
               rotateAround(child(3), {0, 0, 1}, 360, 1.2, Restart),
               scale(child(0), {0.1, 0.1, 0.1}, 0.6, PingPong),
               scale(child(3), {0.1, 0.1, 0.1}, 0.6, PingPong),
           },
           wait(3), then(13)),
      step(13, {wave(1, {0, 6.5, 0})},
           {
               scale(child(1), {0.1, 0.1, 0.1}, 1.5, PingPong),
               scale(child(2), {0.1, 0.1, 0.1}, 1.5, PingPong),
               rotateAround(child(0), {0, 0, 1}, 360, 1.2, Restart),
           },
           wait(6.5), then(14)),
      step(14, {wave(2, {0, 6.5, 0})},
           {
               rotateAround(child(0), {0, 0, 1}, 360, 1, Restart),
           },
           wait(10), then(15)),
  };
  return script(4, std::move(steps), 15);
}

// Level 5: runner states 0, 16, 17; restart 18.
LevelScript level5() {
  // In state 16 the order of the rows matters: putting the 0.7 rows after the 0.15 ones would make
  // 0.7 the scale that shows. In state 0 the move-X legs last 0.5 s, so seven of them fit in the
  // 3.5 s wait. The waits add up to 13.5 s.
  std::vector<Step> steps = {
      step(0, {wave(0, {0, 6.8, 0})},
           {
               rotateZ(child(0), 1000, 1.5, PingPong),
               rotateZ(child(1), -1000, 1.5, PingPong),
               moveX(child(2), 1.7, 0.5, PingPong),
               moveX(child(3), -1.7, 0.5, PingPong),
           },
           wait(3.5), then(16)),
      // Children 1 and 2 get two scale tweens each; the later ones, to 0.15, show.
      step(16, {wave(1, {0, 6.8, 0})},
           {
               rotateZ(child(0), 1000, 2, PingPong),
               scale(child(1), {0.7, 0.7, 0.7}, 1, PingPong),
               scale(child(2), {0.7, 0.7, 0.7}, 1, PingPong),
               scale(child(1), {0.15, 0.15, 0.15}, 1, PingPong),
               scale(child(2), {0.15, 0.15, 0.15}, 1, PingPong),
           },
           wait(5), then(17)),
      step(17, {wave(2, {0, 6.8, 0})},
           {
               rotateAround(child(0), {0, 0, 1}, 360, 1, Restart),
           },
           wait(5), then(18)),
  };
  return script(5, std::move(steps), 18);
}

}  // namespace

// The list must stay in order of level: gatherLevelScripts appends the groups as they come, which
// puts level 3 at index 2 of the full list.
std::vector<LevelScript> levelScripts01to05() {
  // Builds the five scripts anew on each call; levelScripts() keeps the gathered result in a
  // static, so going through it builds them once.
  return {level1(), level2(), level3(), level4(), level5()};
}

}  // namespace choreography
