#pragma once
#include <cstdint>
#include <random>

namespace qf {

// Seeded random numbers that are the same on every standard library (the desktop and
// the web build must agree), so no std distributions.
class Random {
 public:
  explicit Random(uint64_t seed = 1) : engine_(seed) {}
  void seed(uint64_t s) {
    engine_.seed(s);
    drawn_ = 0;
  }
  // How many numbers were drawn since the seed, and drawing that many more unseen: a run
  // started again from the same seed takes up where another left off.
  uint64_t drawn() const { return drawn_; }
  void skip(uint64_t n) {
    engine_.discard(n);
    drawn_ += n;
  }
  // Uniform integer with lo <= n < hi; lo when the range is empty.
  int32_t range(int32_t lo, int32_t hi) {
    if (hi <= lo) return lo;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t v;
    do v = next();
    while (v >= limit);
    return static_cast<int32_t>(lo + static_cast<int64_t>(v % span));
  }
  // Uniform in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

 private:
  uint64_t next() {
    ++drawn_;
    return engine_();
  }

  std::mt19937_64 engine_;
  uint64_t drawn_ = 0;
};

}  // namespace qf
