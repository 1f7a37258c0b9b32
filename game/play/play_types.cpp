#include "game/play/controllers.h"
#include "game/play/game_controller.h"
#include "game/play/spawning_objects.h"
#include "game/play/walls.h"
#include "platform/type_registry.h"

void registerPlayTypes(qf::TypeRegistry& types) {
  types.addClassReset([] {
    SpawningObjects::currentLevel = 0;
    SpawningObjects::instance.reset();
    SpawningObjects::highScore = 0;
    SpawningObjects::high_score = 0;
    SpawningObjects::s = 0;
    Controllers::instance.reset();
    Controllers::c = 0;
    GameController::s = 0;
    GameController::currentLevel = 0;
  });
  types.add<SpawningObjects>("SpawningObjects", [](qf::TypeBuilder<SpawningObjects>& b) {
    using S = SpawningObjects;
    b.field("levelComplete", &S::levelComplete)
        .field("allLevelComplete", &S::allLevelComplete)
        .field("star1", &S::star1)
        .field("star2", &S::star2)
        .field("star3", &S::star3);
    for (size_t i = 0; i < 20; ++i)
      b.custom("level" + std::to_string(i + 1),
               [i](S& s, const nlohmann::json& j, qf::ReferenceResolver& r) {
                 s.levels[i] = qf::detail::FieldValue<qf::ObjectRef>::read(j, r);
               });
    b.field("levelText", &S::levelText)
        .field("levelCompleteText", &S::levelCompleteText)
        .field("score", &S::score)
        .field("highestscoreoflevelcompletepopup", &S::highestscoreoflevelcompletepopup)
        .field("highestscoreofallLevelCompletepopup", &S::highestscoreofallLevelCompletepopup)
        .field("highestScore", &S::highestScore)
        .field("highestScore_of_All_Level_Complete", &S::highestScore_of_All_Level_Complete)
        .field("backGroundarray", &S::backGroundarray)
        .field("audio", &S::audio)
        .field("spawnPosition", &S::spawnPosition)
        .field("currentScore_In_LevelComplete", &S::currentScore_In_LevelComplete)
        .field("leaves", &S::leaves)
        .field("bg", &S::bg);
    b.method("whenLevelComplete", &S::whenLevelComplete)
        .method("gameOver", &S::gameOver)
        .method("objectDestroy", &S::objectDestroy)
        .method("sceneManager", &S::sceneManager)
        .method("leavesSpawning", &S::leavesSpawning);
  });
  types.add<Controllers>("Controllers", [](qf::TypeBuilder<Controllers>& b) {
    using C = Controllers;
    b.field("scorePopUp", &C::scorePopUp)
        .field("tapToHold", &C::tapToHold)
        .field("gameOverPopUp", &C::gameOverPopUp)
        .field("levelText", &C::levelText)
        .field("spawn", &C::spawn)
        .field("curretScore", &C::curretScore);
    b.method("gameOver", &C::gameOver)
        .method("nextLevel", &C::nextLevel)
        .method("play", &C::play)
        .method("ResetPositionandRotationOfPlayer", &C::ResetPositionandRotationOfPlayer)
        .method("set_highestScoreForeachLevel", &C::set_highestScoreForeachLevel);
  });
  types.add<Walls>("Walls");
  types.add<GameController>("GameController", [](qf::TypeBuilder<GameController>& b) {
    using G = GameController;
    b.field("pausePanel", &G::pausePanel)
        .field("gameOver", &G::gameOver)
        .field("controll", &G::controll)
        .field("score", &G::score)
        .field("spawn", &G::spawn);
    b.method("openPausePanel", &G::openPausePanel)
        .method("playOfPause", &G::playOfPause)
        .method("home", &G::home);
  });
}
