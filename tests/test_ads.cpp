// The advertising layer: the simulated service on its own, the ad controller in a
// world of its own, and both inside whole simulator runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/ads/ad_demo_script.h"
#include "game/game_config.h"
#include "game/game_types.h"
#include "game/state/game_state.h"
#include "platform/headless_services.h"
#include "platform/log.h"
#include "platform/render/ad_overlay.h"
#include "platform/simulated_ads.h"
#include "platform/world.h"
#include "tests/log_capture.h"
#include "tests/sim_run.h"

namespace {

using qf::AdKind;
using qf::Reachability;
using qf::SimulatedAdService;

const std::string kDevice = "0123456789ABCDEF0123456789abcdef";

// ------------------------------------------------------------------ the service alone

// A service on its own clock; `events` records every delivery as "<kind> <event>".
struct ServiceBench {
  // Every load asked of this service finds a network unless a test calls network.set() first; the
  // service sees the change because it works on this object, not on a copy.
  qf::FixedNetwork network{Reachability::LocalArea};
  // Sixty ticks make a second, so a delay of 1.5 s is 90 calls of tick().
  qf::GameClock clock{60};
  // Must stay declared after network and clock: members are built in the order of declaration, and
  // the service is constructed on both.
  SimulatedAdService ads;
  std::vector<std::string> events;

  // The settings are, in order, whether a load finds an ad, the seconds until a load is answered,
  // and the length of a rewarded video in seconds.
  explicit ServiceBench(SimulatedAdService::Settings s = {}) : ads(network, clock, s) {}

