#pragma once
#include <cstdint>
#include <string>

namespace sim {

class GameSession;

// Plays the play scene by itself, as a careful player would (the --bot option).
class Bot {
 public:
  Bot(GameSession& session, uint64_t seed);
  // Called before every frame: queues this frame's pointer input.
  void think();
  // "bot level <n> seed <s> survived <seconds>"
  std::string summary() const;

 private:
  GameSession& session_;
  uint64_t seed_;
  bool pressed_ = false;
  double survived_ = 0;
};

}  // namespace sim
