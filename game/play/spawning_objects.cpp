/*
 * Directs one attempt at a level, from loading to the win. Loading turns the level catalogue into
 * templates and band parts and stops with a SceneError on a mismatch; start then resets the shared
 * game state and sets it going. The routines for the score and the waves are only made here, and
 * the caller has to start them. A win goes through goalReached, a timed moment and afterWin to
 * whenLevelComplete, which may have to wait for an interstitial to close. Both ways of ending the
 * field, holding it still or removing it, share cleanUp.
 */
#include "game/play/spawning_objects.h"

#include <cmath>
#include <cstdlib>

#include "game/choreography/level_choreography.h"
#include "game/choreography/spawning_run.h"
#include "game/play/ending_cue.h"
#include "game/play/moment.h"
#include "game/play/score_timer.h"
#include "game/state/game_state.h"
#include "game/state/level_number.h"
#include "game/state/player_settings.h"
#include "game/state/progress.h"
#include "game/state/sound_switch.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/tween.h"
#include "platform/type_registry.h"
#include "platform/world.h"

// Null until a director's start has put itself into the game state, and again once that object is
// gone, so callers must check.
SpawningObjects* playDirector(const qf::World& world) {
  const qf::SceneObject* o = game::gameState(world).director.get();
  return o ? o->getComponent<SpawningObjects>() : nullptr;
}

// Levels count from 1 and the list from 0: level 3 is entry 2. Level 0 or one past the end gives
// null.
qf::SceneObject* SpawningObjects::levelTemplate(int level) const {
  if (level < 1 || level > static_cast<int>(templates_.size())) return nullptr;
  return templates_[static_cast<size_t>(level - 1)].get();
}

int SpawningObjects::lastLevel() const { return levelCatalogue.lastLevel(); }

// The pointer goes into `bands_`, so it must not be kept across loaded(), which rebuilds that
// list. Null means the level belongs to no band, and callers then leave music, background and
// leaves alone.
const SpawningObjects::BandParts* SpawningObjects::band() const {
  const int index = levelCatalogue.bandOf(game::gameState(world()).level);
  return index >= 0 && static_cast<size_t>(index) < bands_.size()
             ? &bands_[static_cast<size_t>(index)]
             : nullptr;
}

qf::AudioSource* SpawningObjects::entry(size_t index) const {
  return index < audio.size() ? audio[index].get() : nullptr;
}

void SpawningObjects::playAudio(size_t index) {
  if (qf::AudioSource* a = entry(index)) a->play();
}

void SpawningObjects::stopAudio(size_t index) {
  if (qf::AudioSource* a = entry(index)) a->stop();
}

void SpawningObjects::playBandMusic() {
  const BandParts* b = band();
  qf::AudioSource* music = b ? b->music.get() : nullptr;
  if (music && game::soundOn(world().settings())) music->play();
}

// Goes through every band and does not ask the sound setting, so music stops whichever band began
// it.
void SpawningObjects::stopBandMusic() {
  for (const BandParts& b : bands_)
    if (qf::AudioSource* music = b.music.get()) music->stop();
}

void SpawningObjects::soundAsSwitched(qf::AudioSource* source) {
  if (!source) return;
  switch (game::soundSwitch(world().settings())) {
    case game::SoundSwitch::On:
      source->play();
      break;
    case game::SoundSwitch::Off:
      source->stop();
      break;
    case game::SoundSwitch::Neither:
      break;
  }
}

BestScoreLabels SpawningObjects::bestScoreLabels() const {
  return {highestScore, highestscoreoflevelcompletepopup, highestScore_of_All_Level_Complete,
          highestscoreofallLevelCompletepopup};
}

