#include "game/play/buzz.h"

#include "game/state/player_settings.h"
#include "game/state/sound_switch.h"

const std::vector<int>& buzzPattern(Buzz kind) {
  // A hit jolts twice, a let-go taps once, a win rings out.
  static const std::vector<int> hit{70, 50, 110}, letGo{45}, win{40, 60, 40, 60, 160};
  switch (kind) {
    case Buzz::Hit:
      return hit;
    case Buzz::LetGo:
      return letGo;
    case Buzz::Win:
      break;
  }
  return win;
}

void buzz(qf::World& world, Buzz kind) {
  if (game::soundOn(world.settings()) && game::hapticsOn(world))
    world.haptics().vibrate(buzzPattern(kind));
}
