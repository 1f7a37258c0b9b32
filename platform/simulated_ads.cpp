/*
 * Runs ad loads and shows against a game clock by turning each answer or event into a queued
 * closure with a due tick. Loading, showing, tapping and the player's closing an ad put entries in
 * the queue of one shared Core, and deliver() runs those that have come due, which is when the
 * game's handlers are called. The ads point back to the Core weakly and do nothing on load or show
 * once it is gone. Since time is read from the clock and never waited for, nothing is answered
 * until deliver() is called again.
 */
#include "platform/simulated_ads.h"

#include <algorithm>
#include <array>
#include <utility>

namespace qf {

struct SimulatedAdService::Core {
  struct Pending {
    // In clock ticks; the entry runs in the first deliver() whose time has reached it.
    int64_t due = 0;
    // Breaks ties between entries due at the same tick, so they run in the order they were queued.
    uint64_t seq = 0;
    std::shared_ptr<AdObject> keep;  // the sender stays alive until it is delivered
    std::function<void()> run;
  };

  Core(const NetworkStatus& n, const GameClock* c, Settings s)
      : network(n), clock(c), settings(s) {}

  const NetworkStatus& network;
  // Null until a clock is attached; now() is then 0 and delays vanish, so whatever is queued is
  // due at the next deliver().
  const GameClock* clock;
  Settings settings;
  std::function<void(const std::string&)> trace;
  std::vector<std::string> initializations;
  // Requests waiting for their answer, with the ad that asked; answered ones go.
  std::vector<std::pair<const AdObject*, LoadRecord>> pendingLoads;
  // Indexed by the numeric value of AdKind; at() throws for a kind beyond the three slots.
  std::array<uint64_t, 3> requests{};
  std::vector<Pending> queue;
  uint64_t seq = 0;

  std::shared_ptr<AdObject> showing;
  // Goes up with every show, so that the timed end of an earlier show can tell it is out of date.
  uint64_t showSerial = 0;
  // Weak, so the list does not keep a dropped banner alive; expired entries stay until the next
  // createBanner().
  std::vector<std::weak_ptr<BannerView>> banners;
  std::shared_ptr<RewardBasedVideoAd> rewarded;

  int64_t now() const { return clock ? clock->now() : 0; }
  int64_t after(double seconds) const {
    return now() + (clock ? std::max<int64_t>(0, clock->toTicks(seconds)) : 0);
  }
  void queueAt(int64_t due, std::shared_ptr<AdObject> keep, std::function<void()> run) {
    queue.push_back({due, ++seq, std::move(keep), std::move(run)});
  }
  void note(AdKind kind, const std::string& event) const {
    if (trace) trace(std::string("ad ") + adKindName(kind) + " " + event);
  }
  // Why a load answering now fails; empty when it succeeds.
  std::string failure() const {
    // The network is checked first: with no network and no fill, the answer is "Network error".
    if (network.reachability() == Reachability::NotReachable) return "Network error";
    if (!settings.fill) return "No fill";
    return "";
  }

