#include "apps/sim/bot.h"

#include <cstdio>

#include "apps/sim/session.h"
#include "game/play/controllers.h"
#include "game/play/spawning_objects.h"
#include "game/state/game_manager.h"

namespace sim {

Bot::Bot(GameSession& session, uint64_t seed) : session_(session), seed_(seed) {}

void Bot::think() {
  // Holds the character still; the obstacle-avoiding player comes with the waves.
  qf::World& w = session_.world();
  Controllers* c = Controllers::instance.get();
  if (!c || !c->object().activeInHierarchy()) return;
  const qf::Vec3 p = c->object().position();
  if (!pressed_) {
    w.input().pointerDown(w.camera().worldToScreen({p.x, p.y}));
    pressed_ = true;
  }
  if (GameManager::isGameRunning) survived_ = SpawningObjects::s;
}

std::string Bot::summary() const {
  char buf[96];
  std::snprintf(buf, sizeof buf, "bot level %d seed %llu survived %.0f",
                SpawningObjects::currentLevel, static_cast<unsigned long long>(seed_), survived_);
  return buf;
}

}  // namespace sim
