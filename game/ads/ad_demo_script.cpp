/*
 * Runs the game's ads through the world's ad service: requests the banner, interstitial and
 * rewarded video, shows them when the menu or play scene asks, and hands the outcomes back. The
 * first controller to wake registers itself in the game state; one that wakes while it is
 * registered destroys its own object. Start initializes the service, subscribes to the shared
 * rewarded video, then requests it and an interstitial, while the banner waits to be asked for.
 * After either of these two closes or fails to load, its handler requests another. Rewards and
 * closings reach the game through the listeners held in the game state.
 */
#include "game/ads/ad_demo_script.h"

#include "game/state/game_state.h"
#include "game/state/progress.h"
#include "platform/log.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace {

// A handler that reaches the controller through a weak handle: a controller that is gone
// gets no more calls.
template <class Args>
typename qf::AdEvent<Args>::Handler bound(AdDemoScript& self,
                                          void (AdDemoScript::*handler)(qf::AdObject&,
                                                                        const Args&)) {
  // Captured by value, because the returned handler outlives this call and the reference `self`.
  qf::Handle<AdDemoScript> controller(&self);
  return [controller, handler](qf::AdObject& sender, const Args& args) {
    if (AdDemoScript* c = controller.get()) (c->*handler)(sender, args);
  };
}

}  // namespace

// Looked up on each use and not cached. The callers return early on null, so without an ad service
// a request does nothing.
qf::AdService* AdDemoScript::service() const { return world().ads(); }

void AdDemoScript::awake() {
  // The object must outlast the scene that created it, since it holds the loaded ads and the
  // events are bound to it.
  object().setSurviveLoads(true);
  qf::WeakInterface<game::Advertising>& controller = game::gameState(world()).ads;
  // Loading a scene that holds a controller again would make a second one. The registered one
  // stays, with its ads and subscriptions, and the newcomer goes.
  if (controller) {
    world().destroy(object());
    return;
  }
  // From here the rest of the game can reach the controller as game::Advertising, and the test
  // above finds it at the next awake.
  controller = *this;
}

void AdDemoScript::start() {
  qf::AdService* ads = service();
  if (!ads) return;
  ads->initialize(isTestId ? kTestAppId : AppId);
  // The rewarded video is one object shared by all requests, so its events are subscribed here and
  // not in RequestRewardBasedVideo. Subscribing on each request would run the reward handler
  // several times for one reward.
  rewardBasedVideo = ads->rewardedVideo();
  rewardBasedVideo->onAdLoaded.subscribe(bound(*this, &AdDemoScript::HandleRewardBasedVideoLoaded));
  rewardBasedVideo->onAdFailedToLoad.subscribe(
      bound(*this, &AdDemoScript::HandleRewardBasedVideoFailedToLoad));
  rewardBasedVideo->onAdOpening.subscribe(
      bound(*this, &AdDemoScript::HandleRewardBasedVideoOpened));
  rewardBasedVideo->onAdStarted.subscribe(
      bound(*this, &AdDemoScript::HandleRewardBasedVideoStarted));
  rewardBasedVideo->onAdRewarded.subscribe(
      bound(*this, &AdDemoScript::HandleRewardBasedVideoRewarded));
  rewardBasedVideo->onAdClosed.subscribe(bound(*this, &AdDemoScript::HandleRewardBasedVideoClosed));
  rewardBasedVideo->onAdLeavingApplication.subscribe(
      bound(*this, &AdDemoScript::HandleRewardBasedVideoLeftApplication));
  // Requested only after the subscriptions above, so that even a load that ends at once is heard.
  RequestRewardBasedVideo();
  RequestInterstitial();
}

qf::AdRequest AdDemoScript::buildRequest(qf::AdService& ads) const {
  // Only test mode names a test device; otherwise the request carries none.
  if (isTestId) return ads.makeRequest(testDeviceId);
  return ads.makeRequest(std::nullopt);
}

// ---------------------------------------------------------------- requests

