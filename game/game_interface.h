#pragma once
// What the game lets the programs that run it see and do (the simulator, the desktop and
// web games and their bot), so that none of them reaches into its behaviours.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game/state/player_settings.h"
#include "game/state/replays.h"
#include "platform/math.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace game {

// Loads the play scene for `level` as if the menu had chosen it. False with a message
// when the content is bad.
bool startLevel(qf::World& world, int level, std::string& error);

// An attempt is under way: the game runs and the first drag has started its score and
// its waves. Only such an attempt has anything to lose when the player looks away.
bool attemptUnderWay(const qf::World& world);
// What the pause button does, for an attempt under way (a window or page out of sight);
// nothing otherwise.
void pauseAttempt(qf::World& world);

// The attempt ended in a game over (a release or a contact), from that frame on: the
// popup comes a moment later.
bool attemptLost(const qf::World& world);
// The "sound" setting lets sounds play (a phone's buzz goes with them).
bool soundOn(const qf::World& world);
// The player's other settings (haptics, less motion, volumes): game/state/player_settings.h.

// How fast the game's time runs now, in percent of the player's time (100, 90, 80 or
// 70): the chosen game speed while an attempt is live, full speed for everything else.
// The programs give each frame that much of its real time.
int timeScalePercent(const qf::World& world);
// The game speed the settings hold (the next attempt's), in percent.
int chosenGameSpeed(const qf::World& world);
// Chooses the game speed, as the settings panel does (the setting is written); false when
// `percent` is not one of 100, 90, 80, 70.
bool chooseGameSpeed(qf::World& world, int percent);

// The scene is the play scene (its director has started).
bool inPlayScene(const qf::World& world);
// How the play scene's attempt ended: nothing while it goes on.
struct AttemptEnding {
  enum class Cause { Hit, LetGo, Won };
  Cause cause = Cause::Hit;
  int score = 0;
  qf::Vec2 character{};                   // where the character was
  qf::Vec2 at{};                          // the point of contact (or the character's place)
  const qf::SceneObject* part = nullptr;  // the part that hit, while it is there
};
std::optional<AttemptEnding> attemptEnding(const qf::World& world);
// The program shows attempts again through `replays` (null: it does not).
void offerReplays(qf::World& world, Replays* replays);

// For a player that plays by itself.
bool running(const qf::World& world);
int score(const qf::World& world);
int currentLevel(const qf::World& world);
// The character while the play scene has one that can be held; null otherwise.
qf::SceneObject* character(const qf::World& world);
// The character, while taking hold of it would play on: null once the attempt is over (a
// game over keeps it in sight, still) or won.
qf::SceneObject* holdableCharacter(const qf::World& world);
// The parts on the field that end an attempt on contact.
std::vector<qf::SceneObject*> obstacles(const qf::World& world);

// The game's part of the simulator's `state` line, in its order: running, score,
// character, popups, popupText and promptText (in the menu), labels, obstacles, leaves,
// settings, clones.
void describeState(const qf::World& world, nlohmann::ordered_json& state);

}  // namespace game