  // Delivers once per tick rather than once at the end, so each event arrives on the very tick it
  // falls due. Events raised between two calls come out with the first tick of the next one.
  void tick(int64_t n = 1) {
    for (int64_t i = 0; i < n; ++i) {
      clock.advance(1);
      ads.deliver();
    }
  }
  // The ad's kind is read from the sender at delivery, so one helper serves all three kinds of ad.
  // The handler keeps a pointer to this bench, which therefore must not be copied or moved once it
  // watches an ad.
  std::function<void(qf::AdObject&, const qf::AdEventArgs&)> note(const std::string& what) {
    return [this, what](qf::AdObject& sender, const qf::AdEventArgs&) {
      events.push_back(std::string(qf::adKindName(sender.kind())) + " " + what);
    };
  }
  void watch(qf::InterstitialAd& ad) {
    ad.onAdLoaded.subscribe(note("loaded"));
    ad.onAdFailedToLoad.subscribe([this](qf::AdObject&, const qf::AdFailedToLoadEventArgs& a) {
      events.push_back("interstitial failed: " + a.message);
    });
    ad.onAdOpening.subscribe(note("opening"));
    ad.onAdClosed.subscribe(note("closed"));
    ad.onAdLeavingApplication.subscribe(note("left"));
  }
  void watch(qf::RewardBasedVideoAd& ad) {
    ad.onAdLoaded.subscribe(note("loaded"));
    ad.onAdFailedToLoad.subscribe([this](qf::AdObject&, const qf::AdFailedToLoadEventArgs& a) {
      events.push_back("rewarded failed: " + a.message);
    });
    ad.onAdOpening.subscribe(note("opening"));
    ad.onAdStarted.subscribe(note("started"));
    // The reward event passes an AdReward instead of AdEventArgs, so note() does not fit and the
    // entry is spelled out.
    ad.onAdRewarded.subscribe(
        [this](qf::AdObject&, const qf::AdReward&) { events.push_back("rewarded rewarded"); });
    ad.onAdClosed.subscribe(note("closed"));
    ad.onAdLeavingApplication.subscribe(note("left"));
  }
  // A failed banner load leaves no entry in events, as no handler is subscribed for it here.
  void watch(qf::BannerView& ad) {
    ad.onAdLoaded.subscribe(note("loaded"));
    ad.onAdOpening.subscribe(note("opening"));
    ad.onAdClosed.subscribe(note("closed"));
    ad.onAdLeavingApplication.subscribe(note("left"));
  }
};

using Events = std::vector<std::string>;

TEST(AdService, EventsWaitForTheNextDeliveryAndKeepTheirOrder) {
  // With no latency a load is due at once, which leaves the delivery itself as the one thing the
  // events still wait for.
  ServiceBench b({true, 0.0, 30.0});
  auto inter = b.ads.createInterstitial("unit-i");
  auto video = b.ads.rewardedVideo();
  EXPECT_EQ(video, b.ads.rewardedVideo()) << "one shared rewarded-video object";
  // The video is loaded before the interstitial, and the expected order of the two loaded events
  // below follows from that.
  video->load(b.ads.makeRequest(std::nullopt), "unit-v");
  inter->load(b.ads.makeRequest(std::nullopt));
  // Subscribing after the load is in time: nothing is delivered inside the call.
  b.watch(*video);
  b.watch(*inter);
  EXPECT_TRUE(b.events.empty());
  EXPECT_FALSE(inter->isLoaded());

  // A handler that shows the video: its events wait for the next delivery.
  inter->onAdLoaded.subscribe([&](qf::AdObject&, const qf::AdEventArgs&) { video->show(); });
  // A bare delivery without moving the clock is enough at zero latency. The opening and started
  // events raised by the handler during this delivery must not slip into it, or the next check
  // would find four entries instead of two.
  b.ads.deliver();
  EXPECT_EQ(b.events, (Events{"rewarded loaded", "interstitial loaded"}));
  EXPECT_EQ(b.ads.showing(), AdKind::Rewarded) << "the video is on screen at once";
  b.tick();
  EXPECT_EQ(b.events, (Events{"rewarded loaded", "interstitial loaded", "rewarded opening",
                              "rewarded started"}));

  b.events.clear();
  // Ending the video frees the screen inside the call, while its two events stay queued until the
  // tick below.
  EXPECT_TRUE(b.ads.watchToEnd());
  EXPECT_TRUE(b.events.empty());
  EXPECT_FALSE(b.ads.covering()) << "the game gets its input back with the close";
  b.tick();
  EXPECT_EQ(b.events, (Events{"rewarded rewarded", "rewarded closed"}));
}

// At 60 ticks a second 1.5 s is 90 ticks: after 89 nothing may have arrived, and the 90th brings
// the answer.
TEST(AdService, ALoadAnswersAfterItsLatencyInGameTime) {
  ServiceBench b({true, 1.5, 30.0});
  auto inter = b.ads.createInterstitial("unit-i");
  b.watch(*inter);
  inter->load(b.ads.makeRequest(std::nullopt));
  b.tick(89);
  EXPECT_TRUE(b.events.empty());
  EXPECT_FALSE(inter->isLoaded());
  b.tick();
  EXPECT_EQ(b.events, (Events{"interstitial loaded"}));
  EXPECT_TRUE(inter->isLoaded());
}

TEST(AdService, AFailedLoadSaysWhy) {
  struct Case {
    Reachability network;
    bool fill;
    std::string expected;
  };
  // The last row has two reasons to fail and expects the network's, so a missing network takes
  // precedence over a missing fill.
  const std::vector<Case> cases = {
      {Reachability::LocalArea, true, "rewarded loaded"},
      {Reachability::Carrier, true, "rewarded loaded"},
      {Reachability::LocalArea, false, "rewarded failed: No fill"},
      {Reachability::NotReachable, true, "rewarded failed: Network error"},
      {Reachability::NotReachable, false, "rewarded failed: Network error"},
  };
  for (const Case& c : cases) {
    ServiceBench b({c.fill, 1.0, 30.0});
    b.network.set(c.network);
    auto video = b.ads.rewardedVideo();
    b.watch(*video);
    video->load(b.ads.makeRequest(std::nullopt), "unit-v");
    // Sixty ticks are exactly the 1.0 s of latency set above, so the answer comes on the last of
    // them.
    b.tick(60);
    EXPECT_EQ(b.events, (Events{c.expected})) << c.expected;
    EXPECT_EQ(video->isLoaded(), c.expected == "rewarded loaded") << c.expected;
  }
}

TEST(AdService, AShownInterstitialCoversTheGameUntilItCloses) {
  ServiceBench b({true, 0.0, 30.0});
  auto inter = b.ads.createInterstitial("unit-i");
  b.watch(*inter);
  // This early show must leave no trace at all: the handlers are already subscribed, and the list
  // at the end of the test begins with the loaded event.
  inter->show();
  EXPECT_FALSE(b.ads.covering()) << "nothing loaded, nothing shown";
  inter->load(b.ads.makeRequest(std::nullopt));
  b.tick();
  inter->show();
  EXPECT_EQ(b.ads.showing(), AdKind::Interstitial);
  EXPECT_FALSE(inter->isLoaded()) << "one show per load";
  // Ten seconds pass, in which the opening event is delivered on the first tick and nothing closes
  // the ad by itself.
  b.tick(600);
  EXPECT_TRUE(b.ads.covering()) << "an interstitial stays until it is closed";
  EXPECT_TRUE(b.ads.tapAd());
  // The tap and the close happen between two deliveries, so both events arrive with the next tick,
  // in the order they were raised.
  EXPECT_TRUE(b.ads.closeNow());
  EXPECT_FALSE(b.ads.closeNow()) << "one close per show";
  b.tick();
  EXPECT_EQ(b.events, (Events{"interstitial loaded", "interstitial opening", "interstitial left",
                              "interstitial closed"}));
}

// The three endings differ in who stops the video: a command that plays it out, an early close, or
// its own length running down. A reward comes before the close in the first and last, and is
// absent in the second.
TEST(AdService, ARewardedVideoPaysOnlyWhenItPlaysToItsEnd) {
  enum class End { Watch, CloseEarly, RunOut };
  struct Case {
    End end;
    Events after;
  };
  const std::vector<Case> cases = {
      {End::Watch, {"rewarded rewarded", "rewarded closed"}},
      {End::CloseEarly, {"rewarded closed"}},
      {End::RunOut, {"rewarded rewarded", "rewarded closed"}},
  };
  for (const Case& c : cases) {
    ServiceBench b({true, 0.0, 5.0});
    auto video = b.ads.rewardedVideo();
    video->load(b.ads.makeRequest(std::nullopt), "unit-v");
    b.tick();
    // Subscribing after the load was delivered keeps the loaded event out of the list, so it
    // starts with the opening.
    b.watch(*video);
    video->show();
    b.tick();
    ASSERT_EQ(b.events, (Events{"rewarded opening", "rewarded started"}));
    b.events.clear();
    if (c.end == End::Watch) b.ads.watchToEnd();
    if (c.end == End::CloseEarly) b.ads.closeNow();
    // The video lasts 5 s, or 300 ticks. One tick has passed since the show, 298 more make 299,
    // and the single tick below reaches 300. The other two endings need one tick to deliver what
    // they queued.
    b.tick(c.end == End::RunOut ? 298 : 1);
    if (c.end == End::RunOut) {
      EXPECT_TRUE(b.events.empty()) << "still playing 1/60 s before its end";
      b.tick();
    }
    EXPECT_EQ(b.events, c.after);
    EXPECT_FALSE(b.ads.covering());
    // Another 600 ticks are twice the video's length, so a timer left running after an early end
    // would have fired by now.
    b.tick(600);
    EXPECT_EQ(b.events, c.after) << "no second reward, no second close";
  }
}

TEST(AdService, ABannerShowsAtTheBottomWhileLoadedAndNotHidden) {
  ServiceBench b({true, 1.0, 30.0});
  auto banner = b.ads.createBanner("unit-b", qf::AdSize::Banner, qf::AdPosition::Bottom);
  b.watch(*banner);
  // The device id given to the request must turn up in the pending load as a list of one.
  banner->load(b.ads.makeRequest(kDevice));
  ASSERT_EQ(b.ads.pendingLoads().size(), 1u);
  EXPECT_EQ(b.ads.pendingLoads()[0].testDevices, (std::vector<std::string>{kDevice}));
  EXPECT_FALSE(b.ads.bannerVisible());
  // Until the load is answered there is no banner on screen, so a tap finds nothing and reports
  // false.
  EXPECT_FALSE(b.ads.tapAd());
  b.tick(60);
  EXPECT_TRUE(b.ads.bannerVisible());
  EXPECT_FALSE(b.ads.covering()) << "a banner leaves the game its input";
  // The overlay works out the strip's place from the service and the stage; y plus height is its
  // lower edge, which has to meet 800.
  const qf::Rect strip = qf::AdOverlay(&b.ads, gameConfig().stage).bannerRect();
  EXPECT_EQ(strip.y + strip.h, 800);
  banner->hide();
  EXPECT_FALSE(b.ads.bannerVisible());
  banner->show();
  // Showing again after hide() needs no new load, which the request count of 1 at the end
  // confirms. One tap on a banner yields opening, left and closed together, all delivered by the
  // next tick.
  EXPECT_TRUE(b.ads.tapAd());
  b.tick();
  EXPECT_EQ(b.events, (Events{"banner loaded", "banner opening", "banner left", "banner closed"}));
  banner.reset();
  EXPECT_FALSE(b.ads.bannerVisible()) << "a banner nobody keeps is gone";
  EXPECT_TRUE(b.ads.pendingLoads().empty()) << "an answered load is not kept";
  EXPECT_EQ(b.ads.requestCount(AdKind::Banner), 1u);
}

// ------------------------------------------------------------------ the controller

// A world holding nothing but ad controllers, with its log and the service's trace.
class AdControllerTest : public ::testing::Test {
 protected:
  // The order matters: the service must exist before the world, whose Services hold a plain
  // pointer to it, and the clock can be attached only afterwards because the world owns it.
  // Setting the network again undoes what an earlier case in a loop left behind.
  void SetUp() override {
    registerGameTypes(types);
    network.set(Reachability::LocalArea);
    ads = std::make_unique<SimulatedAdService>(network, SimulatedAdService::Settings{});
    qf::Services services;
    services.network = &network;
    services.ads = ads.get();
    world = std::make_unique<qf::World>(types, services, gameConfig().stage, 60);
    ads->attachClock(world->clock());
  }
  // The world goes while its service is still alive. Tests that call SetUp() again must call this
  // first, or the old world would be left pointing at a replaced service. Running it twice does no
  // harm, since resetting an empty pointer does nothing.
  void TearDown() override { world.reset(); }

