/*
 * Runs the simulator on the standard streams and returns its result.
 */
#include <unistd.h>

#include <iostream>

#include "apps/sim/simulator.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  return sim::simulatorMain(argc, argv, std::cin, std::cout, std::cerr, isatty(0) != 0);
}
