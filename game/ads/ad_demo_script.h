#pragma once
// The ad controller: lives for the whole run of the app, loads and shows the banner,
// the interstitial and the rewarded video, and turns a reward into an unlock and a
// closed interstitial into the level completion.
#include <cstdint>
#include <memory>
#include <string>

#include "game/state/advertising.h"
#include "platform/ads.h"
#include "platform/component.h"
#include "platform/entity.h"

class AdDemoScript : public qf::Behaviour, public game::Advertising {
 public:
  std::shared_ptr<qf::BannerView> bannerView;
  std::shared_ptr<qf::InterstitialAd> interstitial;
  std::shared_ptr<qf::RewardBasedVideoAd> rewardBasedVideo;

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
  // The device that gets test ads in test mode: 32 hexadecimal digits.
  std::string testDeviceId;
  int32_t UnlockLevelId = 0;

  // The advertising service's published test identifiers, used in test mode.
  static constexpr const char* kTestAppId = "ca-app-pub-3940256099942544~3347511713";
  static constexpr const char* kTestBannerId = "ca-app-pub-3940256099942544/6300978111";
  static constexpr const char* kTestInterstitialId = "ca-app-pub-3940256099942544/1033173712";
  static constexpr const char* kTestRewardedVideoId = "ca-app-pub-3940256099942544/5224354917";

  void awake() override;
  void start() override;

  void RequestBanner();
  void ShowBannerAd();
  void HideBannerAd();
  void RequestInterstitial();
  void ShowInterStitialAd();
  void RequestRewardBasedVideo();
  void ShowRewardedVideoAd();

  // ---- what the menu and the play scene ask of it
  void requestBanner() override { RequestBanner(); }
  void showBanner() override { ShowBannerAd(); }
  void hideBanner() override { HideBannerAd(); }
  bool interstitialLoaded() const override;
  void showInterstitial() override { ShowInterStitialAd(); }
  void showRewardedVideo(int level) override;

  // ---- the service's events
  void HandleRewardBasedVideoLoaded(qf::AdObject& sender, const qf::AdEventArgs& args);
  void HandleRewardBasedVideoFailedToLoad(qf::AdObject& sender,
                                          const qf::AdFailedToLoadEventArgs& args);
  void HandleRewardBasedVideoOpened(qf::AdObject& sender, const qf::AdEventArgs& args);
  void HandleRewardBasedVideoStarted(qf::AdObject& sender, const qf::AdEventArgs& args);
  void HandleRewardBasedVideoRewarded(qf::AdObject& sender, const qf::AdReward& args);
  void HandleRewardBasedVideoClosed(qf::AdObject& sender, const qf::AdEventArgs& args);
  void HandleRewardBasedVideoLeftApplication(qf::AdObject& sender, const qf::AdEventArgs& args);

  void HandleOnAdLoaded(qf::AdObject& sender, const qf::AdEventArgs& args);
  void HandleOnAdFailedToLoad(qf::AdObject& sender, const qf::AdFailedToLoadEventArgs& args);
  void HandleOnAdOpened(qf::AdObject& sender, const qf::AdEventArgs& args);
  void HandleOnAdClosed(qf::AdObject& sender, const qf::AdEventArgs& args);
  void HandleOnAdLeavingApplication(qf::AdObject& sender, const qf::AdEventArgs& args);

  void InterstitialHandleOnAdLoaded(qf::AdObject& sender, const qf::AdEventArgs& args);
  void InterstitialHandleOnAdFailedToLoad(qf::AdObject& sender,
                                          const qf::AdFailedToLoadEventArgs& args);
  void InterstitialHandleOnAdOpened(qf::AdObject& sender, const qf::AdEventArgs& args);
  void InterstitialHandleOnAdClosed(qf::AdObject& sender, const qf::AdEventArgs& args);
  void InterstitialHandleOnAdLeavingApplication(qf::AdObject& sender, const qf::AdEventArgs& args);

 private:
  // The service of the world, or null when the backend has none.
  qf::AdService* service() const;
  // The first step of every request: the request, and the unit for this mode.
  qf::AdRequest buildRequest(qf::AdService& ads) const;
  // Tells the player `text` in the menu's popup, when a menu listens.
  void popUp(const std::string& text) const;
};
