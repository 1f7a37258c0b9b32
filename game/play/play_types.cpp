/*
 * Tells the type registry how components of the play scene are filled from scene data: which
 * members a scene must or may set, how a value is read, and which methods go by a name. Plain
 * members are bound directly, while the catalogue, the seconds, the colours and the widths have
 * readers of their own that check or convert the JSON. The names are strings apart from the C++
 * identifiers, so a change to one has to be made in the scenes that use it as well. Readers may
 * run after the function that made them has returned, so they capture what they need by value.
 */
#include "game/play/controllers.h"
#include "game/play/danger_look.h"
#include "game/play/ending_cue.h"
#include "game/play/game_controller.h"
#include "game/play/goal_progress.h"
#include "game/play/held_look.h"
#include "game/play/hint_placement.h"
#include "game/play/replay_control.h"
#include "game/play/spawning_objects.h"
#include "game/play/walls.h"
#include "platform/content_numbers.h"
#include "platform/type_registry.h"

namespace {
// Seconds of a moment of the game, as a scene sets them (as written, not rounded to a
// float: 0.6 s is 36 frames at 60 fps, not 37).
template <class T>
auto seconds(double T::*member, const char* what) {
  // `what` is kept as a bare pointer, so callers must pass text that outlives the reader, as the
  // string literals below do.
  return [member, what](T& t, const nlohmann::json& j, qf::ReferenceResolver&) {
    // The result of this call is dropped on purpose: it serves as the check, and the value is then
    // read again as a double. As a float 0.6 is slightly more than 0.6, enough to push a wait past
    // its 36th frame.
    qf::content::number(j, what, 0, 10);  // a number, and in range
    t.*member = j.get<double>();
  };
}
}  // namespace

