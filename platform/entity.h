#pragma once
// Every scene object and component is an Entity with a process-wide unique id.
// Ids are never reused, so a Handle to something that has been destroyed reads as
// empty instead of pointing at freed memory.
#include <cstddef>
#include <cstdint>

namespace qf {

class Entity {
 public:
  Entity();
  Entity(const Entity&);  // a copy is a new entity with a new id
  Entity& operator=(const Entity&) = delete;
  virtual ~Entity();

  uint64_t entityId() const { return id_; }
  // Marked for removal at the end of the frame; it gets no more calls.
  bool pendingDestroy() const { return pendingDestroy_; }
  void markPendingDestroy() { pendingDestroy_ = true; }

  static Entity* lookup(uint64_t id);

 private:
  uint64_t id_;
  bool pendingDestroy_ = false;
};

// Weak, non-owning reference. get() is null once the target is gone.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(T* p) : id_(p ? p->entityId() : 0) {}  // NOLINT: implicit on purpose
  T* get() const { return id_ ? dynamic_cast<T*>(Entity::lookup(id_)) : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  void reset() { id_ = 0; }
  uint64_t id() const { return id_; }
  bool operator==(const Handle& o) const { return id_ == o.id_; }
  bool operator!=(const Handle& o) const { return id_ != o.id_; }

 private:
  uint64_t id_ = 0;
};

}  // namespace qf
