#pragma once
// Every scene object and component is an Entity with a process-wide unique id, given in
// order of creation and never reused. Each live entity also holds a slot in one
// process-wide table; a Handle keeps both the slot and the id, so following it is one
// look at the slot: when the slot has been given to something newer, the ids differ and
// the handle reads as empty instead of pointing at freed memory.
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
  Entity& operator=(const Entity&) = delete;
  virtual ~Entity();

  uint64_t entityId() const { return id_; }
  uint32_t entitySlot() const { return slot_; }
  // Marked for removal at the end of the frame; it gets no more calls.
  bool pendingDestroy() const { return pendingDestroy_; }
  void markPendingDestroy() { pendingDestroy_ = true; }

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
