#pragma once
// The advertising service: a bottom banner, interstitials and the one shared rewarded
// video, with their events.
//
// Events are queued by the service and handed to the game by deliver(), which the World
// calls once at the start of every frame, in the order they happened. They are never
// delivered inside the call that caused them: a caller may start a load and subscribe
// right after. An adapter for an SDK that reports on another thread queues there and
// delivers here, on the main thread.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qf {

enum class AdKind { Banner, Interstitial, Rewarded };
// "banner", "interstitial", "rewarded".
const char* adKindName(AdKind kind);

// What an ad request carries: the devices that must only ever get test ads.
struct AdRequest {
  std::vector<std::string> testDevices;
};

enum class AdSize { Banner };  // the standard 320 x 50 banner
enum class AdPosition { Top, Bottom };

struct AdEventArgs {};
struct AdFailedToLoadEventArgs {
  std::string message;
};
struct AdReward {
  std::string type;
  double amount = 0;
};

class AdObject;

// One event of an ad object: handlers are called in the order they subscribed, each
// with the sender and the event's arguments.
template <class Args>
class AdEvent {
 public:
  using Handler = std::function<void(AdObject& sender, const Args& args)>;

  void subscribe(Handler handler) { handlers_.push_back(std::move(handler)); }
  size_t subscriberCount() const { return handlers_.size(); }
  // Used by the service when it delivers. A handler that subscribes more during the
  // call is not called for this event.
  void raise(AdObject& sender, const Args& args) const {
    const std::vector<Handler> now = handlers_;
    for (const Handler& h : now)
      if (h) h(sender, args);
  }

 private:
  std::vector<Handler> handlers_;
};

class AdObject {
 public:
  virtual ~AdObject() = default;
  virtual AdKind kind() const = 0;
  virtual const std::string& unitId() const = 0;
};

class BannerView : public AdObject {
 public:
  AdKind kind() const override { return AdKind::Banner; }
  virtual void load(const AdRequest& request) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;

  AdEvent<AdEventArgs> onAdLoaded;
  AdEvent<AdFailedToLoadEventArgs> onAdFailedToLoad;
  AdEvent<AdEventArgs> onAdOpening;
  AdEvent<AdEventArgs> onAdClosed;
  AdEvent<AdEventArgs> onAdLeavingApplication;
};

class InterstitialAd : public AdObject {
 public:
  AdKind kind() const override { return AdKind::Interstitial; }
  virtual void load(const AdRequest& request) = 0;
  virtual bool isLoaded() const = 0;
  virtual void show() = 0;

  AdEvent<AdEventArgs> onAdLoaded;
  AdEvent<AdFailedToLoadEventArgs> onAdFailedToLoad;
  AdEvent<AdEventArgs> onAdOpening;
  AdEvent<AdEventArgs> onAdClosed;
  AdEvent<AdEventArgs> onAdLeavingApplication;
};

class RewardBasedVideoAd : public AdObject {
 public:
  AdKind kind() const override { return AdKind::Rewarded; }
  // The unit of the last load.
  virtual void load(const AdRequest& request, const std::string& unitId) = 0;
  virtual bool isLoaded() const = 0;
  virtual void show() = 0;

  AdEvent<AdEventArgs> onAdLoaded;
  AdEvent<AdFailedToLoadEventArgs> onAdFailedToLoad;
  AdEvent<AdEventArgs> onAdOpening;
  AdEvent<AdEventArgs> onAdStarted;
  AdEvent<AdReward> onAdRewarded;
  AdEvent<AdEventArgs> onAdClosed;
  AdEvent<AdEventArgs> onAdLeavingApplication;
};

class AdService {
 public:
  virtual ~AdService() = default;

  virtual void initialize(const std::string& appId) = 0;
  // A request, registering one test device first when given.
  virtual AdRequest makeRequest(const std::optional<std::string>& testDevice) = 0;
  // A new banner; the caller keeps it, and a banner nobody keeps is gone from the screen.
  virtual std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize size,
                                                   AdPosition position) = 0;
  virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId) = 0;
  // The one rewarded-video object of the service: the same object on every call.
  virtual std::shared_ptr<RewardBasedVideoAd> rewardedVideo() = 0;

  // Hands the queued events to their handlers, in order. Events caused by a handler
  // wait for the next call.
  virtual void deliver() = 0;
  // An interstitial or a rewarded video is on screen: it takes the player's input.
  virtual bool covering() const { return false; }
};

}  // namespace qf
