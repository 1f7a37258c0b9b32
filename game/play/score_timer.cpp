#include "game/play/score_timer.h"

#include "game/ads/ad_demo_script.h"
#include "game/state/game_manager.h"
#include "game/state/level_goal.h"
#include "platform/log.h"
#include "platform/world.h"

qf::Wait ScoreTimer::step(qf::World& world) {
  if (state_ == 0) {
    if (!GameManager::isGameRunning) return sixtyPointTest(world);
    state_ = 1;
    SpawningObjects::s += 1;
    if (SpawningObjects* o = owner_.get()) {
      setText(o->score, std::to_string(SpawningObjects::s));
      if (SpawningObjects::s == 60) o->attemptWon();
    }
    return qf::Wait::forSeconds(1);
  }
  if (state_ == 1) {
    if (SpawningObjects* o = owner_.get()) world.startRoutine(o->object(), o->Addscore());
    return sixtyPointTest(world);
  }
  return qf::Wait::finished();
}

qf::Wait ScoreTimer::sixtyPointTest(qf::World& world) {
  state_ = 2;
  if (SpawningObjects::s != kLevelGoalPoints) return qf::Wait::finished();
  qf::log("In 60 seconds......");
  SpawningObjects* director = owner_.get();
  if (world.network().reachability() == qf::Reachability::NotReachable) {
    qf::log("internet...1");
    if (director) director->whenLevelComplete();
  }
  AdDemoScript* ads = AdDemoScript::instance.get();
  // Only a shown interstitial leads back to the completion (when it closes); with none
  // to show, the level completes now.
  const bool interstitialWillShow = ads && ads->interstitialIsLoaded();
  if (ads) ads->ShowInterStitialAd();
  if (!interstitialWillShow && director) director->whenLevelComplete();
  return qf::Wait::finished();
}
