#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/math.h"

namespace qf {

// One pointer (a mouse, a finger) as the game sees it: its id, of the backend's choosing
// (0 for a mouse or the first finger), and where it is, both on the canvas (pixels, origin
// top left) and on the play field (world units). The host works out both, once, from what
// the device or a script reports.
struct Pointer {
  int id = 0;
  Vec2 canvas{};
  Vec2 world{};
};

// Pointers, keys and the back key as the host reports them. Events are queued between
// frames and played in order at the start of a frame.
class Input {
 public:
  enum class EventKind { PointerDown, PointerMove, PointerUp, Back, Key, Action };
  struct Event {
    EventKind kind;
    Pointer pointer{};
    std::string key;               // Key: its name ("p", "space")
    std::function<void()> action;  // Action: run in the input phase, in order
  };

  void pointerDown(const Pointer& p) { queue_.push_back({EventKind::PointerDown, p, {}, {}}); }
  void pointerMove(const Pointer& p) { queue_.push_back({EventKind::PointerMove, p, {}, {}}); }
  // Where it was last: an up carries no place of its own.
  void pointerUp(int id = 0) { queue_.push_back({EventKind::PointerUp, {id, {}, {}}, {}, {}}); }
  void back() { queue_.push_back({EventKind::Back, {}, {}, {}}); }
  // A key that buttons may answer to (Button::keys).
  void key(std::string name) { queue_.push_back({EventKind::Key, {}, std::move(name), {}}); }
  // Something a script or the backend does in the input phase, in order with the rest
  // (a button click, a call).
  void post(std::function<void()> action) {
    queue_.push_back({EventKind::Action, {}, {}, std::move(action)});
  }

  // What the game reads during a frame: the back key (pointers come to their handlers).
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
  void setBackPressed(bool b) { back_ = b; }

 private:
  std::vector<Event> queue_;
  bool back_ = false;
};

}  // namespace qf
