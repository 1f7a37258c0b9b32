#include "game/ads/ad_demo_script.h"

#include "platform/log.h"
#include "platform/world.h"

void AdDemoScript::awake() {
  object().setSurviveLoads(true);
  if (instance.get()) {
    world().destroy(object());
    return;
  }
  instance = this;
}

void AdDemoScript::HideBannerAd() { qf::log("Bannerview == null "); }

void AdDemoScript::ShowInterStitialAd() {
  qf::log("Show interstitial call...");
  qf::log("Ad not Loaded...");
}

bool AdDemoScript::interstitialIsLoaded() const { return false; }

// Until the advertising service is wired in: nothing to load.
void AdDemoScript::start() {}
void AdDemoScript::RequestBanner() {}
void AdDemoScript::ShowBannerAd() {}
void AdDemoScript::RequestInterstitial() {}
void AdDemoScript::RequestRewardBasedVideo() {}
void AdDemoScript::ShowRewardedVideoAd() { qf::log("Show video ad call..."); }
