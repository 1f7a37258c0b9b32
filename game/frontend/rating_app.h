#pragma once
#include "game/frontend/store_page.h"
#include "platform/component.h"
#include "platform/entity.h"

// The rate button: opens the game's page in the app store.
class RatingApp : public qf::Behaviour {
 public:
  qf::Handle<StorePage> storePage;  // the one store page setting of the menu

  void ratingToGame();
};
