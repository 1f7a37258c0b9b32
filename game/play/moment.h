#pragma once
// A moment at the end of an attempt: it waits its seconds of game time, then does what
// comes after it (the game-over popup after the still field, the interstitial and the
// level completion after the win).
#include <functional>
#include <utility>

#include "platform/routine.h"

class Moment : public qf::Routine {
 public:
  Moment(double seconds, std::function<void()> then) : seconds_(seconds), then_(std::move(then)) {}

  qf::Wait step(qf::World&) override {
    if (!waited_) {
      waited_ = true;
      if (seconds_ > 0) return qf::Wait::forSeconds(seconds_);
    }
    if (then_) then_();
    return qf::Wait::finished();
  }

 private:
  double seconds_;
  std::function<void()> then_;
  bool waited_ = false;
};
