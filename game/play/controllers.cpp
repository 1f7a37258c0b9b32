#include "game/play/controllers.h"

#include <cmath>

#include "game/play/attempt_routines.h"
#include "game/play/ending_cue.h"
#include "game/state/game_manager.h"
#include "game/state/level_number.h"
#include "game/state/settings_keys.h"
#include "platform/log.h"
#include "platform/tween.h"
#include "platform/world.h"

void Controllers::start() {
  c = 1;
  instance = this;
}

void Controllers::onPointerDrag() {
  if (!GameManager::isGameRunning) return;
  qf::World& w = world();
  const qf::Camera& cam = w.camera();
  const float left = cam.screenToWorld({-1, 0, 0}).x;
  const float bottom = cam.screenToWorld({0, 1, 0}).y;
  const qf::Vec2 screen = w.input().pointerScreen();
  const qf::Vec3 p = cam.screenToWorld({screen.x, screen.y, 0});
  auto clamp = [](float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); };
  const float x = clamp(p.x, left + 0.2f, std::abs(left + 0.2f));
  const float y = clamp(p.y, bottom + 0.5f, std::abs(bottom + 0.5f));
  qf::SceneObject& self = object();
  const qf::Vec3 here = self.position();
  mousePosition = {x, y, here.z};

  self.setRotation(qf::fromToRotation({0, 1, 0}, {x - here.x, y - here.y, 0}));
  // The factor overflows to infinity for any positive frame time, so the character lands
  // on the finger in every drag frame; a frame time of 0 leaves it where it is.
  const float t = w.deltaTime() * 1e19f * 1e19f * 1e19f;
  const qf::Vec2 moved = qf::lerpClamped({here.x, here.y}, {x, y}, t);
  self.setPosition({moved.x, moved.y, 0});

  if (qf::SceneObject* hint = tapToHold.get()) hint->setActive(false);
  if (resumeOnDrag_) {
    // The first drag after a resumed pause: the attempt goes on exactly where it stopped.
    resumeOnDrag_ = false;
    w.resumeRoutines(nullptr, isAttemptRoutine);
  }
  if (c == 1) {
    if (SpawningObjects* director = spawn.get()) {
      w.startRoutine(self, director->Addscore());
      w.startRoutine(self, director->spawning());
    }
    c = 0;
  }
}

bool Controllers::won() const {
  const SpawningObjects* director = spawn.get();
  return director && director->won();
}

void Controllers::onPointerRelease() {
  if (!GameManager::isGameRunning || won()) return;
  gameOver();
  const qf::Vec3 at = object().position();
  EndingCue::afterGameOver(world(), EndingCue::Cause::LetGo, {at.x, at.y});
}

void Controllers::onCollisionStart(qf::SceneObject& other) {
  if (other.tag() != "obstacle" || won()) return;
  const qf::Vec2 contact = EndingCue::contactPoint(object(), other);
  gameOver();
  EndingCue::afterGameOver(world(), EndingCue::Cause::Hit, contact);
}

void Controllers::gameOver() {
  qf::World& w = world();
  GameManager::isGameRunning = false;
  if (SpawningObjects* director = spawn.get()) director->objectDestroy();
  SpawningObjects* director = SpawningObjects::instance.get();
  if (w.settings().getInt(keys::kSound, 0) == 0 && director) director->playAudio(5);
  w.stopAllRoutines(object());
  w.tweens().cancelAll();
  object().setActive(false);
  if (qf::SceneObject* popup = scorePopUp.get()) popup->setActive(true);
  setText(curretScore, std::to_string(SpawningObjects::s));
  set_highestScoreForeachLevel(SpawningObjects::s);
  if (director)
    for (size_t i = 0; i < 4; ++i) director->stopAudio(i);
}

void Controllers::set_highestScoreForeachLevel(int score) {
  const int level = SpawningObjects::currentLevel;
  if (level > 20) return;
  qf::SettingsStore& settings = world().settings();
  const std::string key = keys::highestScore(level);
  const int32_t stored = settings.getInt(key, 0);
  SpawningObjects* director = SpawningObjects::instance.get();
  auto show = [&](qf::Handle<qf::Label> SpawningObjects::*label, int value) {
    if (director) setText(director->*label, std::to_string(value));
  };
  const bool newBest = score > stored;
  const int shown = newBest ? SpawningObjects::s : settings.getInt(key, score);
  if (newBest) {
    settings.setInt(key, score);
    if (level == 20) {
      SpawningObjects::high_score = score;
      qf::log(std::to_string(SpawningObjects::high_score));
    } else {
      SpawningObjects::highScore = score;
    }
  }
  if (level == 20) {
    show(&SpawningObjects::highestScore_of_All_Level_Complete, shown);
    show(&SpawningObjects::highestscoreofallLevelCompletepopup, shown);
  }
  show(&SpawningObjects::highestScore, shown);
  show(&SpawningObjects::highestscoreoflevelcompletepopup, shown);
}

void Controllers::nextLevel() {
  SpawningObjects::currentLevel = levelPlus(SpawningObjects::currentLevel, 1);
  GameManager::selectedLevel = SpawningObjects::currentLevel;
  GameManager::isGameRunning = true;
  SpawningObjects::s = 0;
  if (SpawningObjects* director = spawn.get())
    setText(director->levelText, "LEVEL " + std::to_string(SpawningObjects::currentLevel));
  world().loadScene("GamePlay");
}

void Controllers::play() {
  SpawningObjects::s = 0;
  GameManager::isGameRunning = true;
  world().loadScene("GamePlay");
}

void Controllers::ResetPositionandRotationOfPlayer() {
  qf::SceneObject& self = object();
  self.setPosition({0, -1.83f, 0});
  const qf::Quat q = self.rotation();
  self.setRotation(qf::fromToRotation({q.x, q.y, q.z}, {0, 0, 0}));
}
