#include "game/frontend/rating_app.h"

#include "platform/world.h"

void RatingApp::ratingToGame() {
  std::string address;
  // The opener hands the address to the platform as it is; only a store page goes out.
  if (checkedStorePage(storePage.get(), address)) world().urlOpener().open(address);
}