  void startShow(const std::shared_ptr<AdObject>& ad, double seconds);
  bool finish(bool watched, bool queued);
};

namespace {

// Load state shared by the three kinds.
struct LoadState {
  bool loading = false;
  bool loaded = false;
};

// Records a request and, unless a load is already under way, queues its answer. `state` must be a
// member of `ad`: the closure holds raw pointers to both, and they stay valid because the queue
// entry keeps the ad alive. With a latency of 1 s, requests at 0 s and 0.4 s are both counted and
// traced, but one answer at 1 s serves them both.
template <class Ad>
void beginLoad(SimulatedAdService::Core& core, const std::shared_ptr<Ad>& ad, LoadState& state,
               const AdRequest& request, const std::string& unitId) {
  core.pendingLoads.push_back({ad.get(), {ad->kind(), unitId, request.testDevices}});
  ++core.requests.at(static_cast<size_t>(ad->kind()));
  core.note(ad->kind(), "request");
  if (state.loading) return;  // answered with the load already under way
  state.loading = true;
  SimulatedAdService::Core* c = &core;
  Ad* a = ad.get();
  LoadState* s = &state;
  core.queueAt(core.after(core.settings.latencySeconds), ad, [c, a, s] {
    // The flag and the pending records are cleared before the event is raised, so a handler that
    // loads again at once starts a new load with its own record.
    s->loading = false;
    // This answer serves every request made while the load was under way.
    auto& pending = c->pendingLoads;
    pending.erase(
        std::remove_if(pending.begin(), pending.end(), [a](const auto& p) { return p.first == a; }),
        pending.end());
    // Judged when the answer is due, not when the load was asked: a network lost during the
    // latency fails the load. A failed reload also clears `loaded` from an earlier success.
    const std::string why = c->failure();
    s->loaded = why.empty();
    if (s->loaded) {
      c->note(a->kind(), "loaded");
      a->onAdLoaded.raise(*a, {});
    } else {
      c->note(a->kind(), "failed");
      a->onAdFailedToLoad.raise(*a, AdFailedToLoadEventArgs{why});
    }
  });
}

// Queues `event` of `ad` for the next delivery.
template <class Sender, class Ad, class Args>
void queueEvent(SimulatedAdService::Core& core, const std::shared_ptr<Sender>& ad,
                AdEvent<Args> Ad::*event, const char* name, Args args = {}) {
  SimulatedAdService::Core* c = &core;
  Ad* a = ad.get();
  // Due at the current tick, so events queued one after another reach the game in that order. The
  // closure's raw ad pointer is covered by the shared pointer given to queueAt.
  core.queueAt(core.now(), ad, [c, a, event, name, args] {
    c->note(a->kind(), name);
    (a->*event).raise(*a, args);
  });
}

class SimBanner : public BannerView, public std::enable_shared_from_this<SimBanner> {
 public:
  SimBanner(std::weak_ptr<SimulatedAdService::Core> core, std::string unit)
      : core_(std::move(core)), unit_(std::move(unit)) {}
  const std::string& unitId() const override { return unit_; }
  void load(const AdRequest& request) override {
    if (auto c = core_.lock()) beginLoad(*c, shared_from_this(), state_, request, unit_);
  }
  void show() override { shown_ = true; }
  void hide() override { shown_ = false; }
  // `loaded` changes only when an answer arrives, so a banner being reloaded stays visible
  // meanwhile and goes if the reload fails.
  bool onScreen() const { return state_.loaded && shown_; }

