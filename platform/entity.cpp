#include "platform/entity.h"

#include <cstdlib>
#include <new>

namespace qf {

namespace detail {
namespace {
EntitySlot gFirstSlots[1];  // the empty slot 0, until the table first grows
}
EntitySlot* gEntitySlots = gFirstSlots;
}  // namespace detail

namespace {
using detail::EntitySlot;
using detail::gEntitySlots;

// The table and its free slots are plain arrays that are never given back: entities may
// still be destroyed while static objects are torn down at exit.
uint32_t gSlotCount = 1;  // slots handed out so far (slot 0 stays empty)
uint32_t gSlotCapacity = 1;
uint32_t* gFree = nullptr;  // free slot indices, most recently freed last
uint32_t gFreeCount = 0;
uint64_t gNextId = 1;

template <class T>
T* grown(T* old, uint32_t count, uint32_t capacity, bool ownsOld) {
  T* fresh = static_cast<T*>(std::malloc(sizeof(T) * capacity));
  if (!fresh) throw std::bad_alloc();
  for (uint32_t i = 0; i < count; ++i) fresh[i] = old[i];
  if (ownsOld) std::free(old);
  return fresh;
}

uint32_t takeSlot() {
  if (gFreeCount > 0) return gFree[--gFreeCount];
  if (gSlotCount == gSlotCapacity) {
    const uint32_t capacity = gSlotCapacity > 1 ? 2 * gSlotCapacity : 1024;
    gEntitySlots = grown(gEntitySlots, gSlotCount, capacity, gSlotCapacity > 1);
    gFree = grown(gFree, gFreeCount, capacity, gFree != nullptr);
    gSlotCapacity = capacity;
  }
  return gSlotCount++;
}
}  // namespace

Entity::Entity() : id_(gNextId++), slot_(takeSlot()) { gEntitySlots[slot_] = {this, id_}; }
Entity::Entity(const Entity&) : Entity() {}
void Entity::vacate() { gEntitySlots[slot_] = {}; }

void Entity::renew() {
  id_ = gNextId++;
  gEntitySlots[slot_] = {this, id_};
  pendingDestroy_ = false;
}

Entity::~Entity() {
  gEntitySlots[slot_] = {};
  gFree[gFreeCount++] = slot_;
}

}  // namespace qf
