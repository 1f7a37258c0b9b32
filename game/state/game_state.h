#pragma once
// Puts every class-wide field of the game back to its value at process start. A real
// run never needs it; the simulator and the tests start each run with it.
void resetGameState();
