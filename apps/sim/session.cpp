#include "apps/sim/session.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "apps/host/install_paths.h"
#include "game/ads/ad_demo_script.h"
#include "game/choreography/wave_mark.h"
#include "game/frontend/ui_manager.h"
#include "game/game_types.h"
#include "game/play/controllers.h"
#include "game/play/spawning_objects.h"
#include "game/state/game_manager.h"
#include "game/state/game_state.h"
#include "platform/ads.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "platform/ui.h"

namespace sim {
namespace {
// Keeps a shared text on one trace line. Backslashes are not doubled, so the result can't always
// be turned back.
std::string escapeNewlines(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

// Rounds to four decimals after widening to double. 0.1f widens to about 0.1000000015, which would
// print with all its digits; scaled it rounds to 1000 and comes back as 0.1.
double tidy(float v) { return std::round(static_cast<double>(v) * 10000.0) / 10000.0; }
}  // namespace

// Keeps the session and not the world, because it is built before the world exists; world() is
// asked for only when something is shared.
class GameSession::TracingShare : public qf::ShareSheet {
 public:
  explicit TracingShare(GameSession& s) : session_(s) {}
  void share(const std::string& subject, const std::string& text) override {
    session_.world().trace("share " + subject + " | " + escapeNewlines(text));
  }

 private:
  GameSession& session_;
};

class GameSession::TracingUrls : public qf::UrlOpener {
 public:
  explicit TracingUrls(GameSession& s) : session_(s) {}
  void open(const std::string& url) override { session_.world().trace("open " + url); }

 private:
  GameSession& session_;
};

// Quitting only raises a flag, so the world is not torn down beneath the game code that asked for
// it.
class GameSession::QuitControl : public qf::AppControl {
 public:
  explicit QuitControl(GameSession& s) : session_(s) {}
  void quit() override {
    session_.world().trace("quit");
    session_.quit_ = true;
  }

