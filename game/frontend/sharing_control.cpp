#include "game/frontend/sharing_control.h"

#include <memory>

#include "platform/log.h"
#include "platform/routine.h"
#include "platform/world.h"

namespace {
// Waits for the end of the frame (the frame has been drawn), then opens the share sheet.
class TakeSSAndShare : public qf::Routine {
 public:
  explicit TakeSSAndShare(SharingControl& owner) : owner_(&owner) {}

  qf::Wait step(qf::World& world) override {
    if (!waited_) {
      waited_ = true;
      return qf::Wait::endOfFrame();
    }
    SharingControl* owner = owner_.get();
    std::string address;
    if (owner && checkedStorePage(owner->storePage.get(), address)) {
      qf::log("Shared...");
      world.shareSheet().share(SharingControl::kSubject, SharingControl::shareText(address));
    }
    return qf::Wait::finished();
  }

 private:
  qf::Handle<SharingControl> owner_;
  bool waited_ = false;
};
}  // namespace

std::string SharingControl::shareText(const std::string& address) {
  return "Check this out!\nI have found this exciting game\n\n" + address;
}

void SharingControl::ClickShare() {
  world().startRoutine(object(), std::make_unique<TakeSSAndShare>(*this));
}
