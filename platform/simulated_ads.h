#pragma once
// The advertising service that runs without an ad network: the one the game uses until a
// real SDK is plugged in on a phone build, and the one of the simulator and the tests.
//
// A load answers after a latency of game time: "loaded" when the network is reachable
// and the service fills, otherwise "failed" with "Network error" or "No fill". A shown
// interstitial or rewarded video covers the game (the backend gives it the input) until
// it closes; a rewarded video pays its reward only when it plays to its end, which it
// does by itself after its length unless closed first. A banner shows at the bottom of
// the screen while it is loaded and not hidden; a new banner starts out shown.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads.h"
#include "platform/clock.h"
#include "platform/services.h"
#include "platform/ui.h"

namespace qf {

class SimulatedAdService : public AdService {
 public:
  struct Settings {
    bool fill = true;
    double latencySeconds = 1.0;
    double videoSeconds = 30.0;
    // 0: an interstitial stays until it is closed.
    double interstitialSeconds = 0.0;
  };

  // A load the game asked for that has not been answered yet.
  struct LoadRecord {
    AdKind kind;
    std::string unitId;
    std::vector<std::string> testDevices;
  };

  // The clock may be attached later (the World that owns it is made after its services);
  // until then the service's time stands at 0.
  SimulatedAdService(const NetworkStatus& network, Settings settings);
  SimulatedAdService(const NetworkStatus& network, const GameClock& clock, Settings settings);
  ~SimulatedAdService() override;
  SimulatedAdService(const SimulatedAdService&) = delete;
  SimulatedAdService& operator=(const SimulatedAdService&) = delete;

  void attachClock(const GameClock& clock);
  Settings& settings();

  // ---- AdService
  void initialize(const std::string& appId) override;
  AdRequest makeRequest(const std::optional<std::string>& testDevice) override;
  std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize size,
                                           AdPosition position) override;
  std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId) override;
  std::shared_ptr<RewardBasedVideoAd> rewardedVideo() override;
  void deliver() override;

  // ---- the screen
  // The interstitial or rewarded video on screen, if any.
  std::optional<AdKind> showing() const;
  // While true the ad takes the input: the backend keeps pointer events from the game.
  bool covering() const override { return showing().has_value(); }
  bool bannerVisible() const;

  // ---- the player, in front of the showing ad; false when none is showing
  // Plays it to its end: a rewarded video pays, then closes; an interstitial closes.
  bool watchToEnd();
  // Closes it now; a rewarded video closed early pays nothing.
  bool closeNow();
  // Taps it (or, with none showing, a visible banner): the ad leaves the application.
  bool tapAd();

  // ---- what happened. Only what is still pending is kept, so memory stays flat however
  // long the game runs and however often loads fail.
  const std::vector<std::string>& initializations() const;
  // The loads asked for and not answered yet, in the order they were asked.
  std::vector<LoadRecord> pendingLoads() const;
  // How many loads of `kind` were asked for since the service started.
  uint64_t requestCount(AdKind kind) const;
  // How many records the service holds now (pending loads, queued events, banners,
  // initialisations): what long play must not make grow.
  size_t heldRecords() const;
  // "ad <kind> <event>" for every load asked ("request") and every event delivered
  // (loaded, failed, opening, started, rewarded, closed, left).
  void setTrace(std::function<void(const std::string&)> sink);

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace qf