 private:
  GameSession& session_;
};

// Statics outlive a session, so they are cleared before anything else. Each service the caller
// left null is then replaced by one held in a member, since Services carries plain pointers and
// the world is built with them.
GameSession::GameSession(const Options& options, qf::Services given, int64_t ticksPerSecond)
    : options_(options), network_(options.network) {
  resetGameState();
  registerGameTypes(types_);
  qf::Services services = given;
  if (!services.settings) {
    if (options.settingsFile)
      settings_ = std::make_unique<qf::FileSettings>(*options.settingsFile);
    else
      settings_ = std::make_unique<qf::MemorySettings>();
    services.settings = settings_.get();
  }
  if (!services.audio) services.audio = &silentAudio_;
  if (!services.network) services.network = &network_;
  // Must come after the network is filled in, because the simulated ads are built on
  // *services.network.
  if (!services.ads) {
    qf::SimulatedAdService::Settings ad;
    ad.fill = options.adsFill;
    ad.latencySeconds = options.adLatency;
    ads_ = std::make_unique<qf::SimulatedAdService>(*services.network, ad);
    services.ads = ads_.get();
  }
  // Also finds a simulated service passed in by the caller. It is null for other ad backends, so
  // every use has to test it.
  simAds_ = dynamic_cast<qf::SimulatedAdService*>(services.ads);
  if (!services.share) {
    share_ = std::make_unique<TracingShare>(*this);
    services.share = share_.get();
  }
  if (!services.urls) {
    urls_ = std::make_unique<TracingUrls>(*this);
    services.urls = urls_.get();
  }
  if (!services.app) {
    app_ = std::make_unique<QuitControl>(*this);
    services.app = app_.get();
  }
  world_ = std::make_unique<qf::World>(types_, services,
                                       ticksPerSecond > 0 ? ticksPerSecond : options.fps,
                                       options.seed);
  world_->setAssetsDir(options.assetsDir.empty() ? host::assetsDir() : options.assetsDir);
  world_->setCollisionEvents(!options.invulnerable);
  // The clock belongs to the world, so this waits until the world is built. Only the session's own
  // ad service is attached here, not one the caller supplied.
  if (ads_) {
    ads_->attachClock(world_->clock());
    ads_->setTrace([this](const std::string& line) { world_->trace(line); });
  }
}

// The world goes first, while the services it was given still exist, and the statics are reset
// last so that whatever its teardown writes is cleared too.
GameSession::~GameSession() {
  world_.reset();
  resetGameState();
}

bool GameSession::start(std::string& error) {
  if (!world_->loadSceneNow("Splash", &error)) return false;
  if (options_.level) {
    // As if the menu had chosen the level.
    GameManager::selectedLevel = *options_.level;
    // Set before the load, so that code running as the scene starts already sees the chosen level.
    SpawningObjects::currentLevel = *options_.level;
    if (!world_->loadSceneNow("GamePlay", &error)) return false;
  }
  return true;
}

// Pointer events are judged and converted with the camera as it stands now; the other inputs are
// queued as closures that look at the game when they run.
void GameSession::post(const ScriptEvent& e) {
  qf::World& w = *world_;
  using K = ScriptEvent::Kind;
  // A showing interstitial or rewarded video takes the input until it closes: the game
  // does not see the pointer (judged as the frame begins), a button tap goes nowhere, and
  // the back key closes the ad as the phone's back key does.
  qf::SimulatedAdService* ads = simAds_;
  const bool covered = ads && ads->covering();
  switch (e.kind) {
    case K::Press:
      if (!covered) w.input().pointerDown(w.camera().worldToScreen({e.x, e.y}));
      break;
    case K::Drag:
      if (!covered) w.input().pointerMove(w.camera().worldToScreen({e.x, e.y}));
      break;
    case K::Release:
      if (!covered) w.input().pointerUp();
      break;
    case K::Back:
      // Asks covering() again instead of using covered, as an ad may have opened or closed by the
      // time this runs.
      w.input().post([&w, ads] {
        if (ads && ads->covering())
          ads->closeNow();
        else
          w.input().setBackPressed(true);
      });
      break;
    case K::Call: {
      // Copied because the closure may run after the event is gone.
      const std::string name = e.name;
      const std::optional<int> arg = e.arg;
      w.input().post([&w, name, arg] {
        // "GameController.openPausePanel" splits at the first dot. Without a dot, npos + 1 wraps
        // to 0 and both parts are the whole name.
        const size_t dot = name.find('.');
        const std::string type = name.substr(0, dot), method = name.substr(dot + 1);
        qf::Component* target = w.findComponentByType(type);
        if (!target) {
          qf::log("call " + name + ": no " + type + " in scene " + w.sceneName());
          return;
        }
        std::string why;
        if (!w.types().invoke(*target, method, arg, &why)) qf::log("call " + name + ": " + why);
      });
      break;
    }
    case K::Click: {
      const std::string name = e.name;
      w.input().post([&w, name, ads] {
        if (ads && ads->covering()) return;
        qf::SceneObject* o = w.findByName(name);
        qf::Button* b = o ? o->getComponent<qf::Button>() : nullptr;
        if (!b) {
          qf::log("click " + name + ": no button of that name in scene " + w.sceneName());
          return;
        }
        w.click(*b);
      });
      break;
    }
    case K::AdWatch:
    case K::AdClose: {
      const bool watch = e.kind == K::AdWatch;
      w.input().post([ads, watch] {
        const char* what = watch ? "ad watch" : "ad close";
        if (!ads) {
          qf::log(std::string(what) + ": this backend's ad service cannot be driven by a script");
          return;
        }
        if (!(watch ? ads->watchToEnd() : ads->closeNow()))
          qf::log(std::string(what) + ": no ad is showing");
      });
      break;
    }
    // These ask for output and not input, so nothing is queued.
    case K::State:
    case K::Screenshot:
      break;
  }
}

// The test runs inside the queued closure, so it judges the attempt as it is at that moment. The
// panel is opened by name through the type registry, and a refusal is only logged.
void GameSession::pauseRunningAttempt() {
  qf::World& w = *world_;
  w.input().post([&w] {
    // Only an attempt under way (the first drag started its score and its waves) has
    // anything to lose; a level still waiting for its first touch stays as it is.
    if (!GameManager::isGameRunning || Controllers::c != 0) return;
    qf::Component* controller = w.findComponentByType("GameController");
    if (!controller) return;
    std::string why;
    if (!w.types().invoke(*controller, "openPausePanel", std::nullopt, &why))
      qf::log("pause: " + why);
  });
}

// ordered_json keeps keys in the order they are added, so that order is part of the output. Parts
// of the scene that are absent give null or a missing key, not an error.
std::string GameSession::stateJson() const {
  using nlohmann::ordered_json;
  qf::World& w = *world_;
  ordered_json j;
  j["scene"] = w.sceneName();
  j["time"] = std::round(w.time() * 1000.0) / 1000.0;
  j["running"] = GameManager::isGameRunning;
  j["score"] = SpawningObjects::s;
  if (Controllers* c = Controllers::instance.get()) {
    const qf::SceneObject& o = c->object();
    const qf::Vec3 p = o.position();
    float angle = qf::toEuler(o.rotation()).z;
    // Brings angles above 180 round to negative ones, so 350 is reported as -10.
    if (angle > 180) angle -= 360;
    j["character"] = {{"position", {tidy(p.x), tidy(p.y), tidy(p.z)}},
                      {"angle", tidy(angle)},
                      {"active", o.activeInHierarchy()}};
  } else {
    j["character"] = nullptr;
  }
  ordered_json popups = ordered_json::array();
  for (qf::SceneObject* o : w.findActiveWithTag("popup")) popups.push_back(o->name());
  j["popups"] = popups;
  if (UIManager* menu = UIManager::instance.get())
    if (qf::Label* text = menu->PopUP_text.get()) j["popupText"] = text->text;
  ordered_json labels = ordered_json::object();
  if (SpawningObjects* d = SpawningObjects::instance.get()) {
    // A label whose handle is empty is left out, which differs from a label with empty text.
    auto put = [&](const char* name, const qf::Handle<qf::Label>& l) {
      if (qf::Label* label = l.get()) labels[name] = label->text;
    };
    put("levelText", d->levelText);
    put("levelCompleteText", d->levelCompleteText);
    put("score", d->score);
    put("highestscoreoflevelcompletepopup", d->highestscoreoflevelcompletepopup);
    put("highestscoreofallLevelCompletepopup", d->highestscoreofallLevelCompletepopup);
    put("highestScore", d->highestScore);
    put("highestScore_of_All_Level_Complete", d->highestScore_of_All_Level_Complete);
    put("currentScore_In_LevelComplete", d->currentScore_In_LevelComplete);
    // This label hangs on the character's component, so it needs both instances to exist.
    if (Controllers* c = Controllers::instance.get()) put("curretScore", c->curretScore);
  }
  j["labels"] = labels;
  j["obstacles"] = w.findActiveWithTag("obstacle").size();
  j["leaves"] = w.findActiveWithTag("leaves").size();
  ordered_json settings = ordered_json::object();
  for (auto& [k, v] : w.settings().all()) settings[k] = v;
  j["settings"] = settings;
  ordered_json clones = ordered_json::array();
  for (auto& root : w.roots()) {
    const WaveMark* mark = root->getComponent<WaveMark>();
    // A root waiting to be destroyed is still in the list, so it is skipped here.
    if (!mark || root->pendingDestroy()) continue;
    const qf::Vec3 p = root->position();
    clones.push_back({{"level", mark->level},
                      {"templateChild", mark->templateChild},
                      {"position", {tidy(p.x), tidy(p.y), tidy(p.z)}}});
  }
  j["clones"] = clones;
  if (simAds_ && simAds_->showing())
    j["ad"] = qf::adKindName(*simAds_->showing());
  else
    j["ad"] = nullptr;
  j["banner"] = simAds_ && simAds_->bannerVisible();
  return j.dump();
}

}  // namespace sim
