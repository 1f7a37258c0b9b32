#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/math.h"

namespace qf {

// Pointers, keys and the back key as the backend reports them; pointer positions in screen
// points (origin bottom left). Each pointer (a mouse, a finger) has an id of the backend's
// choosing, 0 for a mouse or the first finger. Events are queued between frames and
// played in order at the start of a frame.
class Input {
 public:
  enum class EventKind { PointerDown, PointerMove, PointerUp, Back, Key, Action };
  struct Event {
    EventKind kind;
    Vec2 screen{};
    int pointer = 0;
    std::string key;               // Key: its name ("p", "space")
    std::function<void()> action;  // Action: run in the input phase, in order
  };

  void pointerDown(Vec2 screen, int pointer = 0) {
    queue_.push_back({EventKind::PointerDown, screen, pointer, {}, {}});
  }
  void pointerMove(Vec2 screen, int pointer = 0) {
    queue_.push_back({EventKind::PointerMove, screen, pointer, {}, {}});
  }
  void pointerUp(int pointer = 0) { queue_.push_back({EventKind::PointerUp, {}, pointer, {}, {}}); }
  void back() { queue_.push_back({EventKind::Back, {}, 0, {}, {}}); }
  // A key that buttons may answer to (Button::keys).
  void key(std::string name) { queue_.push_back({EventKind::Key, {}, 0, std::move(name), {}}); }
  // Something a script or the backend does in the input phase, in order with the rest
  // (a button click, a call).
  void post(std::function<void()> action) {
    queue_.push_back({EventKind::Action, {}, 0, {}, std::move(action)});
  }

  // What the game reads during a frame: where the pointer that drags an object is (or
  // the last pointer seen, when none drags), and the back key.
  Vec2 pointerScreen() const { return pointer_; }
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
  void setBackPressed(bool b) { back_ = b; }

 private:
  std::vector<Event> queue_;
  Vec2 pointer_{};
  bool back_ = false;
};

}  // namespace qf
