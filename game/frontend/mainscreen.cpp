/*
 * Starts a routine on the splash object: its first step asks for the wait, its second loads
 * MainScene and finishes, with waited_ telling the two apart.
 */
#include "game/frontend/mainscreen.h"

#include <memory>

#include "platform/routine.h"
#include "platform/world.h"

namespace {
class MainscreenRoutine : public qf::Routine {
 public:
  qf::Wait step(qf::World& world) override {
    if (!waited_) {
      waited_ = true;
      return qf::Wait::forSeconds(Mainscreen::kSeconds);
    }
    world.loadScene("MainScene");
    return qf::Wait::finished();
  }

 private:
  bool waited_ = false;
};
}  // namespace

void Mainscreen::start() { world().startRoutine(object(), std::make_unique<MainscreenRoutine>()); }
