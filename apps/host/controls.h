#pragma once
// Keys and a gamepad as the player's hands. They reach the game only as pointers, through
// the same input path as a finger, so a keyboard or pad player meets the same rules
// (popups, modal panels, one press one action):
//   - holding Z, Shift, a shoulder or a trigger (or A, where a character can be held) is a
//     finger pressed on the character; the arrows, W A S D, the d-pad or the left stick
//     move that finger; letting go lifts it;
//   - otherwise the same directions walk a focus over the buttons that can be pressed now
//     (the one nearest that way), Tab walks it in reading order, and Enter (or A) taps the
//     focused button with a finger of its own.
// The back key and the pause keys are the session's (Escape, B, Back; P, Space, Start).
#include <set>
#include <string>

#include "platform/entity.h"
#include "platform/math.h"
#include "platform/stage.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace host {

// Pointer ids of the keys' two fingers, beyond any a script may name.
constexpr int kHoldPointerId = 100;  // holds and moves the character
constexpr int kTapPointerId = 101;   // taps the focused button

class Controls {
 public:
  // How fast the held character goes, in world units per second of the player's time: a
  // key starts slow for small steps and reaches the bot's finger speed (15) after
  // kRampSeconds; the stick goes as far as it is pushed (squared, for fine moves).
  static constexpr float kStartSpeed = 5.0f;
  static constexpr float kTopSpeed = 15.0f;
  static constexpr float kRampSeconds = 0.3f;
  static constexpr float kStickDeadZone = 0.2f;
  // A direction held on a menu steps again after kRepeatDelay, then every kRepeatEvery.
  static constexpr double kRepeatDelay = 0.4;
  static constexpr double kRepeatEvery = 0.12;

  Controls(qf::World& world, const qf::Stage& stage) : world_(world), stage_(stage) {}

  // A key or a pad button went down or up (names as in control_names.h).
  void key(const std::string& name, bool down);
  void padButton(const std::string& name, bool down);
  // The left stick's deflection: x to the right, y upwards, each -1 to 1.
  void padStick(qf::Vec2 deflection);
  // The mouse or a finger was used: the focus mark hides until keys are used again.
  void pointerUsed() { focusShown_ = false; }
  // Every key and button counts as up, without telling the game (the window lost the
  // keyboard; a pause lets go of the character).
  void reset();

  // Before each frame, with its length in the player's seconds: the held character moves
  // on, a direction held on a menu steps again.
  void think(double seconds);

  // The button the keys would press, while its mark shows; null otherwise.
  const qf::Button* focusShown() const;
  // The character is held by the keys or the pad.
  bool holding() const { return world_.heldBy(kHoldPointerId) != nullptr; }

 private:
  enum class Direction { None, Left, Right, Up, Down };

  static Direction directionOf(const std::string& name);
  qf::Vec2 digitalDirection() const;
  bool anyHold() const;
  void updateHold();
  void direction(Direction d, bool down);
  void navigate(Direction d);
  void cycle(int step);
  void confirm();
  std::vector<qf::Button*> pressable() const;
  // The focus (or `f`) when it is one of `candidates`; null otherwise.
  qf::Button* focused(const std::vector<qf::Button*>& candidates) const;
  static qf::Button* focused(const std::vector<qf::Button*>& candidates, qf::Button* f);

  qf::World& world_;
  const qf::Stage& stage_;
  std::set<std::string> down_;  // keys as named, pad buttons as "pad <name>"
  qf::Vec2 stick_{};
  bool fingerDown_ = false;  // the hold's pointer went down and has not gone up
  bool padAHolds_ = false;   // the A button that is down holds (rather than pressed a button)
  float movingFor_ = 0;      // seconds a move key has been held while holding
  // The menu's walk: the direction held, for how long, and when it steps next.
  Direction walking_ = Direction::None;
  Direction stickWalk_ = Direction::None;
  double walkedFor_ = 0, nextStep_ = 0;
  qf::Handle<qf::Button> focus_;
  qf::Handle<qf::Button> returnTo_;  // the focus a popup covered, for when it closes
  bool focusShown_ = false;
};

}  // namespace host
