#pragma once
#include "platform/component.h"
#include "platform/entity.h"

// The ad controller that survives scene loads.
class AdDemoScript : public qf::Behaviour {
 public:
  static inline qf::Handle<AdDemoScript> instance;

  void awake() override;
  void HideBannerAd();
  void ShowInterStitialAd();
  // Whether ShowInterStitialAd would show an interstitial now.
  bool interstitialIsLoaded() const;
};
