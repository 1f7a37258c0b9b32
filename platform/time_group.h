#pragma once
// Groups of objects whose time can stand still. Every object keeps the time of a group
// (SceneObject::timeGroup); while a group is held, its time does not go on: its tweens
// do not advance, its behaviours get no per-frame update and its falling bodies stay
// where they are. Released, everything goes on from exactly where it stood, as if the
// held frames had never been. Group 0 is the world's own time and is never held.
//
// Holding is about game time, not the wall clock: a frame that is given fewer or more
// ticks moves every group that is not held by that much.
#include <cstdint>

namespace qf {

using TimeGroup = uint8_t;
constexpr TimeGroup kWorldTime = 0;

class HeldTime {
 public:
  // Groups 1 to 31 can be held; the others always run.
  static constexpr TimeGroup kGroups = 32;

  void hold(TimeGroup group, bool held) {
    if (group == kWorldTime || group >= kGroups) return;
    const uint32_t bit = uint32_t{1} << group;
    mask_ = held ? mask_ | bit : mask_ & ~bit;
  }
  bool held(TimeGroup group) const { return group < kGroups && ((mask_ >> group) & 1u) != 0; }
  bool any() const { return mask_ != 0; }

 private:
  uint32_t mask_ = 0;
};

}  // namespace qf