  // The fields are filled in after the component is added and before the first frame, in time for
  // the controller's start, which makes the first requests. Callers must run a frame before they
  // look for loads.
  AdDemoScript& addController(bool testMode = false) {
    qf::SceneObject& o = world->createObject("AdController");
    auto& c = o.add<AdDemoScript>("AdDemoScript");
    c.AppId = "live-app";
    c.BannerAdId_android = "live-banner";
    c.Interstitial_android = "live-interstitial";
    c.RewardBasedVideo_android = "live-video";
    // A decoy: the identifier test expects the Android banner id, so a controller that picked this
    // one would fail there.
    c.BannerAdId_ios = "ios-banner";
    c.isTestId = testMode;
    c.testDeviceId = kDevice;
    return c;
  }
  // Runs the world one tick per frame, so handlers that react to an answer do so in the frame it
  // arrives; seconds(1) is 60 frames.
  void seconds(double s) {
    for (int64_t i = world->clock().toTicks(s); i > 0; --i) world->frame(1);
  }
  // Counts every request made so far, answered or not, unlike pendingLoads(), which drops a load
  // once it is answered.
  size_t loadsOf(AdKind kind) const { return static_cast<size_t>(ads->requestCount(kind)); }
  // `from` must be a size the log had earlier, as the log only grows during a test.
  Events logSince(size_t from) const { return Events(log.begin() + from, log.end()); }

