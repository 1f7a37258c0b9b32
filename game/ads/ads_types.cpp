#include "game/ads/ad_demo_script.h"
#include "platform/type_registry.h"

void registerAdsTypes(qf::TypeRegistry& types) {
  types.add<AdDemoScript>("AdDemoScript", [](qf::TypeBuilder<AdDemoScript>& b) {
    b.method("HideBannerAd", &AdDemoScript::HideBannerAd)
        .method("ShowInterStitialAd", &AdDemoScript::ShowInterStitialAd);
  });
}