void AdDemoScript::RequestBanner() {
  qf::AdService* ads = service();
  if (!ads) return;
  const qf::AdRequest req = buildRequest(*ads);
  const std::string unit = isTestId ? kTestBannerId : BannerAdId_android;
  // Each request makes a new banner, which replaces the one held so far and needs subscriptions of
  // its own.
  bannerView = ads->createBanner(unit, qf::AdSize::Banner, qf::AdPosition::Bottom);
  bannerView->load(req);
  bannerView->onAdLoaded.subscribe(bound(*this, &AdDemoScript::HandleOnAdLoaded));
  bannerView->onAdFailedToLoad.subscribe(bound(*this, &AdDemoScript::HandleOnAdFailedToLoad));
  bannerView->onAdOpening.subscribe(bound(*this, &AdDemoScript::HandleOnAdOpened));
  bannerView->onAdClosed.subscribe(bound(*this, &AdDemoScript::HandleOnAdClosed));
  bannerView->onAdLeavingApplication.subscribe(
      bound(*this, &AdDemoScript::HandleOnAdLeavingApplication));
}

void AdDemoScript::RequestInterstitial() {
  qf::AdService* ads = service();
  if (!ads) return;
  const qf::AdRequest req = buildRequest(*ads);
  const std::string unit = isTestId ? kTestInterstitialId : Interstitial_android;
  // Unlike the rewarded video, every request creates a new interstitial. Events belong to the
  // object, so all five are subscribed again each time, and assigning it gives up the controller's
  // share of the previous ad.
  interstitial = ads->createInterstitial(unit);
  interstitial->load(req);
  interstitial->onAdLoaded.subscribe(bound(*this, &AdDemoScript::InterstitialHandleOnAdLoaded));
  interstitial->onAdFailedToLoad.subscribe(
      bound(*this, &AdDemoScript::InterstitialHandleOnAdFailedToLoad));
  interstitial->onAdOpening.subscribe(bound(*this, &AdDemoScript::InterstitialHandleOnAdOpened));
  interstitial->onAdClosed.subscribe(bound(*this, &AdDemoScript::InterstitialHandleOnAdClosed));
  interstitial->onAdLeavingApplication.subscribe(
      bound(*this, &AdDemoScript::InterstitialHandleOnAdLeavingApplication));
}

void AdDemoScript::RequestRewardBasedVideo() {
  qf::AdService* ads = service();
  if (!ads) return;
  const qf::AdRequest req = buildRequest(*ads);
  const std::string unit = isTestId ? kTestRewardedVideoId : RewardBasedVideo_android;
  // The one shared object; its events were subscribed once at start.
  rewardBasedVideo = ads->rewardedVideo();
  // The unit goes in with the load and not at creation, because the shared object already exists.
  rewardBasedVideo->load(req, unit);
}

// ---------------------------------------------------------------- show and hide

void AdDemoScript::ShowBannerAd() {
  if (bannerView) bannerView->show();
}

void AdDemoScript::HideBannerAd() {
  if (bannerView)
    bannerView->hide();
  else
    qf::log("Bannerview == null ");
}

// False both before the first request, when there is no ad object, and while the ad is still
// loading.
bool AdDemoScript::interstitialLoaded() const { return interstitial && interstitial->isLoaded(); }

void AdDemoScript::ShowInterStitialAd() {
  qf::log("Show interstitial call...");
  if (interstitialLoaded())
    interstitial->show();
  else
    qf::log("Ad not Loaded...");
}

// Shows the video if it is ready. If not, it tells the player and starts a new load, but nothing
// shows that video when it arrives: the loaded handler only logs, so the player has to ask again.
void AdDemoScript::ShowRewardedVideoAd() {
  qf::log("Show video ad call...");
  if (rewardBasedVideo && rewardBasedVideo->isLoaded()) {
    rewardBasedVideo->show();
    return;
  }
  popUp("Failed To Load Reward Based Video! please try again later...");
  RequestRewardBasedVideo();
  qf::log("Ad not Loaded...");
}

void AdDemoScript::showRewardedVideo(int level) {
  // Kept before the video is shown, because the handler takes the level from here and not from the
  // reward. After showRewardedVideo(7) a reward unlocks level 7, and the value stays 7 until
  // another call changes it, even if no video was ready.
  UnlockLevelId = level;
  ShowRewardedVideoAd();
}

void AdDemoScript::popUp(const std::string& text) const {
  // The listener is copied before the call, so it stays whole even if the call replaces the one in
  // the game state. With no menu listening the text is dropped.
  if (const auto tell = game::gameState(world()).adListeners.tellPlayer) tell(text);
}

