#pragma once
// The phone's buzz at the moments of an attempt that the player should feel: a hit, a
// let-go and a win each have their own. It goes with the sound switch, and the haptics
// setting can turn it off.
#include <vector>

#include "platform/world.h"

enum class Buzz { Hit, LetGo, Win };

// On and off times in milliseconds, on first.
const std::vector<int>& buzzPattern(Buzz kind);
// Buzzes when the sound and the haptics are on.
void buzz(qf::World& world, Buzz kind);
