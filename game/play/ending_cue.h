#pragma once
// How the end of an attempt shows: a short burst where an obstacle hit the character, or
// where the character was when the finger let go, over the game-over popup as it comes
// in, and the reason as a line of the popup ("HIT!" or "LET GO"); a golden one about the
// character when the level is won. Presentation only: the character's game over, its
// clean-up and its popup happen as before, in the same frame. Where less motion is asked
// for, a burst does not grow: it only fades.
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/scene_object.h"
#include "platform/shape.h"
#include "platform/ui.h"

class EndingCue : public qf::Behaviour {
 public:
  enum class Cause { Hit, LetGo };

  qf::ObjectRef popup;           // the game-over popup: the cue goes with it only
  qf::ObjectRef hitBurst;        // shapes about the point of contact
  qf::ObjectRef letGoBurst;      // shapes about the character
  qf::ObjectRef winBurst;        // shapes about the character when the goal is reached
  qf::Handle<qf::Label> reason;  // the popup's line that says why
  qf::Color hitColor{1, 0.45f, 0.4f, 1};
  qf::Color letGoColor{0.6f, 0.8f, 1, 1};
  float seconds = 0.4f;

  // Called by the character right after its game over: the cue of `cause` at the world
  // point `at`, when the game-over popup shows.
  static void afterGameOver(qf::World& world, Cause cause, qf::Vec2 at);
  // The point of `other`'s collider nearest the character's centre (the centre itself
  // when it is inside): where the two touched.
  static qf::Vec2 contactPoint(const qf::SceneObject& character, const qf::SceneObject& other);
  static const char* reasonText(Cause cause) { return cause == Cause::Hit ? "HIT!" : "LET GO"; }

  void update() override;

 private:
  void show(Cause cause, qf::Vec2 at);
  void burst(qf::SceneObject& shapes, qf::Vec2 at);
  // The burst at `progress` (0 as it appears, 1 when it is over).
  void animate(float progress);

  struct Tint {
    qf::Handle<qf::Shape> shape;
    qf::Color color, outline;
  };
  qf::ObjectRef shown_;
  std::vector<Tint> tints_;  // the shown burst's shapes and their own colours
  double shownAt_ = 0;
  bool wonSeen_ = false;
};