 private:
  std::weak_ptr<SimulatedAdService::Core> core_;
  std::string unit_;
  LoadState state_;
  bool shown_ = true;  // a banner appears as soon as it has loaded, unless hidden
};

class SimInterstitial : public InterstitialAd,
                        public std::enable_shared_from_this<SimInterstitial> {
 public:
  SimInterstitial(std::weak_ptr<SimulatedAdService::Core> core, std::string unit)
      : core_(std::move(core)), unit_(std::move(unit)) {}
  const std::string& unitId() const override { return unit_; }
  void load(const AdRequest& request) override {
    if (auto c = core_.lock()) beginLoad(*c, shared_from_this(), state_, request, unit_);
  }
  bool isLoaded() const override { return state_.loaded; }
  void show() override {
    auto c = core_.lock();
    // One full-screen ad at a time: a show is ignored while another is up, and the load is kept
    // for a later try.
    if (!c || !state_.loaded || c->showing) return;
    state_.loaded = false;  // one show per load
    auto self = shared_from_this();
    // Queued before startShow so that it has the lower sequence number and comes ahead of the
    // timed end even if both fall on the same tick.
    queueEvent(*c, self, &InterstitialAd::onAdOpening, "opening");
    c->startShow(self, c->settings.interstitialSeconds);
  }

 private:
  std::weak_ptr<SimulatedAdService::Core> core_;
  std::string unit_;
  LoadState state_;
};

class SimRewardedVideo : public RewardBasedVideoAd,
                         public std::enable_shared_from_this<SimRewardedVideo> {
 public:
  explicit SimRewardedVideo(std::weak_ptr<SimulatedAdService::Core> core)
      : core_(std::move(core)) {}
  const std::string& unitId() const override { return unit_; }
  void load(const AdRequest& request, const std::string& unitId) override {
    auto c = core_.lock();
    if (!c) return;
    // Taken over even while an earlier load is under way; the answer already queued then serves
    // the new unit as well.
    unit_ = unitId;
    beginLoad(*c, shared_from_this(), state_, request, unit_);
  }
  bool isLoaded() const override { return state_.loaded; }
  void show() override {
    auto c = core_.lock();
    if (!c || !state_.loaded || c->showing) return;
    state_.loaded = false;
    auto self = shared_from_this();
    queueEvent(*c, self, &RewardBasedVideoAd::onAdOpening, "opening");
    queueEvent(*c, self, &RewardBasedVideoAd::onAdStarted, "started");
    c->startShow(self, c->settings.videoSeconds);
  }

 private:
  std::weak_ptr<SimulatedAdService::Core> core_;
  std::string unit_;
  LoadState state_;
};

}  // namespace

// Puts the ad on screen at once and queues its timed end. A length of zero or less queues none, so
// the ad stays until finish() is called for it.
void SimulatedAdService::Core::startShow(const std::shared_ptr<AdObject>& ad, double seconds) {
  showing = ad;
  const uint64_t serial = ++showSerial;
  if (seconds <= 0) return;
  // Plays to its end by itself unless the player closes it first.
  queueAt(after(seconds), ad, [this, serial] {
    // Closing an ad early leaves this entry in the queue, so it must recognise its own show. If a
    // 30 s video starts at 0 s, is closed at 5 s and another starts at 10 s, the entry due at 30 s
    // carries serial 1 while showSerial is 2, and does nothing; the second video ends at 40 s.
    if (showing && showSerial == serial) finish(true, false);
  });
}

// Ends the showing ad: a watched rewarded video pays first. `queued`: the events wait
// for the next delivery (the player's action); otherwise they are delivered now.
bool SimulatedAdService::Core::finish(bool watched, bool queued) {
  if (!showing) return false;
  // Taken off the screen before any event is raised, so a handler of the closing can show another
  // ad. The local pointer keeps the ad alive while events run directly; queued ones get their own
  // copy.
  std::shared_ptr<AdObject> ad = std::move(showing);
  showing.reset();
  std::vector<std::function<void()>> events;
  if (auto* video = dynamic_cast<RewardBasedVideoAd*>(ad.get())) {
    if (watched)
      events.emplace_back([this, video] {
        note(AdKind::Rewarded, "rewarded");
        video->onAdRewarded.raise(*video, AdReward{"reward", 1});
      });
    events.emplace_back([this, video] {
      note(AdKind::Rewarded, "closed");
      video->onAdClosed.raise(*video, {});
    });
  } else if (auto* inter = dynamic_cast<InterstitialAd*>(ad.get())) {
    events.emplace_back([this, inter] {
      note(AdKind::Interstitial, "closed");
      inter->onAdClosed.raise(*inter, {});
    });
  }
  // The reward was added before the closing, and both ways of delivery keep that order.
  for (auto& e : events) {
    if (queued)
      queueAt(now(), ad, std::move(e));
    else
      e();
  }
  return true;
}

SimulatedAdService::SimulatedAdService(const NetworkStatus& network, Settings settings)
    : core_(std::make_shared<Core>(network, nullptr, settings)) {}

SimulatedAdService::SimulatedAdService(const NetworkStatus& network, const GameClock& clock,
                                       Settings settings)
    : core_(std::make_shared<Core>(network, &clock, settings)) {}

SimulatedAdService::~SimulatedAdService() = default;

// Only the address is kept, so the clock must outlive its use here. Entries queued before this
// have a due tick of 0.
void SimulatedAdService::attachClock(const GameClock& clock) { core_->clock = &clock; }

// Changes act at different moments: `fill` when a load is answered, the latency when it is asked
// for, and the lengths when a show starts.
SimulatedAdService::Settings& SimulatedAdService::settings() { return core_->settings; }

void SimulatedAdService::initialize(const std::string& appId) {
  core_->initializations.push_back(appId);
}

AdRequest SimulatedAdService::makeRequest(const std::optional<std::string>& testDevice) {
  AdRequest r;
  if (testDevice) r.testDevices.push_back(*testDevice);
  return r;
}

std::shared_ptr<BannerView> SimulatedAdService::createBanner(const std::string& unitId,
                                                             AdSize /*size*/,
                                                             AdPosition /*position*/) {
  auto banner = std::make_shared<SimBanner>(core_, unitId);
  auto& list = core_->banners;
  // Expired banners are dropped before the new one is added, so the list does not grow when
  // banners are replaced over and over.
  list.erase(std::remove_if(list.begin(), list.end(), [](auto& w) { return w.expired(); }),
             list.end());
  list.push_back(banner);
  return banner;
}

std::shared_ptr<InterstitialAd> SimulatedAdService::createInterstitial(const std::string& unitId) {
  return std::make_shared<SimInterstitial>(core_, unitId);
}

std::shared_ptr<RewardBasedVideoAd> SimulatedAdService::rewardedVideo() {
  // Made on first use and then shared by all callers, so its load state and handlers are common to
  // them. The Core owns it while it holds the Core weakly, which avoids an ownership cycle.
  if (!core_->rewarded) core_->rewarded = std::make_shared<SimRewardedVideo>(core_);
  return core_->rewarded;
}

void SimulatedAdService::deliver() {
  Core& c = *core_;
  const int64_t now = c.now();
  std::vector<Core::Pending> ready, later;
  // Splits the queue by a time read once, so the whole call works with the same tick.
  for (auto& p : c.queue) (p.due <= now ? ready : later).push_back(std::move(p));
  c.queue = std::move(later);  // what the handlers queue now waits for the next call
  // After a long frame several entries may be due together; they run by due time, not by when they
  // were queued. One due at tick 60 goes before one due at tick 90 even if it was queued later.
  std::stable_sort(ready.begin(), ready.end(), [](const Core::Pending& a, const Core::Pending& b) {
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  });
  for (auto& p : ready) p.run();
}

std::optional<AdKind> SimulatedAdService::showing() const {
  if (!core_->showing) return std::nullopt;
  return core_->showing->kind();
}

bool SimulatedAdService::bannerVisible() const {
  // The downcast relies on createBanner() being what fills this list, with SimBanner objects.
  for (auto& w : core_->banners)
    if (auto b = w.lock())
      if (static_cast<const SimBanner&>(*b).onScreen()) return true;
  return false;
}

// The ad stops showing at once, but its events wait for the next deliver(); closeNow() works the
// same way without the reward.
bool SimulatedAdService::watchToEnd() { return core_->finish(true, true); }

bool SimulatedAdService::closeNow() { return core_->finish(false, true); }

bool SimulatedAdService::tapAd() {
  Core& c = *core_;
  // A full-screen ad takes the tap ahead of any banner, and it stays on screen afterwards.
  if (auto video = std::dynamic_pointer_cast<RewardBasedVideoAd>(c.showing)) {
    queueEvent(c, video, &RewardBasedVideoAd::onAdLeavingApplication, "left");
    return true;
  }
  if (auto inter = std::dynamic_pointer_cast<InterstitialAd>(c.showing)) {
    queueEvent(c, inter, &InterstitialAd::onAdLeavingApplication, "left");
    return true;
  }
  // Newest first: of several visible banners, the one created last gets the tap.
  for (auto it = c.banners.rbegin(); it != c.banners.rend(); ++it) {
    auto banner = it->lock();
    if (!banner || !static_cast<const SimBanner&>(*banner).onScreen()) continue;
    // The banner opens its page over the game, leaves for the browser, and closes on return.
    queueEvent(c, banner, &BannerView::onAdOpening, "opening");
    queueEvent(c, banner, &BannerView::onAdLeavingApplication, "left");
    queueEvent(c, banner, &BannerView::onAdClosed, "closed");
    return true;
  }
  return false;
}

const std::vector<std::string>& SimulatedAdService::initializations() const {
  return core_->initializations;
}

std::vector<SimulatedAdService::LoadRecord> SimulatedAdService::pendingLoads() const {
  std::vector<LoadRecord> out;
  for (const auto& p : core_->pendingLoads) out.push_back(p.second);
  return out;
}

uint64_t SimulatedAdService::requestCount(AdKind kind) const {
  return core_->requests.at(static_cast<size_t>(kind));
}

size_t SimulatedAdService::heldRecords() const {
  const Core& c = *core_;
  // Banners that have expired but are not yet pruned still count.
  return c.pendingLoads.size() + c.queue.size() + c.banners.size() + c.initializations.size();
}

void SimulatedAdService::setTrace(std::function<void(const std::string&)> sink) {
  core_->trace = std::move(sink);
}

}  // namespace qf