  qf::FixedNetwork network{Reachability::LocalArea};
  std::unique_ptr<SimulatedAdService> ads;  // fills, answers after 1 s
  qf::TypeRegistry types;
  std::unique_ptr<qf::World> world;
  testlog::LogCapture capture{false};  // the game's lines only
  // Bound to the capture's own lines, so it must be declared after it. SetUp() and TearDown() do
  // not clear it: a test that loops over cases sees the lines of earlier cases too.
  Events& log = capture.lines;
};

TEST_F(AdControllerTest, IdentifiersFollowTheTestSwitch) {
  struct Case {
    bool testMode;
    std::string app, video, interstitial, banner;
    std::vector<std::string> devices;
  };
  // In test mode the fixed identifiers replace the ones set by addController(), and the device id
  // is sent along; in live mode the device list stays empty although testDeviceId is set.
  const std::vector<Case> cases = {
      {false, "live-app", "live-video", "live-interstitial", "live-banner", {}},
      {true,
       "ca-app-pub-3940256099942544~3347511713",
       "ca-app-pub-3940256099942544/5224354917",
       "ca-app-pub-3940256099942544/1033173712",
       "ca-app-pub-3940256099942544/6300978111",
       {kDevice}},
  };
  for (const Case& c : cases) {
    TearDown();  // a fresh world and service per case
    SetUp();
    AdDemoScript& ctl = addController(c.testMode);
    world->frame(1);
    ctl.RequestBanner();
    EXPECT_EQ(ads->initializations(), (Events{c.app}));
    // The default latency is 1 s and just one frame has run, so none of the three loads has been
    // answered and all are still listed in the order they were asked for.
    const auto loads = ads->pendingLoads();
    ASSERT_EQ(loads.size(), 3u);
    // On start: the video first, then the interstitial; the banner when asked.
    EXPECT_EQ(loads[0].kind, AdKind::Rewarded);
    EXPECT_EQ(loads[0].unitId, c.video);
    EXPECT_EQ(loads[1].kind, AdKind::Interstitial);
    EXPECT_EQ(loads[1].unitId, c.interstitial);
    EXPECT_EQ(loads[2].kind, AdKind::Banner);
    EXPECT_EQ(loads[2].unitId, c.banner);
    for (auto& l : loads) EXPECT_EQ(l.testDevices, c.devices) << l.unitId;
  }
}

TEST_F(AdControllerTest, EveryEventIsLoggedWithItsOwnLine) {
  AdDemoScript& ctl = addController();
  world->frame(1);  // start: the video and the interstitial are asked for
  // The loads were made in the first frame and are answered 60 frames later, which is the last
  // frame of this second.
  seconds(1);
  EXPECT_EQ(log, (Events{"HandleRewardBasedVideoLoaded event received",
                         "HandleAdLoaded event received"}));

  size_t from = log.size();
  ctl.RequestBanner();
  seconds(1);
  // No full-screen ad is showing here, so the tap lands on the banner.
  ads->tapAd();
  world->frame(1);
  EXPECT_EQ(logSince(from),
            (Events{"HandleAdLoaded event received", "HandleAdOpened event received",
                    "HandleAdLeavingApplication event received", "HandleAdClosed event received"}));

  from = log.size();
  ctl.ShowInterStitialAd();
  world->frame(1);
  ads->tapAd();
  // The close also makes the controller ask for the next interstitial, whose answer is still
  // pending when the fill is switched off below.
  ads->closeNow();
  world->frame(1);
  EXPECT_EQ(logSince(from),
            (Events{"Show interstitial call...", "HandleAdOpened event received",
                    "HandleAdLeavingApplication event received", "HandleAdClosed event received"}));

  from = log.size();
  ctl.ShowRewardedVideoAd();
  world->frame(1);
  ads->tapAd();
  ads->closeNow();
  world->frame(1);
  EXPECT_EQ(logSince(from),
            (Events{"Show video ad call...", "HandleRewardBasedVideoOpened event received",
                    "HandleRewardBasedVideoStarted event received",
                    "HandleRewardBasedVideoLeftApplication event received",
                    "HandleRewardBasedVideoClosed event received"}));

  from = log.size();
  // The fill is looked up when a load is answered, not when it is made. The interstitial and the
  // video requested at their closes are still pending, so they fail along with the new banner.
  // Their repeat requests fall due a further second later, outside this check.
  ads->settings().fill = false;
  ctl.RequestBanner();
  seconds(1);
  const Events failures = logSince(from);
  EXPECT_EQ(std::count(failures.begin(), failures.end(),
                       "HandleFailedToReceiveAd event received with message: No fill"),
            2)
      << "the banner's, and the interstitial's asked for again at its close";
  EXPECT_EQ(std::count(failures.begin(), failures.end(),
                       "HandleRewardBasedVideoFailedToLoad event received with message: No fill"),
            1);
}

TEST_F(AdControllerTest, AFailedInterstitialOrVideoIsAskedForAgainAtOnceAndABannerIsNot) {
  struct Case {
    Reachability network;
    bool fill;
    std::string message;
  };
  const std::vector<Case> cases = {{Reachability::LocalArea, false, "No fill"},
                                   {Reachability::NotReachable, true, "Network error"}};
  for (const Case& c : cases) {
    TearDown();  // a fresh world and service per case
    SetUp();
    network.set(c.network);
    // Set before the controller's first frame, so even its opening requests fail.
    ads->settings().fill = c.fill;
    AdDemoScript& ctl = addController();
    world->frame(1);
    ctl.RequestBanner();
    // The start makes request 1. After one second it fails and request 2 follows, so the count is
    // always one ahead of the answers: 2, 3 and 4.
    for (size_t answer = 1; answer <= 3; ++answer) {
      seconds(1);
      // Each failure was followed in its own frame by a new request.
      EXPECT_EQ(loadsOf(AdKind::Rewarded), answer + 1) << c.message;
      EXPECT_EQ(loadsOf(AdKind::Interstitial), answer + 1) << c.message;
    }
    EXPECT_EQ(loadsOf(AdKind::Banner), 1u) << "a failed banner is only logged";
    // The log still holds the previous case's lines, but the two cases fail with different
    // messages, so each count covers its own case alone.
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "HandleFailedToReceiveAd event received with message: " + c.message),
              4);  // three interstitials, one banner
    EXPECT_EQ(
        std::count(log.begin(), log.end(),
                   "HandleRewardBasedVideoFailedToLoad event received with message: " + c.message),
        3);
  }
}

