#pragma once
// Counts the program's heap allocations made through operator new (the game's and the
// engine's containers, strings and objects). Linked into the tests and the benchmarks,
// which replace the global operator new with a counting one.
#include <cstdint>

namespace counting {

// Allocations through operator new since the program began.
uint64_t allocations();

}  // namespace counting