// ---------------------------------------------------------------- rewarded video

void AdDemoScript::HandleRewardBasedVideoLoaded(qf::AdObject&, const qf::AdEventArgs&) {
  qf::log("HandleRewardBasedVideoLoaded event received");
}

void AdDemoScript::HandleRewardBasedVideoFailedToLoad(qf::AdObject&,
                                                      const qf::AdFailedToLoadEventArgs& args) {
  qf::log("HandleRewardBasedVideoFailedToLoad event received with message: " + args.message);
  RequestRewardBasedVideo();
}

void AdDemoScript::HandleRewardBasedVideoOpened(qf::AdObject&, const qf::AdEventArgs&) {
  qf::log("HandleRewardBasedVideoOpened event received");
}

void AdDemoScript::HandleRewardBasedVideoStarted(qf::AdObject&, const qf::AdEventArgs&) {
  qf::log("HandleRewardBasedVideoStarted event received");
}

void AdDemoScript::HandleRewardBasedVideoRewarded(qf::AdObject&, const qf::AdReward&) {
  // The unlock is stored before the popup and the listener run, so a listener that reads the
  // progress already finds the level open.
  game::Progress(world().settings()).unlock(UnlockLevelId);
  popUp("Level is Unlocked Successfully...");
  if (const auto rewarded = game::gameState(world()).adListeners.rewarded) rewarded();
}

void AdDemoScript::HandleRewardBasedVideoClosed(qf::AdObject&, const qf::AdEventArgs&) {
  qf::log("HandleRewardBasedVideoClosed event received");
  // Closing fetches the next video whether or not a reward was given; the reward arrives as an
  // event of its own.
  RequestRewardBasedVideo();
}

void AdDemoScript::HandleRewardBasedVideoLeftApplication(qf::AdObject&, const qf::AdEventArgs&) {
  qf::log("HandleRewardBasedVideoLeftApplication event received");
}

// ---------------------------------------------------------------- banner

void AdDemoScript::HandleOnAdLoaded(qf::AdObject&, const qf::AdEventArgs&) {
  qf::log("HandleAdLoaded event received");
}

void AdDemoScript::HandleOnAdFailedToLoad(qf::AdObject&, const qf::AdFailedToLoadEventArgs& args) {
  // The banner is not asked for again until the menu is next created.
  qf::log("HandleFailedToReceiveAd event received with message: " + args.message);
}

void AdDemoScript::HandleOnAdOpened(qf::AdObject&, const qf::AdEventArgs&) {
  qf::log("HandleAdOpened event received");
}

void AdDemoScript::HandleOnAdClosed(qf::AdObject&, const qf::AdEventArgs&) {
  qf::log("HandleAdClosed event received");
}

void AdDemoScript::HandleOnAdLeavingApplication(qf::AdObject&, const qf::AdEventArgs&) {
  qf::log("HandleAdLeavingApplication event received");
}

// ---------------------------------------------------------------- interstitial

void AdDemoScript::InterstitialHandleOnAdLoaded(qf::AdObject&, const qf::AdEventArgs&) {
  qf::log("HandleAdLoaded event received");
}

void AdDemoScript::InterstitialHandleOnAdFailedToLoad(qf::AdObject&,
                                                      const qf::AdFailedToLoadEventArgs& args) {
  qf::log("HandleFailedToReceiveAd event received with message: " + args.message);
  RequestInterstitial();
}

void AdDemoScript::InterstitialHandleOnAdOpened(qf::AdObject&, const qf::AdEventArgs&) {
  qf::log("HandleAdOpened event received");
}

void AdDemoScript::InterstitialHandleOnAdClosed(qf::AdObject&, const qf::AdEventArgs&) {
  qf::log("HandleAdClosed event received");
  // The next ad is requested before the listener is told, so `interstitial` already refers to the
  // new ad, not the closed one, when the listener runs.
  RequestInterstitial();
  // The play scene completes its level (once per attempt however often it is told).
  if (const auto closed = game::gameState(world()).adListeners.interstitialClosed) closed();
}

void AdDemoScript::InterstitialHandleOnAdLeavingApplication(qf::AdObject&, const qf::AdEventArgs&) {
  qf::log("HandleAdLeavingApplication event received");
}
