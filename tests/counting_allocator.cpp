/*
 * Replaces the global operator new and delete so that allocations made through them can be
 * counted. The forms of new below end in one of two helpers, which raise the shared counter and
 * then take memory from the C heap. The matching deletes hand it back with free and leave the
 * counter alone, so it only grows.
 */
#include "tests/counting_allocator.h"

#include <cstdlib>
#include <new>

namespace {
// One thread plays the game; the counter only has to be exact there.
uint64_t gAllocations = 0;

void* allocate(std::size_t size) {
  ++gAllocations;
  // malloc may answer null for zero bytes, which would look like a failure here, so one byte is
  // asked for.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
  ++gAllocations;
  const std::size_t a = static_cast<std::size_t>(align);
  // aligned_alloc wants a multiple of the alignment: 40 bytes aligned to 32 become 71 / 32 * 32 =
  // 64.
  const std::size_t rounded = ((size ? size : 1) + a - 1) / a * a;
  if (void* p = std::aligned_alloc(a, rounded)) return p;
  throw std::bad_alloc();
}
}  // namespace

namespace counting {
uint64_t allocations() { return gAllocations; }
}  // namespace counting

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    // The counter has already gone up when this throws, so a failed request counts too.
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }

// free takes memory from both malloc and aligned_alloc, so the aligned deletes need nothing
// different.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
