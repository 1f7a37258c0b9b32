#pragma once
// The ad controller: lives for the whole run of the app, loads and shows the banner,
// the interstitial and the rewarded video, and turns a reward into an unlock and a
// closed interstitial into the level completion.
#include <cstdint>
#include <string>

#include "platform/component.h"
#include "platform/entity.h"

class AdDemoScript : public qf::Behaviour {
 public:
  static inline qf::Handle<AdDemoScript> instance;

  // Settings of the controller's scene object.
  std::string AppId;
  std::string AppId_ios;
  std::string BannerAdId_android;
  std::string Interstitial_android;
  std::string RewardBasedVideo_android;
  std::string BannerAdId_ios;
  std::string Interstitial_ios;
  std::string RewardBasedVideo_ios;
  bool isTestId = false;
  std::string testDeviceId;
  int32_t UnlockLevelId = 0;

  void awake() override;
  void start() override;

  void RequestBanner();
  void ShowBannerAd();
  void HideBannerAd();
  void RequestInterstitial();
  void ShowInterStitialAd();
  void RequestRewardBasedVideo();
  void ShowRewardedVideoAd();

  // Whether ShowInterStitialAd would show an interstitial now.
  bool interstitialIsLoaded() const;
};