TEST_F(AdControllerTest, ASecondControllerGoesAtCreationAndNeverStarts) {
  AdDemoScript& first = addController();
  world->frame(1);
  qf::SceneObject& second = world->createObject("AdController");
  // The returned reference is deliberately not kept: this controller is removed again, so
  // addController(), which writes to its fields and hands it on, is not used.
  second.add<AdDemoScript>("AdDemoScript");
  world->frame(1);
  EXPECT_EQ(game::gameState(*world).ads.get(), &first);
  int controllers = 0;
  world->forEachObject([&](qf::SceneObject& o) {
    if (o.getComponent<AdDemoScript>()) ++controllers;
  });
  EXPECT_EQ(controllers, 1);
  EXPECT_EQ(ads->initializations().size(), 1u);
  // The rewarded-video object is shared, so a second controller's handlers would run beside the
  // first one's and handle each reward twice.
  EXPECT_EQ(ads->rewardedVideo()->onAdRewarded.subscriberCount(), 1u) << "one reward, one flag";
  EXPECT_EQ(ads->pendingLoads().size(), 2u);
}

TEST_F(AdControllerTest, AClosedInterstitialAsksForTheNextBeforeTheLevelCompletes) {
  AdDemoScript& ctl = addController();
  world->frame(1);
  seconds(1);  // loaded
  size_t requestsAtCompletion = 0, completions = 0;
  // Stands in for the level's own listener. It reads the request count at the moment it is called,
  // because after the frame the count could no longer tell which came first.
  game::gameState(*world).adListeners.interstitialClosed = [&] {
    requestsAtCompletion = loadsOf(AdKind::Interstitial);
    ++completions;
  };
  // One request so far, from the start, so the listener must already see two.
  const size_t before = loadsOf(AdKind::Interstitial);
  ctl.ShowInterStitialAd();
  world->frame(1);
  ads->closeNow();
  world->frame(1);
  EXPECT_EQ(completions, 1u);
  EXPECT_EQ(requestsAtCompletion, before + 1);
  EXPECT_EQ(log.back(), "HandleAdClosed event received");
}

