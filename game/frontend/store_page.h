#pragma once
// The game's page in the app store: one setting, opened by the rate button and put at
// the end of the share text.
#include <string>

#include "platform/component.h"
#include "platform/entity.h"

class StorePage : public qf::Cloneable<StorePage> {
 public:
  std::string address;
};

// Empty when `address` is a store page we are willing to hand to the platform:
// "https://<host>/store/apps/details?id=<package>", nothing more. Otherwise what is wrong.
std::string storePageProblem(const std::string& address);

// The page's address, or nothing (with one log line saying why) when there is no page or
// its address is refused.
bool checkedStorePage(const StorePage* page, std::string& address);