// Needs `levelCatalogue` and `levelTemplates` to be set already. Level n must end up at index n -
// 1, where levelTemplate looks for it, so a level that fails a check throws and is never skipped.
void SpawningObjects::loaded(qf::ReferenceResolver& content) {
  qf::SceneObject* holder = levelTemplates.get();
  if (!holder) throw qf::SceneError("levelTemplates must name the object the templates go under");
  templates_.clear();
  for (int n = 1; n <= levelCatalogue.lastLevel(); ++n) {
    const std::string& file = levelCatalogue.levels[static_cast<size_t>(n - 1)].templateFile;
    qf::SceneObject& templ =
        content.includeObject(file, *holder, {{"name", "level" + std::to_string(n)}});
    const LevelChoreography* c = templ.getComponent<LevelChoreography>();
    const std::string which = "level" + std::to_string(n) + " ('" + templ.path() + "')";
    if (!c) throw qf::SceneError(which + " has no LevelChoreography to play");
    // Catches catalogue entries in the wrong order: if the third entry's template plays the script
    // of level 4, loading stops here with both numbers in the message.
    if (c->script.level != n)
      throw qf::SceneError(which + " plays " + c->file + ", the script of level " +
                           std::to_string(c->script.level));
    templates_.emplace_back(&templ);
  }
  // Every wave is a clone of a template here: it keeps the waves' time.
  holder->setTimeGroup(kWaveTime);
  bands_.clear();
  for (size_t i = 0; i < levelCatalogue.bands.size(); ++i) {
    const game::LevelCatalogue::Band& band = levelCatalogue.bands[i];
    const std::string where = levelCatalogue.file + " band " + std::to_string(i + 1);
    // Adds the place in the catalogue to a failed lookup, since the path alone would not tell
    // which band it came from. Bands are counted from 1 in the message, so index 1 reads as band
    // 2.
    auto find = [&](const std::string& path, const char* what) -> qf::SceneObject& {
      try {
        return content.resolve(path);
      } catch (const qf::SceneError& e) {
        throw qf::SceneError(where + " " + what + ": " + e.what());
      }
    };
    BandParts parts;
    parts.background = qf::Sprite{band.background};
    parts.music = find(band.music, "music").getComponent<qf::AudioSource>();
    if (!parts.music.get())
      throw qf::SceneError(where + " music: '" + band.music + "' has no AudioSource");
    for (const game::LevelCatalogue::Leaf& leaf : band.leaves)
      parts.leaves.push_back({&find(leaf.leaf, "leaf"), leaf.gravityScale});
    bands_.push_back(std::move(parts));
  }
}

void SpawningObjects::start() {
  game::GameState& game = game::gameState(world());
  if (game::Advertising* ads = game.ads.get()) ads->hideBanner();
  sceneManager();
  game.director = &object();
  // The listener lives in the game state and can outlast this director, so it holds a handle: an
  // interstitial that closes after the director is gone does nothing.
  game.adListeners.interstitialClosed = [director = qf::Handle<SpawningObjects>(this)] {
    if (SpawningObjects* d = director.get()) d->whenLevelComplete();
  };
  // cleanUp cancels this by the same string, so the two must stay alike or leaves would go on
  // falling after the end.
  world().invokeRepeating(*this, "leavesSpawning", 1.0, 6.0, [this] { leavesSpawning(); });
  // A pause or a held field stops the waves' time; a new attempt must not begin with it still
  // held.
  world().holdTime(kWaveTime, false);
  game.score = 0;
  game.won = false;
  game.lost = false;
  game.completed = false;
  game.ending = {};
  game.speed = game::gameSpeed(world());
  qf::setText(levelText, "LEVEL " + std::to_string(game.level));
  qf::setText(levelCompleteText, "LEVEL " + std::to_string(game.level) + " completed");
  // Comes last, so that the attempt runs only once the score, the flags and the speed are set.
  game.goOn();
}

void SpawningObjects::sceneManager() {
  const BandParts* b = band();
  if (!b) return;
  if (qf::Image* image = bg.get()) image->sprite = b->background;
  soundAsSwitched(b->music.get());
}

std::unique_ptr<qf::Routine> SpawningObjects::Addscore() {
  return world().newRoutine<ScoreTimer>(
      ScoreTimer::Ties{&object(), score, [director = qf::Handle<SpawningObjects>(this)] {
                         if (SpawningObjects* d = director.get()) d->goalReached();
                       }});
}

std::unique_ptr<qf::Routine> SpawningObjects::spawning() {
  return world().newRoutine<SpawningRun>(SpawningRun::Stage{*this, &object(), levelCompleteText});
}

void SpawningObjects::gameOver() { game::gameState(world()).stop(game::AttemptPhase::Over); }

void SpawningObjects::objectDestroy() { cleanUp(true); }

void SpawningObjects::holdField() { cleanUp(false); }

// With `remove` false the obstacles stay in place with their time held; with it true they are
// destroyed. Routines hosted by the director end either way, so whatever should run after the
// ending must be started after this call.
void SpawningObjects::cleanUp(bool remove) {
  gameOver();
  qf::World& w = world();
  w.stopAllRoutines(object());
  w.tweens().cancelAll();
  w.tweens().pauseAll();
  w.cancelInvoke(*this, "leavesSpawning");
  // What is left of the waves does not move on: a drift stops where it is.
  if (!remove) w.holdTime(kWaveTime, true);
  // The list is rebuilt from the active objects tagged "obstacle", so anything noted in it earlier
  // is dropped, and an obstacle that is inactive now is left untouched.
  instantiatedObjects.clear();
  for (qf::SceneObject* o : w.findActiveWithTag("obstacle")) instantiatedObjects.emplace_back(o);
  for (const qf::ObjectRef& ref : instantiatedObjects) {
    qf::SceneObject* o = ref.get();
    if (!o) continue;
    qf::log(o->name());
    if (remove) w.destroy(*o);
    w.tweens().cancel(*o);
    w.tweens().cancelAll();
    w.tweens().pauseAll();
    w.tweens().pause(*o);
  }
}

