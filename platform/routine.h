#pragma once
// Timed routines: explicit, resumable state machines run by the World on a host
// object (no coroutines: the web build's standard library has none).

namespace qf {

class World;

struct Wait {
  enum class Kind { Finished, Seconds, EndOfFrame };
  Kind kind = Kind::Finished;
  double seconds = 0;

  static Wait finished() { return {}; }
  static Wait forSeconds(double s) { return {Kind::Seconds, s}; }
  static Wait endOfFrame() { return {Kind::EndOfFrame, 0}; }
};

class Routine {
 public:
  virtual ~Routine() = default;
  // Runs the routine up to its next wait (or its end) and says what it waits for.
  // The first step runs inside World::startRoutine.
  virtual Wait step(World& world) = 0;
};

}  // namespace qf
