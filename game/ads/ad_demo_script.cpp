#include "game/ads/ad_demo_script.h"

#include "platform/log.h"

void AdDemoScript::HideBannerAd() { qf::log("Bannerview == null "); }

void AdDemoScript::ShowInterStitialAd() {
  qf::log("Show interstitial call...");
  qf::log("Ad not Loaded...");
}

bool AdDemoScript::interstitialIsLoaded() const { return false; }
