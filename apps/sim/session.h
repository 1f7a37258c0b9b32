#pragma once
// One run of the game for a backend that is driven by input scripts: the simulator, the
// desktop game's scripted runs and the web page's test hook all use it.
#include <memory>
#include <string>

#include "apps/sim/options.h"
#include "apps/sim/script.h"
#include "platform/headless_services.h"
#include "platform/services.h"
#include "platform/simulated_ads.h"
#include "platform/type_registry.h"
#include "platform/world.h"

namespace sim {

class GameSession {
 public:
  // `given` services replace the headless ones (the desktop passes its audio, share
  // sheet, ...). `ticksPerSecond` 0 means one tick per frame at options.fps.
  GameSession(const Options& options, qf::Services given = {}, int64_t ticksPerSecond = 0);
  ~GameSession();

  // Loads the first scene (or, with --level, the play scene as the menu would). False
  // with a message when the content is bad.
  bool start(std::string& error);

  qf::World& world() { return *world_; }
  // The simulated advertising service (the session's own, or a given one of that kind);
  // null when the backend gave another kind.
  qf::SimulatedAdService* ads() { return simAds_; }
  const Options& options() const { return options_; }

  // Queues a script event into the next frame's input. State and screenshot events are
  // the caller's.
  void post(const ScriptEvent& event);
  std::string stateJson() const;
  // What a backend does when its window or page goes out of sight: an attempt under way
  // opens the pause panel, as the pause button would (in the next frame's input phase).
  void pauseRunningAttempt();
  bool quitRequested() const { return quit_; }

 private:
  class TracingShare;
  class TracingUrls;
  class QuitControl;

  Options options_;
  qf::TypeRegistry types_;
  std::unique_ptr<qf::SettingsStore> settings_;
  qf::SilentAudio silentAudio_;
  qf::FixedNetwork network_;
  std::unique_ptr<qf::ShareSheet> share_;
  std::unique_ptr<qf::UrlOpener> urls_;
  std::unique_ptr<qf::AppControl> app_;
  std::unique_ptr<qf::SimulatedAdService> ads_;
  qf::SimulatedAdService* simAds_ = nullptr;
  std::unique_ptr<qf::World> world_;
  bool quit_ = false;
};

}  // namespace sim
