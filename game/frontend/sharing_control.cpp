#include "game/frontend/sharing_control.h"

#include <memory>

#include "platform/diagnostics.h"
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
    // A copy with an address of its own (the web page) recommends itself; the others the
    // store page.
    std::string address = world.shareSheet().ownAddress();
    if (!address.empty() && !SharingControl::ownAddressTaken(address)) {
      qf::warn("share: the page's own address is refused (" + address.substr(0, 80) +
               "); the store page is shared");
      address.clear();
    }
    if (owner && (!address.empty() || checkedStorePage(owner->storePage.get(), address))) {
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

bool SharingControl::ownAddressTaken(const std::string& address) {
  const bool web = address.rfind("https://", 0) == 0 || address.rfind("http://", 0) == 0;
  if (!web || address.size() > 2048) return false;
  for (const char ch : address) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7f) return false;
  }
  return true;
}

void SharingControl::ClickShare() {
  world().startRoutine(object(), std::make_unique<TakeSSAndShare>(*this));
}
