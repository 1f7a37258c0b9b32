#pragma once
// The play scene director: sets the level up, hands out the attempt's two timed
// routines (score timer and wave runner) and performs the endings of an attempt.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/component.h"
#include "platform/routine.h"
#include "platform/scene_object.h"
#include "platform/sprite.h"
#include "platform/ui.h"

class SpawningObjects : public qf::Behaviour {
 public:
  static inline int32_t currentLevel = 0;
  static inline qf::Handle<SpawningObjects> instance;
  static inline int32_t highScore = 0;
  static inline int32_t high_score = 0;
  static inline int32_t s = 0;

  qf::ObjectRef levelComplete;
  qf::ObjectRef allLevelComplete;
  qf::ObjectRef star1, star2, star3;
  std::array<qf::ObjectRef, 20> levels;  // level1 .. level20
  qf::Handle<qf::Label> levelText;
  qf::Handle<qf::Label> levelCompleteText;
  qf::Handle<qf::Label> score;
  qf::Handle<qf::Label> highestscoreoflevelcompletepopup;
  qf::Handle<qf::Label> highestscoreofallLevelCompletepopup;
  qf::Handle<qf::Label> highestScore;
  qf::Handle<qf::Label> highestScore_of_All_Level_Complete;
  std::vector<qf::Sprite> backGroundarray;
  std::vector<qf::Handle<qf::AudioSource>> audio;
  qf::ObjectRef spawnPosition;
  qf::Handle<qf::Label> currentScore_In_LevelComplete;
  std::vector<qf::ObjectRef> leaves;
  qf::Handle<qf::Image> bg;

  void start() override;
  // Every level template comes with its own choreography.
  void loaded() override;
  void sceneManager();
  std::unique_ptr<qf::Routine> Addscore();
  std::unique_ptr<qf::Routine> spawning();
  void whenLevelComplete();
  void gameOver();
  void objectDestroy();
  qf::Vec3 spawnleavesposition();
  void leavesSpawning();

  // The level template of level n (1..20); null when the scene gave none.
  qf::SceneObject* levelTemplate(int level) const;
  void playAudio(size_t entry);
  void stopAudio(size_t entry);
  bool completed() const { return completed_; }
  // The 60th point makes the attempt a win: from then on nothing ends it in a game over,
  // and the level completes (at once, or when the interstitial closes).
  void attemptWon() { won_ = true; }
  bool won() const { return won_; }

 private:
  [[maybe_unused]] int32_t j = 0;
  std::vector<qf::ObjectRef> instantiatedObjects;
  bool completed_ = false;  // the level completes once per attempt
  bool won_ = false;
};

// Writes a label's text; nothing when the label is gone.
void setText(const qf::Handle<qf::Label>& label, const std::string& text);
