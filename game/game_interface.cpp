#include "game/game_interface.h"

#include <cmath>

#include "game/choreography/wave_mark.h"
#include "game/frontend/ui_manager.h"
#include "game/play/controllers.h"
#include "game/play/game_controller.h"
#include "game/play/spawning_objects.h"
#include "game/state/game_manager.h"
#include "game/state/settings_keys.h"
#include "platform/audio.h"
#include "platform/ui.h"

namespace game {
namespace {
double tidy(float v) { return std::round(static_cast<double>(v) * 10000.0) / 10000.0; }
}  // namespace

bool startLevel(qf::World& world, int level, std::string& error) {
  GameManager::selectedLevel = level;
  SpawningObjects::currentLevel = level;
  return world.loadSceneNow("GamePlay", &error);
}

bool attemptUnderWay() { return GameManager::isGameRunning && Controllers::c == 0; }

void pauseAttempt(qf::World& world) {
  if (!attemptUnderWay()) return;
  for (GameController* controller : world.findComponents<GameController>()) {
    if (controller->pendingDestroy()) continue;
    controller->openPausePanel();
    return;
  }
}

bool gameOverShowing() {
  Controllers* player = Controllers::instance.get();
  const qf::SceneObject* popup = player ? player->scorePopUp.get() : nullptr;
  return popup && popup->activeInHierarchy();
}

bool soundOn(const qf::World& world) { return world.settings().getInt(keys::kSound, 0) == 0; }

bool running() { return GameManager::isGameRunning; }
int score() { return SpawningObjects::s; }
int currentLevel() { return SpawningObjects::currentLevel; }

qf::SceneObject* character() {
  Controllers* player = Controllers::instance.get();
  if (!player || !player->object().activeInHierarchy()) return nullptr;
  return &player->object();
}

std::vector<qf::SceneObject*> obstacles(const qf::World& world) {
  return world.findActiveWithTag("obstacle");
}

void describeState(const qf::World& w, nlohmann::ordered_json& j) {
  using nlohmann::ordered_json;
  j["running"] = GameManager::isGameRunning;
  j["score"] = SpawningObjects::s;
  if (Controllers* c = Controllers::instance.get()) {
    const qf::SceneObject& o = c->object();
    const qf::Vec3 p = o.position();
    float angle = qf::toEuler(o.rotation()).z;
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
  if (UIManager* menu = UIManager::instance.get()) {
    if (qf::Label* text = menu->PopUP_text.get()) j["popupText"] = text->text;
    // The menu's two panels that are shown, each level's lock marker and the sound switch.
    ordered_json panels = ordered_json::array();
    for (const qf::ObjectRef* panel : {&menu->PlayScreen, &menu->Lockscreen})
      if (const qf::SceneObject* o = panel->get(); o && o->activeInHierarchy())
        panels.push_back(o->name());
    j["panels"] = panels;
    ordered_json markers = ordered_json::array();
    for (const qf::ObjectRef& marker : menu->lockSystem) {
      const qf::SceneObject* o = marker.get();
      const qf::SceneObject* open = o ? o->child(1) : nullptr;
      markers.push_back(open && open->activeSelf() ? "open" : "locked");
    }
    j["markers"] = markers;
    if (qf::Image* image = menu->sound.get()) j["soundSwitch"] = image->sprite.name;
  }
  ordered_json labels = ordered_json::object();
  if (SpawningObjects* d = SpawningObjects::instance.get()) {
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
    if (Controllers* c = Controllers::instance.get()) put("curretScore", c->curretScore);
  }
  j["labels"] = labels;
  j["obstacles"] = w.findActiveWithTag("obstacle").size();
  j["leaves"] = w.findActiveWithTag("leaves").size();
  // The store's keys are sorted and unique: appended as they come, not looked up one by
  // one (an ordered object's insert searches it, which made a big settings file slow).
  ordered_json settings = ordered_json::object();
  auto& entries = settings.get_ref<ordered_json::object_t&>();
  for (auto& [k, v] : w.settings().all()) entries.ordered_json::object_t::Container::emplace_back(k, v);
  j["settings"] = std::move(settings);
  ordered_json clones = ordered_json::array();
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
