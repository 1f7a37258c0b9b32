#pragma once
#include <functional>
#include <vector>

#include "platform/math.h"

namespace qf {

// Pointer and back key as the backend reports them, in screen pixels (origin bottom
// left). Events are queued between frames and played in order at the start of a frame.
class Input {
 public:
  enum class EventKind { PointerDown, PointerMove, PointerUp, Back, Action };
  struct Event {
    EventKind kind;
    Vec2 screen{};
    std::function<void()> action;  // Action: run in the input phase, in order
  };

  void pointerDown(Vec2 screen) { queue_.push_back({EventKind::PointerDown, screen, {}}); }
  void pointerMove(Vec2 screen) { queue_.push_back({EventKind::PointerMove, screen, {}}); }
  void pointerUp() { queue_.push_back({EventKind::PointerUp, {}, {}}); }
  void back() { queue_.push_back({EventKind::Back, {}, {}}); }
  // Something a script or the backend does in the input phase, in order with the rest
  // (a button click, a call).
  void post(std::function<void()> action) {
    queue_.push_back({EventKind::Action, {}, std::move(action)});
  }

  // What the game reads during a frame.
  Vec2 pointerScreen() const { return pointer_; }
  bool pointerHeld() const { return held_; }
  bool backPressed() const { return back_; }

  // Used by the World.
  std::vector<Event> takeEvents() {
    std::vector<Event> e;
    e.swap(queue_);
    return e;
  }
  // The same, into `out` (its old contents dropped), keeping both buffers' storage.
  void takeEvents(std::vector<Event>& out) {
    out.clear();
    out.swap(queue_);
  }
  void setPointer(Vec2 p) { pointer_ = p; }
  void setHeld(bool h) { held_ = h; }
  void setBackPressed(bool b) { back_ = b; }

 private:
  std::vector<Event> queue_;
  Vec2 pointer_{};
  bool held_ = false;
  bool back_ = false;
};

}  // namespace qf