TEST_F(AdControllerTest, ShowingWithNothingLoadedOnlyLogsOrAsksForANewVideo) {
  AdDemoScript& ctl = addController();
  world->frame(1);
  // Set to show that a video that could not be shown leaves the chosen level as it was.
  ctl.UnlockLevelId = 5;
  // Of this call and the next, just one logs that there is no banner.
  ctl.HideBannerAd();
  ctl.ShowBannerAd();
  ctl.ShowInterStitialAd();
  ctl.ShowRewardedVideoAd();  // no menu here: no popup, still a new request
  EXPECT_EQ(log, (Events{"Bannerview == null ", "Show interstitial call...", "Ad not Loaded...",
                         "Show video ad call...", "Ad not Loaded..."}));
  EXPECT_EQ(loadsOf(AdKind::Interstitial), 1u);
  // One request from the start and one from the failed show. The interstitial has no such second
  // request, so its count stays at 1.
  EXPECT_EQ(loadsOf(AdKind::Rewarded), 2u);
  EXPECT_FALSE(ads->covering());
  EXPECT_EQ(ctl.UnlockLevelId, 5);
}

TEST_F(AdControllerTest, WithoutAnAdServiceNothingBreaks) {
  qf::Services none;
  // The first world goes before its replacement is built with empty services, so the controller
  // finds no ad service although the fixture still holds one.
  world.reset();
  world = std::make_unique<qf::World>(types, none, gameConfig().stage, 60);
  AdDemoScript& ctl = addController();
  world->frame(1);
  ctl.RequestBanner();
  ctl.ShowBannerAd();
  ctl.HideBannerAd();
  ctl.RequestInterstitial();
  ctl.ShowInterStitialAd();
  ctl.ShowRewardedVideoAd();
  EXPECT_FALSE(ctl.interstitialLoaded());
  // The lines match those of a service with nothing loaded, so the missing service itself is not
  // reported, and the two request calls log nothing.
  EXPECT_EQ(log, (Events{"Bannerview == null ", "Show interstitial call...", "Ad not Loaded...",
                         "Show video ad call...", "Ad not Loaded..."}));
}

