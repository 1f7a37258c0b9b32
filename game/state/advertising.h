#pragma once
// How the menu and the play scene reach the ad controller, and how it answers them,
// without any of them knowing the others.
#include <functional>
#include <string>

namespace game {

// What the menu and the play scene ask of the ad controller.
class Advertising {
 public:
  virtual void requestBanner() = 0;
  virtual void showBanner() = 0;
  virtual void hideBanner() = 0;
  // Whether showInterstitial would show one now.
  virtual bool interstitialLoaded() const = 0;
  virtual void showInterstitial() = 0;
  // The rewarded video that unlocks `level` when it pays out.
  virtual void showRewardedVideo(int level) = 0;

 protected:
  ~Advertising() = default;
};

// What the ad controller tells the scene that listens: each is set by the scene as it
// starts and holds that scene's parts weakly, so a scene that has gone hears nothing.
struct AdListeners {
  // The interstitial was closed: the play scene's level completes.
  std::function<void()> interstitialClosed;
  // A rewarded video paid out (its level is unlocked): the menu shows its lock markers again.
  std::function<void()> rewarded;
  // Something to tell the player (a video that failed to load, a level unlocked): the menu's popup.
  std::function<void(const std::string&)> tellPlayer;
};

}  // namespace game
