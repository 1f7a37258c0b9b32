#pragma once
#include <string>

#include "game/frontend/store_page.h"
#include "platform/component.h"
#include "platform/entity.h"

// The share button: recommends the game through the platform's share sheet.
class SharingControl : public qf::Behaviour {
 public:
  qf::Handle<StorePage> storePage;  // the one store page setting of the menu

  static inline const std::string kSubject = "Check out this game!";
  // The recommendation: two lines, an empty line, then the address (the store page, or
  // the page the game is played on) with nothing after.
  static std::string shareText(const std::string& address);
  // Whether an address the platform gives as its own may go into the text: a web address
  // with no spaces or control characters.
  static bool ownAddressTaken(const std::string& address);

  // Shares at the end of this frame, once per press.
  void ClickShare();
};