// ------------------------------------------------------------------ whole runs

using simtest::level;
using simtest::run;

// Puts the finger down at half a second and never lifts it: the hold lasts until a script adds a
// release.
const char* kHold = "0.5 press 0 -1.83\n0.5 drag 0 -1.83\n";

// The index of the first output line equal to `line`; npos when none.
size_t lineIndex(const simtest::Run& r, const std::string& line) {
  auto it = std::find(r.lines.begin(), r.lines.end(), line);
  return it == r.lines.end() ? std::string::npos : static_cast<size_t>(it - r.lines.begin());
}

TEST(AdRun, AfterTheWinMomentTheInterstitialShowsAndItsCloseCompletesTheLevel) {
  host::Options o = level(1);
  // The character is held in one place for the whole minute, so it has to survive whatever reaches
  // it.
  o.invulnerable = true;
  o.trace = true;
  // The goal at 59.5 s, the win moment to 60.5 s, then the ad; the finger lifts behind it.
  const auto r = run(o, std::string(kHold) +
                            "60 state\n60.6 state\n61 release\n61.5 state\n"
                            "62 ad close\n62.1 state\n");
  // One entry per state command in script order, here for 60, 60.6, 61.5 and 62.1 s.
  const auto s = r.states();
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0]["ad"], nullptr) << "the win moment comes first";
  EXPECT_EQ(s[0]["popups"], nlohmann::json::array());
  EXPECT_EQ(s[0]["settings"]["Quillfen_Level_is_Unlocked_1"], 1) << "kept at the goal";
  EXPECT_DOUBLE_EQ(r.timeOf("Show interstitial call..."), 60.5);
  // timeOf() gives a negative time for a line that was never logged.
  EXPECT_LT(r.timeOf("Ad not Loaded..."), 0);
  EXPECT_EQ(s[1]["ad"], "interstitial");
  EXPECT_EQ(s[2]["popups"], nlohmann::json::array()) << "the release went to the ad";
  EXPECT_EQ(s[2]["score"], 60) << "nothing counts behind the ad";

  EXPECT_EQ(s[3]["ad"], nullptr);
  EXPECT_EQ(s[3]["popups"], nlohmann::json::array({"LevelCompletePopUp"}));
  EXPECT_EQ(s[3]["labels"]["currentScore_In_LevelComplete"], "60");
  EXPECT_EQ(s[3]["settings"]["Quillfen_Level_highestScore_1"], 60);
  // The close at 62 s is delivered on the next tick, and 62 + 1/60 rounds to 62.017.
  EXPECT_DOUBLE_EQ(r.timeOf("HandleAdClosed event received"), 62.017);
  EXPECT_NE(lineIndex(r, "# 62.017 ad interstitial closed"), std::string::npos);
}

