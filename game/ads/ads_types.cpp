/*
 * Registers the ad controller with the type registry, so that a scene can create it by name, fill
 * in its settings and refer to its request, show and hide methods. The identifiers used on Android
 * and the test mode flag are required, while the iOS ones may be left out.
 */
#include <cctype>

#include "game/ads/ad_demo_script.h"
#include "platform/type_registry.h"

namespace {

// The length is compared first, so an empty or short string fails without a scan. Digits of either
// case pass.
bool isHexDigits(const std::string& s, size_t count) {
  if (s.size() != count) return false;
  for (char ch : s)
    if (!std::isxdigit(static_cast<unsigned char>(ch))) return false;
  return true;
}

}  // namespace

void registerAdsTypes(qf::TypeRegistry& types) {
  types.add<AdDemoScript>("AdDemoScript", [](qf::TypeBuilder<AdDemoScript>& b) {
    using A = AdDemoScript;
    b.required("AppId", &A::AppId)
        .field("AppId_ios", &A::AppId_ios)
        .required("BannerAdId_android", &A::BannerAdId_android)
        .required("Interstitial_android", &A::Interstitial_android)
        .required("RewardBasedVideo_android", &A::RewardBasedVideo_android)
        .field("BannerAdId_ios", &A::BannerAdId_ios)
        .field("Interstitial_ios", &A::Interstitial_ios)
        .field("RewardBasedVideo_ios", &A::RewardBasedVideo_ios)
        .required("isTestId", &A::isTestId)
        .field("UnlockLevelId", &A::UnlockLevelId);
    // Read by hand so that a malformed identifier is refused with a SceneError before the field is
    // set: 31 digits fail, and so do 32 characters with a 'g' among them.
    b.custom("testDeviceId", [](A& a, const nlohmann::json& j, qf::ReferenceResolver& r) {
      const std::string id = qf::detail::FieldValue<std::string>::read(j, r);
      if (!isHexDigits(id, 32))
        throw qf::SceneError("expected a device identifier of 32 hexadecimal digits, got '" + id +
                             "'");
      a.testDeviceId = id;
    });
    b.method("RequestBanner", &A::RequestBanner)
        .method("ShowBannerAd", &A::ShowBannerAd)
        .method("HideBannerAd", &A::HideBannerAd)
        .method("RequestInterstitial", &A::RequestInterstitial)
        .method("ShowInterStitialAd", &A::ShowInterStitialAd)
        .method("RequestRewardBasedVideo", &A::RequestRewardBasedVideo)
        .method("ShowRewardedVideoAd", &A::ShowRewardedVideoAd);
  });
}
