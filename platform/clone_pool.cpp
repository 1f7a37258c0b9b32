/*
 * Holds removed clones and loose components in two bounded lists, oldest first, and gives
 * ownership back on a match, searching from the newest end.
 */
#include "platform/clone_pool.h"

#include <utility>

namespace qf {

void ClonePool::keep(uint64_t original, std::unique_ptr<SceneObject> root) {
  // A 129th tree destroys the front one, whatever its original.
  if (trees_.size() >= kMaxTrees) trees_.erase(trees_.begin());
  trees_.push_back({original, std::move(root)});
}

std::unique_ptr<SceneObject> ClonePool::take(uint64_t original) {
  // The test comes before the decrement, so the unsigned index never wraps, even when empty.
  for (size_t i = trees_.size(); i-- > 0;) {
    if (trees_[i].original != original) continue;
    std::unique_ptr<SceneObject> root = std::move(trees_[i].root);
    // Drops the emptied entry; the rest keep their age order.
    trees_.erase(trees_.begin() + static_cast<std::ptrdiff_t>(i));
    return root;
  }
  return nullptr;
}

void ClonePool::keepSpare(std::unique_ptr<Component> component) {
  if (spares_.size() >= kMaxSpares) spares_.erase(spares_.begin());
  spares_.push_back(std::move(component));
}

std::unique_ptr<Component> ClonePool::takeSpare(TypeId kind) {
  for (size_t i = spares_.size(); i-- > 0;) {
    // Entries must not be null: each is dereferenced here.
    if (spares_[i]->typeId() != kind) continue;
    std::unique_ptr<Component> c = std::move(spares_[i]);
    spares_.erase(spares_.begin() + static_cast<std::ptrdiff_t>(i));
    return c;
  }
  return nullptr;
}

void ClonePool::clear() {
  trees_.clear();
  spares_.clear();
}

}  // namespace qf
