#pragma once
// What a World keeps of the clones it removed, for the next clone of the same original:
// whole trees of objects with their components (and the storage of what they hold:
// names, geometry, lists), and single components that were added to a clone after it
// was made (a mark the game gives each wave). Every entity kept here is vacated (see
// entity.h): no handle reaches it until it is used again, renewed, as a new clone.
//
// One pool per World, so two Worlds (a replay beside the game) never share parts.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/component.h"
#include "platform/scene_object.h"

namespace qf {

class ClonePool {
 public:
  // Trees and spare components kept at most; past that the oldest go.
  static constexpr size_t kMaxTrees = 128;
  static constexpr size_t kMaxSpares = 64;

  ClonePool() = default;
  ClonePool(const ClonePool&) = delete;
  ClonePool& operator=(const ClonePool&) = delete;

  // Keeps a removed clone of the object with id `original`.
  void keep(uint64_t original, std::unique_ptr<SceneObject> root);
  // The tree kept last for that original; null when there is none.
  std::unique_ptr<SceneObject> take(uint64_t original);

  void keepSpare(std::unique_ptr<Component> component);
  // A kept component of exactly that kind; null when there is none.
  std::unique_ptr<Component> takeSpare(TypeId kind);

  void clear();
  size_t trees() const { return trees_.size(); }

 private:
  struct Kept {
    uint64_t original = 0;
    std::unique_ptr<SceneObject> root;
  };
  std::vector<Kept> trees_;  // the oldest first
  std::vector<std::unique_ptr<Component>> spares_;
};

}  // namespace qf
