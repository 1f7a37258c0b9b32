#pragma once
// The game's state, one per World: the level chosen, how far its attempt has come, the
// score, and who in the scenes the game's parts answer to. Every part finds it through its
// World (gameState(world)); none of it is class-wide, so worlds side by side never touch.
#include <cstdint>

#include "game/state/advertising.h"
#include "game/state/replays.h"
#include "platform/entity.h"
#include "platform/math.h"
#include "platform/scene_object.h"
#include "platform/weak_interface.h"
#include "platform/world.h"

class GameManager;

namespace game {

// Where the attempt at the chosen level stands.
enum class AttemptPhase {
  None,      // no play scene has started yet
  Ready,     // live: the character waits for the first drag, which begins the attempt
  UnderWay,  // live: the first drag started the score timer and the wave runner
  Paused,    // stopped by the pause panel
  Over,      // stopped: a game over, the level complete, or a level with no script
};

// How the attempt in the play scene ended, for whoever shows it again.
struct AttemptEnd {
  enum class Cause { None, Hit, LetGo, Won };
  Cause cause = Cause::None;
  qf::Vec2 at{};       // the point of contact, or where the character was let go
  qf::ObjectRef part;  // the part that hit
};

struct GameState {
  // The level chosen to play: by the menu, the next-level button or the command line;
  // 1 to the catalogue's last level in normal play, and never checked against it.
  int32_t level = 0;
  AttemptPhase phase = AttemptPhase::None;
  // The attempt's points, one a second survived.
  int32_t score = 0;
  // The goal's point was reached: the attempt is over, won, with the goal's score; the
  // level completes after the win moment (at once, or when the interstitial closes).
  bool won = false;
  // The attempt ended in a game over: the finger let go or an obstacle hit.
  bool lost = false;
  // The level completion has run; it runs once per attempt.
  bool completed = false;
  // How the attempt ended (None while it goes on); the first ending counts.
  AttemptEnd ending;
  // The game speed of the attempt, in percent of full speed (100, 90, 80 or 70): the
  // setting as the play scene found it when it started.
  int32_t speed = 100;
  // The menu's sound switch shows "off" (it follows the "sound" setting when the menu
  // starts, and keeps its last look while the setting is neither on nor off).
  bool menuSoundOff = false;

  // The state holder that survives scene loads; a later one gives way.
  qf::Handle<GameManager> holder;
  // The ad controller that survives scene loads, and whoever listens to it.
  qf::WeakInterface<Advertising> ads;
  AdListeners adListeners;
  // The play scene's director and character (the ones that started last).
  qf::ObjectRef director;
  qf::ObjectRef character;
  // The program's replays of attempts; null where it has none.
  Replays* replays = nullptr;

  void end(AttemptEnd::Cause cause, qf::Vec2 at, qf::SceneObject* part = nullptr) {
    if (ending.cause != AttemptEnd::Cause::None) return;
    ending.cause = cause;
    ending.at = at;
    ending.part = part;
  }

  // The character may be dragged, the score counts and a pass of the waves may begin.
  bool running() const { return phase == AttemptPhase::Ready || phase == AttemptPhase::UnderWay; }
  // Running, and begun by the first drag: only such an attempt has anything to lose.
  bool underWay() const { return phase == AttemptPhase::UnderWay; }
  // The attempt runs slower than full speed (its best is kept apart).
  bool slower() const { return speed < 100; }
  // How fast the game's time runs now, in percent of the player's: the attempt's speed
  // from the play scene's start until the attempt is over or its goal is reached; full
  // speed for everything else (menus, popups, the ads).
  int32_t timeScalePercent() const {
    const bool live = running() || phase == AttemptPhase::Paused;
    return director.get() && live && !won ? speed : 100;
  }

  // The attempt stops (Paused or Over); it keeps how far it had come for when it goes on.
  void stop(AttemptPhase why) {
    if (running()) goesOnAs_ = phase;
    phase = why;
  }
  // Live again, as far as it had come: a new play scene, a restart, the next level, resume.
  void goOn() {
    if (!running()) phase = goesOnAs_;
  }
  // A play scene's character has started: the attempt begins with its first drag.
  void awaitFirstDrag() { reach(AttemptPhase::Ready); }
  // The first drag has started the score timer and the waves.
  void begin() { reach(AttemptPhase::UnderWay); }

 private:
  // How far the attempt has come, now or (when it is stopped) for when it goes on.
  void reach(AttemptPhase where) {
    if (running())
      phase = where;
    else
      goesOnAs_ = where;
  }

  // Before any play scene there is no first drag to wait for.
  AttemptPhase goesOnAs_ = AttemptPhase::UnderWay;
};

inline GameState& gameState(qf::World& world) { return world.context<GameState>(); }
inline const GameState& gameState(const qf::World& world) { return world.context<GameState>(); }

}  // namespace game
