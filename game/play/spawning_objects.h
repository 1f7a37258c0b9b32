#pragma once
// The play scene director: sets the level up, hands out the attempt's two timed
// routines (score timer and wave runner) and performs the endings of an attempt.
#include <array>
#include <memory>
#include <vector>

#include "game/choreography/level_source.h"
#include "game/play/best_score.h"
#include "platform/audio.h"
#include "platform/component.h"
#include "platform/routine.h"
#include "platform/scene_object.h"
#include "platform/sprite.h"
#include "platform/ui.h"

class SpawningObjects : public qf::Behaviour, public choreography::LevelSource {
 public:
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

  // The level templates, for the wave runner.
  qf::SceneObject* levelTemplate(int level) const override;
  int lastLevel() const override;

  void playAudio(size_t entry);
  void stopAudio(size_t entry);
  void stopBandMusic();
  BestScoreLabels bestScoreLabels() const;

 private:
  // A sound the "sound" setting starts when it is on and stops when it is off.
  void soundAsSwitched(size_t entry);

  std::vector<qf::ObjectRef> instantiatedObjects;
};

// The play scene's director in `world` (the one that started last); null when there is none.
SpawningObjects* playDirector(const qf::World& world);
