#pragma once
// How the end of an attempt shows. A game over: the field held still as it was, the part
// that hit and the character marked, a short burst where the part hit the character (or
// where the character was when the finger let go), and the reason as a line of the
// game-over popup ("HIT!" or "LET GO") that comes in over that picture. A win: the goal's
// banner and a burst about the character on the cleared field. Presentation only: what
// the attempt's ending does happens as before. Where less motion is asked for, a burst
// does not grow: it only fades.
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/scene_object.h"
#include "platform/shape.h"
#include "platform/ui.h"

class EndingCue : public qf::Behaviour {
 public:
  enum class Cause { Hit, LetGo };

  qf::ObjectRef popup;           // the game-over popup
  qf::ObjectRef hitBurst;        // shapes about the point of contact
  qf::ObjectRef letGoBurst;      // shapes about the character
  qf::Handle<qf::Label> reason;  // the popup's line that says why
  qf::Color hitColor{1, 0.45f, 0.4f, 1};
  qf::Color letGoColor{0.6f, 0.8f, 1, 1};
  float seconds = 0.4f;
  // The mark about the character at a game over (it stays with the still field).
  qf::ObjectRef characterMark;
  // The part that hit takes these colours while the field stands still.
  qf::Color partColor{1, 0.35f, 0.3f, 1};
  qf::Color partOutline{1, 1, 1, 1};
  float partOutlineWidth = 0.08f;
  // The win: the goal's banner, and a burst about the character.
  qf::ObjectRef goalBanner;
  qf::ObjectRef winBurst;

  // Called by the character right after its game over: the cue of `cause` at the world
  // point `at`, with `character` and the part that `hit` it (null for a release) marked.
  static void afterGameOver(qf::World& world, Cause cause, qf::Vec2 at,
                            const qf::SceneObject& character, qf::SceneObject* hit);
  // Called when the goal is reached, with the character at `at`.
  static void afterGoal(qf::World& world, qf::Vec2 at);
  // Called when the level-complete popup comes in: the goal's banner has had its moment.
  static void afterCompletion(qf::World& world);
  // The point of `other`'s collider nearest the character's centre (the centre itself
  // when it is inside): where the two touched.
  static qf::Vec2 contactPoint(const qf::SceneObject& character, const qf::SceneObject& other);
  static const char* reasonText(Cause cause) { return cause == Cause::Hit ? "HIT!" : "LET GO"; }

  void update() override;

 private:
  static EndingCue* find(qf::World& world);
  void show(Cause cause, qf::Vec2 at, const qf::SceneObject& character, qf::SceneObject* hit);
  void showWin(qf::Vec2 at);
  // Starts `burst` at `at`: it grows and fades over `seconds`.
  void startBurst(qf::SceneObject* burst, qf::Vec2 at);
  // The burst at `progress` (0 as it appears, 1 when it is over).
  void animate(float progress);

  struct Tint {
    qf::Handle<qf::Shape> shape;
    qf::Color color, outline;
  };
  qf::ObjectRef shown_;
  std::vector<Tint> tints_;  // the shown burst's shapes and their own colours
  double shownAt_ = 0;
};
