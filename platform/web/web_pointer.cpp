#include "platform/web/web_pointer.h"

#include <set>

namespace qf {

std::optional<PointerEvent> WebPointer::handle(Phase phase, int browserId, Vec2 css,
                                               const Letterbox& box) {
  using K = PointerEvent::Kind;
  const Vec2 canvas = box.windowToCanvas(css);
  auto it = active_.find(browserId);
  switch (phase) {
    case Phase::Down: {
      if (it != active_.end() || !box.insideCanvas(canvas)) return std::nullopt;
      std::set<int> used;
      for (const auto& [browser, t] : active_) used.insert(t.id);
      int id = 0;
      while (used.count(id)) ++id;
      active_[browserId] = {id, canvas};
      return PointerEvent{K::Down, canvas, id};
    }
    case Phase::Move:
      if (it == active_.end()) return std::nullopt;
      it->second.last = box.clampToCanvas(canvas);
      return PointerEvent{K::Move, it->second.last, it->second.id};
    case Phase::Up: {
      if (it == active_.end()) return std::nullopt;
      const PointerEvent up{K::Up, box.clampToCanvas(canvas), it->second.id};
      active_.erase(it);
      return up;
    }
    case Phase::Cancel: {
      // Where the pointer was last seen: a cancel's own position means nothing.
      if (it == active_.end()) return std::nullopt;
      const PointerEvent up{K::Up, it->second.last, it->second.id};
      active_.erase(it);
      return up;
    }
  }
  return std::nullopt;
}

}  // namespace qf
