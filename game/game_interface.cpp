/*
 * Answers questions about the running game from the world's GameState, its settings and the
 * scene's components, and passes a few requests on to them: start a level, pause, choose a speed,
 * offer replays. Nothing is cached here, so an answer holds for the moment of the call. The play
 * scene is recognised by playDirector and the menu by a live UIManager; describeState uses both to
 * decide which parts its JSON gets.
 */
#include "game/game_interface.h"

#include <cmath>

#include "game/choreography/wave_mark.h"
#include "game/frontend/ui_manager.h"
#include "game/play/controllers.h"
#include "game/play/game_controller.h"
#include "game/play/spawning_objects.h"
#include "game/state/game_state.h"
#include "game/state/player_settings.h"
#include "game/state/sound_switch.h"
#include "platform/audio.h"
#include "platform/ui.h"

namespace game {
namespace {
// Rounds to four decimals in double, so that 0.1f, which widens to 0.10000000149, is written as
// 0.1.
double tidy(float v) { return std::round(static_cast<double>(v) * 10000.0) / 10000.0; }

// Goes by the character reference that Controllers::start sets; null while that reference yields
// no object.
Controllers* player(const qf::World& world) {
  const qf::SceneObject* o = gameState(world).character.get();
  return o ? o->getComponent<Controllers>() : nullptr;
}

// The menu of the scene, when it is the menu.
UIManager* menu(const qf::World& world) {
  // A menu already marked for destruction can still be listed, so it is passed over.
  for (UIManager* m : world.findComponents<UIManager>())
    if (!m->pendingDestroy()) return m;
  return nullptr;
}
}  // namespace

bool startLevel(qf::World& world, int level, std::string& error) {
  // The level is set before the load, because the load happens at once and the new scene may read
  // it while starting. Nothing here puts the old level back when the load fails.
  gameState(world).level = level;
  return world.loadSceneNow("GamePlay", &error);
}

bool attemptUnderWay(const qf::World& world) { return gameState(world).underWay(); }

void pauseAttempt(qf::World& world) {
  if (!attemptUnderWay(world)) return;
  for (GameController* controller : world.findComponents<GameController>()) {
    // The first controller not marked for destruction gets the call and the loop ends, so one
    // pause opens one panel at most.
    if (controller->pendingDestroy()) continue;
    controller->openPausePanel();
    return;
  }
}

bool attemptLost(const qf::World& world) { return gameState(world).lost; }

// This calls the overload that takes the settings, not itself.
bool soundOn(const qf::World& world) { return game::soundOn(world.settings()); }

bool inPlayScene(const qf::World& world) { return playDirector(world) != nullptr; }

std::optional<AttemptEnding> attemptEnding(const qf::World& world) {
  const GameState& game = gameState(world);
  // A recorded cause is not enough: outside the play scene the answer is empty even if the state
  // still holds one.
  if (game.ending.cause == AttemptEnd::Cause::None || !inPlayScene(world)) return std::nullopt;
  AttemptEnding e;
  // None was ruled out above, so whatever is neither Hit nor LetGo is reported as Won. A new cause
  // in AttemptEnd needs its own branch here, or it would count as a win.
  e.cause = game.ending.cause == AttemptEnd::Cause::Hit     ? AttemptEnding::Cause::Hit
            : game.ending.cause == AttemptEnd::Cause::LetGo ? AttemptEnding::Cause::LetGo
                                                            : AttemptEnding::Cause::Won;
  e.score = game.score;
  // Without a character the position keeps its default, and the rest of the ending is still
  // reported.
  if (const qf::SceneObject* c = game.character.get())
    e.character = {c->position().x, c->position().y};
  e.at = game.ending.at;
  e.part = game.ending.part.get();
  return e;
}

void offerReplays(qf::World& world, Replays* replays) { gameState(world).replays = replays; }

int timeScalePercent(const qf::World& world) { return gameState(world).timeScalePercent(); }

int chosenGameSpeed(const qf::World& world) { return gameSpeed(world); }

bool chooseGameSpeed(qf::World& world, int percent) {
  // The check comes before the write, so a refused value such as 85 leaves the stored speed
  // untouched.
  if (!isGameSpeed(percent)) return false;
  setGameSpeed(world, percent);
  return true;
}

bool running(const qf::World& world) { return gameState(world).running(); }
int score(const qf::World& world) { return gameState(world).score; }
int currentLevel(const qf::World& world) { return gameState(world).level; }

qf::SceneObject* character(const qf::World& world) {
  qf::SceneObject* o = gameState(world).character.get();
  return o && o->activeInHierarchy() ? o : nullptr;
}

qf::SceneObject* holdableCharacter(const qf::World& world) {
  const GameState& game = gameState(world);
  // The win is tested on its own, so a won attempt gives null whatever its phase is.
  return game.phase == AttemptPhase::Over || game.won ? nullptr : character(world);
}

std::vector<qf::SceneObject*> obstacles(const qf::World& world) {
  return world.findActiveWithTag("obstacle");
}

// An ordered_json keeps the order in which keys are first written, so the order of these
// statements is the order of the output; moving one changes the `state` line.
void describeState(const qf::World& w, nlohmann::ordered_json& j) {
  using nlohmann::ordered_json;
  const GameState& game = gameState(w);
  j["running"] = game.running();
  j["score"] = game.score;
  if (const Controllers* c = player(w)) {
    const qf::SceneObject& o = c->object();
    const qf::Vec3 p = o.position();
    float angle = qf::toEuler(o.rotation()).z;
    // Brings the upper half of the circle to negative angles: 270 becomes -90, while 180 stays
    // 180.
    if (angle > 180) angle -= 360;
    j["character"] = {{"position", {tidy(p.x), tidy(p.y), tidy(p.z)}},
                      {"angle", tidy(angle)},
                      {"active", o.activeInHierarchy()}};
  } else {
    // The key is written even without a character, so a reader finds null and not a gap.
    j["character"] = nullptr;
  }
  ordered_json popups = ordered_json::array();
  for (qf::SceneObject* o : w.findActiveWithTag("popup")) popups.push_back(o->name());
  j["popups"] = popups;
  // These keys exist only while there is a menu, and the two texts and the sound switch only when
  // their handles yield an object.
  if (const UIManager* m = menu(w)) {
    if (qf::Label* text = m->PopUP_text.get()) j["popupText"] = text->text;
    if (qf::Label* text = m->videoPromptText.get()) j["promptText"] = text->text;
    // The menu's two panels that are shown, each level's lock marker and the sound switch.
    ordered_json panels = ordered_json::array();
    for (const qf::ObjectRef* panel : {&m->PlayScreen, &m->Lockscreen})
      if (const qf::SceneObject* o = panel->get(); o && o->activeInHierarchy())
        panels.push_back(o->name());
    j["panels"] = panels;
    ordered_json markers = ordered_json::array();
    for (const qf::ObjectRef& marker : m->lockSystem) {
      const qf::SceneObject* o = marker.get();
      const qf::SceneObject* open = o ? o->child(1) : nullptr;
      // Reads the look's own flag, so hiding the lock screen around it does not make an open level
      // read as locked. A marker or child that is gone counts as locked and still takes its place,
      // which keeps entry k on level k + 1.
      markers.push_back(open && open->activeSelf() ? "open" : "locked");
    }
    j["markers"] = markers;
    if (qf::Image* image = m->sound.get()) j["soundSwitch"] = image->sprite.name;
  }
  ordered_json labels = ordered_json::object();
  if (const SpawningObjects* d = playDirector(w)) {
    // A handle that yields no label adds no key, so readers must expect any of these names to be
    // absent.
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
    if (const Controllers* c = player(w)) put("curretScore", c->curretScore);
  }
  j["labels"] = labels;
  j["obstacles"] = w.findActiveWithTag("obstacle").size();
  j["leaves"] = w.findActiveWithTag("leaves").size();
  // The store's keys are sorted and unique: appended as they come, not looked up one by
  // one (an ordered object's insert searches it, which made a big settings file slow).
  ordered_json settings = ordered_json::object();
  // get_ref needs the value to be an object already, which is why `settings` is created with
  // object(); on a null value it would throw.
  auto& entries = settings.get_ref<ordered_json::object_t&>();
  // Naming the base container's emplace_back goes around the duplicate check of the ordered map,
  // so a repeated key would be written twice. Only the store's unique keys make this correct.
  for (auto& [k, v] : w.settings().all())
    entries.ordered_json::object_t::Container::emplace_back(k, v);
  j["settings"] = std::move(settings);
  ordered_json clones = ordered_json::array();
  // Only top-level objects are looked at: a WaveMark further down a tree is not listed.
  for (auto& root : w.roots()) {
    const WaveMark* mark = root->getComponent<WaveMark>();
    if (!mark || root->pendingDestroy()) continue;
    const qf::Vec3 p = root->position();
    clones.push_back({{"level", mark->level},
                      {"templateChild", mark->templateChild},
                      {"position", {tidy(p.x), tidy(p.y), tidy(p.z)}}});
  }
  j["clones"] = clones;
  // The audio sources that are playing now, music included, in scene order.
  ordered_json sounds = ordered_json::array();
  for (const qf::AudioSource* source : w.findComponents<qf::AudioSource>())
    if (!source->pendingDestroy() && source->isPlaying()) sounds.push_back(source->object().name());
  j["sounds"] = sounds;
}

}  // namespace game
