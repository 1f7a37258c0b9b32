#pragma once
// The play scene director: sets the level up, hands out the attempt's two timed
// routines (score timer and wave runner) and performs the endings of an attempt.
#include <memory>
#include <vector>

#include "game/choreography/level_source.h"
#include "game/play/best_score.h"
#include "game/state/level_catalogue.h"
#include "platform/audio.h"
#include "platform/component.h"
#include "platform/routine.h"
#include "platform/scene_object.h"
#include "platform/sprite.h"
#include "platform/time_group.h"
#include "platform/ui.h"

// The time the waves keep: it stands still while an attempt is paused (until the player
// holds the character again) and once it has ended in a game over.
constexpr qf::TimeGroup kWaveTime = 1;

class SpawningObjects : public qf::Behaviour, public choreography::LevelSource {
 public:
  qf::ObjectRef levelComplete;
  qf::ObjectRef allLevelComplete;
  qf::ObjectRef star1, star2, star3;
  // The levels (levels/catalogue.json), and the inactive object their templates are
  // built under when the scene loads.
  game::LevelCatalogue levelCatalogue;
  qf::ObjectRef levelTemplates;
  qf::Handle<qf::Label> levelText;
  qf::Handle<qf::Label> levelCompleteText;
  qf::Handle<qf::Label> score;
  qf::Handle<qf::Label> highestscoreoflevelcompletepopup;
  qf::Handle<qf::Label> highestscoreofallLevelCompletepopup;
  qf::Handle<qf::Label> highestScore;
  qf::Handle<qf::Label> highestScore_of_All_Level_Complete;
  // The play scene's sounds: entry 4 the level complete, 5 the game over, 6 all levels
  // complete (the band music before them, for the pause to silence everything).
  std::vector<qf::Handle<qf::AudioSource>> audio;
  qf::ObjectRef spawnPosition;
  qf::Handle<qf::Label> currentScore_In_LevelComplete;
  qf::Handle<qf::Image> bg;
  // Seconds of the win: the goal reached and the field cleared, before the interstitial
  // and the level-complete popup.
  double winMoment = 1.0;

  void start() override;
  // Builds the level templates from the catalogue (each with its own choreography) and
  // finds each band's music and leaves.
  void loaded(qf::ReferenceResolver& content) override;
  void sceneManager();
  std::unique_ptr<qf::Routine> Addscore();
  std::unique_ptr<qf::Routine> spawning();
  void whenLevelComplete();
  void gameOver();
  void objectDestroy();
  // The same clean-up at a game over, but the obstacles stay on the field, held still,
  // as they were when the attempt ended.
  void holdField();
  // The goal's point: the attempt is won and over. The field clears, the progress is
  // kept, and after the win moment the interstitial (when one is loaded) and the level
  // completion follow.
  void goalReached();
  qf::Vec3 spawnleavesposition();
  void leavesSpawning();

  // The level templates, for the wave runner.
  qf::SceneObject* levelTemplate(int level) const override;
  int lastLevel() const override;

  // Entry `index` of `audio`; null when there is none.
  qf::AudioSource* entry(size_t index) const;
  void playAudio(size_t index);
  void stopAudio(size_t index);
  // The band's music plays when the sound is on (resuming a pause).
  void playBandMusic();
  void stopBandMusic();
  BestScoreLabels bestScoreLabels() const;

 private:
  // A band as the scene has it.
  struct BandParts {
    qf::Sprite background;
    qf::Handle<qf::AudioSource> music;
    struct Leaf {
      qf::ObjectRef leaf;
      float gravityScale;
    };
    std::vector<Leaf> leaves;
  };
  // The band of the chosen level; null when it has none.
  const BandParts* band() const;
  // A sound the "sound" setting starts when it is on and stops when it is off.
  void soundAsSwitched(qf::AudioSource* source);
  // Stops the attempt's routines, tweens and leaves, and finds the obstacles (their names
  // to the log); `remove`: they go, else they stay where they are, held still.
  void cleanUp(bool remove);
  // After the win moment: the interstitial when one is loaded, else the completion.
  void afterWin();
  // The unlock of the next level and the best score, as soon as the goal is reached.
  void keepProgress();

  std::vector<qf::ObjectRef> templates_;  // entry n - 1 is level n's
  std::vector<BandParts> bands_;
  std::vector<qf::ObjectRef> instantiatedObjects;
};

// The play scene's director in `world` (the one that started last); null when there is none.
SpawningObjects* playDirector(const qf::World& world);