TEST(AdRun, TheBackKeyDuringAnAdDoesWhatItsCloseButtonDoes) {
  // The interstitial's close button works 3 s after it shows: the back key before that
  // does nothing, after it closes the ad, and never leaves the level.
  host::Options o = level(1);
  o.invulnerable = true;
  // The ad shows at 60.5 s, so its button works from 63.5 s: the key at 61 s comes too early, the
  // one at 64 s closes the ad.
  const auto r = run(o, std::string(kHold) + "61 back\n61.1 state\n64 back\n64.1 state\n");
  const auto s = r.states();
  EXPECT_EQ(s[0]["scene"], "GamePlay");
  EXPECT_EQ(s[0]["ad"], "interstitial");
  EXPECT_EQ(s[1]["scene"], "GamePlay");
  EXPECT_EQ(s[1]["ad"], nullptr);
  EXPECT_EQ(s[1]["popups"], nlohmann::json::array({"LevelCompletePopUp"}));
  EXPECT_DOUBLE_EQ(r.timeOf("HandleAdClosed event received"), 64.017);
  EXPECT_LT(r.timeOf("else"), 0) << "the back key never reached the level";

  // A rewarded video's close button works at once (closed early, it pays nothing).
  const auto v = run({},
                     "3.2 click PlayButton\n3.5 click Level5\n4 click PromptWatch\n"
                     "5 back\n5.1 state\n");
  EXPECT_EQ(v.lastState()["ad"], nullptr);
  EXPECT_EQ(v.lastState()["scene"], "MainScene");
  EXPECT_EQ(v.count("HandleRewardBasedVideoClosed event received"), 1u);
  // Level5's unlock is stored under the number 4, the level before it.
  EXPECT_FALSE(v.lastState()["settings"].contains("Quillfen_Level_is_Unlocked_4"));
}

TEST(AdRun, TheVideoPaysOnceWhenWatchedAndNothingWhenClosedEarly) {
  struct Case {
    std::string end;
    bool unlocked;
  };
  // Each ending is sent twice, at 4.5 and 5.5 s; the second must change nothing and draw a
  // warning.
  for (const Case& c : {Case{"ad watch", true}, Case{"ad close", false}}) {
    host::Options o;
    o.trace = true;
    const auto r = run(o, "3.2 click PlayButton\n3.5 click Level5\n4 click PromptWatch\n4.5 " +
                              c.end + "\n5 state\n5.5 " + c.end + "\n6 state\n");
    const auto s = r.states();
    EXPECT_EQ(s[0]["settings"].contains("Quillfen_Level_is_Unlocked_4"), c.unlocked) << c.end;
    EXPECT_EQ(r.count("HandleRewardBasedVideoClosed event received"), 1u) << c.end;
    const std::string t = r.text();
    size_t rewards = 0;
    // Rewards are counted in the trace, which is why the run switches it on.
    for (size_t at = t.find("ad rewarded rewarded"); at != std::string::npos;
         at = t.find("ad rewarded rewarded", at + 1))
      ++rewards;
    EXPECT_EQ(rewards, c.unlocked ? 1u : 0u) << c.end;
    // A closed video is followed at once by a request for the next one.
    EXPECT_EQ(lineIndex(r, "# 4.517 ad rewarded closed") + 2,
              lineIndex(r, "# 4.517 ad rewarded request"))
        << c.end << "\n"
        << t;
    EXPECT_EQ(s[0]["ad"], nullptr);
    EXPECT_DOUBLE_EQ(r.warningTimeOf(c.end + ": no ad is showing"), 5.5)
        << "the second one finds nothing showing";
  }
}

TEST(AdRun, TheBannerShowsOnTheLockScreenOnly) {
  // The samples fall before the banner's load is answered, after it on the play screen, on the
  // lock screen, and after the back key has left that screen.
  const auto r =
      run({}, "3.5 state\n4.5 state\n5 click PlayButton\n5.5 state\n6 back\n6.5 state\n");
  const auto s = r.states();
  EXPECT_EQ(s[0]["banner"], false) << "still loading";
  EXPECT_EQ(s[1]["banner"], false) << "hidden while the play screen is up";
  EXPECT_EQ(s[2]["banner"], true);
  EXPECT_EQ(s[3]["banner"], false);
}

TEST(AdRun, WithoutANetworkEveryFailedLoadIsAskedForAgain) {
  host::Options o;
  o.network = Reachability::NotReachable;
  // Loads made at the start fail at 1 s and their repeats at 2 s; stopping at 2.5 s ends the run
  // before a third round.
  o.until = 2.5;
  const auto r = run(o, "");
  // The second argument of timeOf() picks the occurrence, counted from 0, so the failure at 2 s is
  // number 1.
  for (double t : {1.0, 2.0}) {
    EXPECT_DOUBLE_EQ(
        r.timeOf("HandleRewardBasedVideoFailedToLoad event received with message: Network error",
                 static_cast<size_t>(t - 1)),
        t);
    EXPECT_DOUBLE_EQ(r.timeOf("HandleFailedToReceiveAd event received with message: Network error",
                              static_cast<size_t>(t - 1)),
                     t);
  }
}

}  // namespace