// The order matters: the field is cleared before the burst and banner appear, and the moment
// starts last because objectDestroy stops every routine on this object.
void SpawningObjects::goalReached() {
  qf::World& w = world();
  game::GameState& game = game::gameState(w);
  objectDestroy();
  // The first pass of the waves and the first score timer run on the character.
  if (qf::SceneObject* character = game.character.get()) {
    w.stopAllRoutines(*character);
    const qf::Vec3 at = character->position();
    EndingCue::afterGoal(w, {at.x, at.y});
  }
  // Saved before the moment begins, so that leaving the scene while it runs does not lose the
  // unlock or the best score.
  keepProgress();
  w.startRoutine(
      object(), std::make_unique<Moment>(winMoment, [director = qf::Handle<SpawningObjects>(this)] {
        if (SpawningObjects* d = director.get()) d->afterWin();
      }));
}

// The last level has no next one to unlock: with 10 levels, winning level 3 unlocks 4 and winning
// level 10 unlocks nothing.
void SpawningObjects::keepProgress() {
  qf::World& w = world();
  const game::GameState& game = game::gameState(w);
  if (game.level < lastLevel()) game::Progress(w.settings()).unlock(levelPlus(game.level, 1));
  if (game.character.get())
    updateBestScore(w, game.level, lastLevel(), bestScoreLabels(), game.score);
}

void SpawningObjects::afterWin() {
  qf::World& w = world();
  game::GameState& game = game::gameState(w);
  // There is no return after completing here: the code below still runs, and a second
  // whenLevelComplete stops at the `completed` flag.
  if (w.network().reachability() == qf::Reachability::NotReachable) {
    qf::log("internet...1");
    whenLevelComplete();
  }
  game::Advertising* ads = game.ads.get();
  // Only a shown interstitial leads back to the completion (when it closes); with none
  // to show, the level completes now.
  const bool interstitialWillShow = ads && ads->interstitialLoaded();
  if (ads) ads->showInterstitial();
  if (!interstitialWillShow) whenLevelComplete();
}

void SpawningObjects::whenLevelComplete() {
  qf::World& w = world();
  game::GameState& game = game::gameState(w);
  // Several paths lead here: afterWin, the interstitial's listener and the method name given to
  // scenes. The flag lets the first one through, and start clears it for the next attempt.
  if (game.completed) return;
  game.completed = true;
  gameOver();
  objectDestroy();
  stopBandMusic();
  const int32_t level = game.level;
  if (level < lastLevel()) {
    soundAsSwitched(entry(4));
    if (qf::SceneObject* popup = levelComplete.get()) popup->setActive(true);
    game::Progress(w.settings()).unlock(levelPlus(level, 1));
  } else if (level == lastLevel()) {
    soundAsSwitched(entry(6));
    if (qf::SceneObject* popup = allLevelComplete.get()) popup->setActive(true);
    // These tweens must start after objectDestroy above, which cancels every tween in the world. A
    // missing star is skipped.
    auto pulse = [&](const qf::ObjectRef& star, float to) {
      if (qf::SceneObject* o = star.get()) {
        qf::TweenSpec params;
        params.kind = qf::TweenKind::Scale;
        params.value = {to, to, 0};
        params.duration = 1;
        params.loop = qf::LoopMode::Times;
        params.times = 5;
        w.tweens().start(*o, params);
      }
    };
    pulse(star2, 1.3f);
    pulse(star1, 1.15f);
    pulse(star3, 1.15f);
  }
  EndingCue::afterCompletion(w);
  qf::SceneObject* character = game.character.get();
  if (character) character->setActive(false);
  qf::setText(currentScore_In_LevelComplete, std::to_string(game.score));
  if (character) updateBestScore(w, level, lastLevel(), bestScoreLabels(), game.score);
}

qf::Vec3 SpawningObjects::spawnleavesposition() {
  qf::World& w = world();
  const float left = w.camera().screenToWorld({-1, 0, 0}).x;
  const int d = static_cast<int>(qf::roundHalfEven(left + 0.7f));
  const int x = w.random().range(d, std::abs(d) + 1);
  const qf::SceneObject* spawn = spawnPosition.get();
  const float y = spawn ? spawn->position().y : 0.0f;
  return {static_cast<float>(x), y, 65};
}

void SpawningObjects::leavesSpawning() {
  const BandParts* b = band();
  if (!b) return;
  for (const BandParts::Leaf& leaf : b->leaves) {
    // Drawn before the leaf is checked, so a missing leaf still uses up its random number and the
    // later draws stay the same.
    const qf::Vec3 at = spawnleavesposition();
    qf::SceneObject* templ = leaf.leaf.get();
    if (!templ) continue;
    qf::SceneObject& clone = world().instantiate(*templ, at);
    // Set on the clone, so the template keeps its own gravity scale and can serve several bands
    // with different ones.
    if (qf::Body* body = clone.getComponent<qf::Body>()) body->gravityScale = leaf.gravityScale;
  }
}
