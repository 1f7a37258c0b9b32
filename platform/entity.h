#pragma once
// Every scene object and component is an Entity with a process-wide unique id, given in
// order of creation and never reused. Each live entity also holds a slot in one
// process-wide table; a Handle keeps both the slot and the id, so following it is one
// look at the slot: when the slot has been given to something newer, the ids differ and
// the handle reads as empty instead of pointing at freed memory.
//
// An entity kept for reuse (a World keeps the parts of removed clones for the next clone
// of the same template) is vacated: its slot reads as empty, so every handle to it is
// stale. When it is used again it is renewed with a new id, taken in the order a new
// entity would have taken it, and the old handles stay stale: a generation in all but
// name.
#include <cstddef>
#include <cstdint>

namespace qf {

class Entity;

namespace detail {
struct EntitySlot {
  Entity* entity = nullptr;
  uint64_t id = 0;  // 0 while the slot is free
};
// The table of slots; it only grows, so a slot index stays valid for the process. Slot 0
// is never given out: an empty handle (id 0, slot 0) finds it empty like any stale one.
extern EntitySlot* gEntitySlots;
}  // namespace detail

class Entity {
 public:
  Entity();
  Entity(const Entity&);  // a copy is a new entity with a new id
  // Copies what an entity holds, never who it is: the id, the slot and the mark stay.
  Entity& operator=(const Entity&) { return *this; }
  virtual ~Entity();

  uint64_t entityId() const { return id_; }
  uint32_t entitySlot() const { return slot_; }
  // Marked for removal at the end of the frame; it gets no more calls.
  bool pendingDestroy() const { return pendingDestroy_; }
  void markPendingDestroy() { pendingDestroy_ = true; }

  // Kept for reuse: every handle to it reads as empty from now on; it keeps its slot.
  void vacate();
  // Used again: a new id (the next one, as a new entity would get) in the same slot,
  // not marked for removal.
  void renew();

 private:
  uint64_t id_;
  uint32_t slot_;
  bool pendingDestroy_ = false;
};

// Weak, non-owning reference. get() is null once the target is gone.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(T* p)  // NOLINT: implicit on purpose
      : id_(p ? p->entityId() : 0), slot_(p ? p->entitySlot() : 0) {}
  // Made from a T, so the entity found under the same id is that T.
  T* get() const {
    const detail::EntitySlot& s = detail::gEntitySlots[slot_];
    return s.id == id_ ? static_cast<T*>(s.entity) : nullptr;
  }
  explicit operator bool() const { return get() != nullptr; }
  void reset() {
    id_ = 0;
    slot_ = 0;
  }
  uint64_t id() const { return id_; }
  bool operator==(const Handle& o) const { return id_ == o.id_; }
  bool operator!=(const Handle& o) const { return id_ != o.id_; }

 private:
  uint64_t id_ = 0;
  uint32_t slot_ = 0;
};

}  // namespace qf