void registerPlayTypes(qf::TypeRegistry& types) {
  types.add<SpawningObjects>("SpawningObjects", [](qf::TypeBuilder<SpawningObjects>& b) {
    using S = SpawningObjects;
    b.required("levelComplete", &S::levelComplete)
        .required("allLevelComplete", &S::allLevelComplete)
        .required("star1", &S::star1)
        .required("star2", &S::star2)
        .required("star3", &S::star3);
    // The scene gives a file name as a string, and the reader turns it into the whole catalogue.
    // SpawningObjects::loaded builds the level templates and the bands from it, so the scene
    // cannot do without it, hence the `require` that follows.
    b.custom("levelCatalogue",
             [](S& s, const nlohmann::json& j, qf::ReferenceResolver& r) {
               s.levelCatalogue =
                   game::readLevelCatalogue(r, qf::detail::FieldValue<std::string>::read(j, r));
             })
        .require("levelCatalogue")
        .required("levelTemplates", &S::levelTemplates);
    // The 7 given with `audio` fits whenLevelComplete, which plays entries 4 and 6: index 6 needs
    // seven entries.
    b.required("levelText", &S::levelText)
        .required("levelCompleteText", &S::levelCompleteText)
        .required("score", &S::score)
        .required("highestscoreoflevelcompletepopup", &S::highestscoreoflevelcompletepopup)
        .required("highestscoreofallLevelCompletepopup", &S::highestscoreofallLevelCompletepopup)
        .required("highestScore", &S::highestScore)
        .required("highestScore_of_All_Level_Complete", &S::highestScore_of_All_Level_Complete)
        .required("audio", &S::audio, 7)
        .required("spawnPosition", &S::spawnPosition)
        .required("currentScore_In_LevelComplete", &S::currentScore_In_LevelComplete)
        .required("bg", &S::bg)
        .custom("winMoment", seconds(&S::winMoment, "the win moment's seconds"));
    b.method("whenLevelComplete", &S::whenLevelComplete)
        .method("gameOver", &S::gameOver)
        .method("objectDestroy", &S::objectDestroy)
        .method("sceneManager", &S::sceneManager)
        .method("leavesSpawning", &S::leavesSpawning);
  });
  types.add<Controllers>("Controllers", [](qf::TypeBuilder<Controllers>& b) {
    using C = Controllers;
    // The two bound with `field` may be left out of a scene, so code that uses them has to cope
    // with an empty reference.
    b.required("scorePopUp", &C::scorePopUp)
        .required("tapToHold", &C::tapToHold)
        .field("gameOverPopUp", &C::gameOverPopUp)
        .field("levelText", &C::levelText)
        .required("spawn", &C::spawn)
        .required("curretScore", &C::curretScore)
        .custom("endingStill", seconds(&C::endingStill, "the still field's seconds"));
    b.method("gameOver", &C::gameOver)
        .method("nextLevel", &C::nextLevel)
        .method("play", &C::play)
        .method("ResetPositionandRotationOfPlayer", &C::ResetPositionandRotationOfPlayer)
        .method("set_highestScoreForeachLevel", &C::set_highestScoreForeachLevel);
  });
  types.add<Walls>("Walls");
  // Registered without a builder because a scene has nothing to set on it: it finds its bar on its
  // own object and the score in the game state.
  types.add<GoalProgress>("GoalProgress");
  types.add<HintPlacement>("HintPlacement", [](qf::TypeBuilder<HintPlacement>& b) {
    b.required("avoid", &HintPlacement::avoid)
        .field("clearance", &HintPlacement::clearance)
        .field("top", &HintPlacement::top);
  });
  types.add<EndingCue>("EndingCue", [](qf::TypeBuilder<EndingCue>& b) {
    using E = EndingCue;
    // Makes a reader for one colour member, so that the four colours share the same check.
    // Anything but a string stops with a SceneError before the parser sees it.
    auto colour = [](qf::Color E::*member) {
      return [member](E& e, const nlohmann::json& j, qf::ReferenceResolver&) {
        if (!j.is_string()) throw qf::SceneError("expected a colour like \"#ff8800\"");
        e.*member = qf::Color::parse(j.get<std::string>());
      };
    };
    // What is bound with `field` or `custom` here keeps the header's default when a scene leaves
    // it out, for instance 0.4 for `seconds`.
    b.required("popup", &E::popup)
        .required("hitBurst", &E::hitBurst)
        .required("letGoBurst", &E::letGoBurst)
        .required("reason", &E::reason)
        .field("seconds", &E::seconds)
        .custom("hitColor", colour(&E::hitColor))
        .custom("letGoColor", colour(&E::letGoColor))
        .field("characterMark", &E::characterMark)
        .custom("partColor", colour(&E::partColor))
        .custom("partOutline", colour(&E::partOutline))
        .field("partOutlineWidth", &E::partOutlineWidth)
        .field("goalBanner", &E::goalBanner)
        .field("winBurst", &E::winBurst);
  });
  types.add<ReplayControl>("ReplayControl", [](qf::TypeBuilder<ReplayControl>& b) {
    b.field("watchButtons", &ReplayControl::watchButtons)
        .field("saveButtons", &ReplayControl::saveButtons);
    b.method("watchEnding", &ReplayControl::watchEnding)
        .method("watchWhole", &ReplayControl::watchWhole)
        .method("saveRecording", &ReplayControl::saveRecording);
  });
  // The same check as EndingCue's, but without a member, so that HeldLook and DangerLook can both
  // use it. They copy it into their lambdas because this local is gone once registerPlayTypes
  // returns.
  auto readColour = [](const nlohmann::json& j) {
    if (!j.is_string()) throw qf::SceneError("expected a colour like \"#ff8800\"");
    return qf::Color::parse(j.get<std::string>());
  };
  types.add<HeldLook>("HeldLook", [readColour](qf::TypeBuilder<HeldLook>& b) {
    b.required("halo", &HeldLook::halo)
        .field("body", &HeldLook::body)
        .custom("heldOutline",
                [readColour](HeldLook& h, const nlohmann::json& j, qf::ReferenceResolver&) {
                  h.heldOutline = readColour(j);
                });
  });
  types.add<DangerLook>("DangerLook", [readColour](qf::TypeBuilder<DangerLook>& b) {
    using D = DangerLook;
    // Two layers of capture: the outer lambda picks the member, and the one it returns carries
    // both that choice and its own copy of readColour.
    auto colour = [readColour](qf::Color D::*member) {
      return [readColour, member](D& d, const nlohmann::json& j, qf::ReferenceResolver&) {
        d.*member = readColour(j);
      };
    };
    b.required("templates", &D::templates)
        .custom("color", colour(&D::color))
        .custom("outline", colour(&D::outline))
        .custom("stripes", colour(&D::stripes))
        .custom("detail", colour(&D::detail))
        .custom("outlineWidth",
                [](D& d, const nlohmann::json& j, qf::ReferenceResolver&) {
                  // The number that comes back from the range check is stored directly; unlike the
                  // seconds above, a width does not need to keep a double's precision.
                  d.outlineWidth = qf::content::number(j, "the outline width", 0, 1);
                })
        .custom("stripeWidth", [](D& d, const nlohmann::json& j, qf::ReferenceResolver&) {
          d.stripeWidth = qf::content::number(j, "the stripe width", 0, 10);
        });
  });
  types.add<GameController>("GameController", [](qf::TypeBuilder<GameController>& b) {
    using G = GameController;
    b.required("pausePanel", &G::pausePanel)
        .required("gameOver", &G::gameOver)
        .required("controll", &G::controll)
        .field("score", &G::score)
        .field("spawn", &G::spawn);
    b.method("openPausePanel", &G::openPausePanel)
        .method("playOfPause", &G::playOfPause)
        .method("home", &G::home);
  });
}
