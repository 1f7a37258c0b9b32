#pragma once
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/entity.h"
#include "platform/math.h"
#include "platform/time_group.h"

namespace qf {

class World;
class SceneObject;
using ObjectRef = Handle<SceneObject>;

// A node of the scene: name, tag, activation, parent and ordered children, a
// transform (position, 3D orientation, scale) and components.
class SceneObject : public Entity {
 public:
  explicit SceneObject(World& world, std::string name = "Object");
  ~SceneObject() override;

  World& world() const { return *world_; }

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  // "a/b/c" from the scene root.
  std::string path() const;

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  // Deactivating ends the timed routines of this object and of its children.
  void setActive(bool active);

  SceneObject* parent() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  // Null when out of range.
  SceneObject* child(size_t index) const;
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
  SceneObject* findChild(const std::string& name) const;
  bool isDescendantOf(const SceneObject& ancestor) const;

  // Local transform, relative to the parent.
  const Vec3& localPosition() const { return localPosition_; }
  void setLocalPosition(const Vec3& p) { writePosition(p); }
  const Quat& localRotation() const { return localRotation_; }
  void setLocalRotation(const Quat& q) { writeRotation(q); }
  const Vec3& localScale() const { return localScale_; }
  void setLocalScale(const Vec3& s) { writeScale(s); }

  // World transform.
  Vec3 position() const {
    return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
  }
  void setPosition(const Vec3& world) {
    if (parent_)
      setPositionUnder(world);
    else
      writePosition(world);
  }
  // The world x alone; y and z stay as they are.
  void setPositionX(float x) {
    if (parent_) {
      Vec3 p = position();
      p.x = x;
      setPositionUnder(p);
    } else {
      writePosition({x, localPosition_.y, localPosition_.z});
    }
  }
  Quat rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }
  void setRotation(const Quat& world) {
    writeRotation(parent_ ? parent_->rotation().inverse() * world : world);
  }

  // Watched by the physics, which has parts resting at or below it: a change of its
  // transform (not a write of what it already holds) is reported to the World.
  bool watched() const { return watched_; }
  void setWatched(bool on) { watched_ = on; }
  // The product of the scales up the chain (rotation and scale kept apart, as 2D art needs).
  Vec3 lossyScale() const {
    return parent_ ? hadamard(parent_->lossyScale(), localScale_) : localScale_;
  }
  // Local point to world point.
  Vec3 transformPoint(const Vec3& local) const;

  // The time it keeps (see time_group.h); 0, the world's own, unless set. A child added
  // under an object of a group joins that group, and a clone keeps its original's.
  TimeGroup timeGroup() const { return timeGroup_; }
  // Sets the group of this object and of everything under it.
  void setTimeGroup(TimeGroup group);

  // Survives scene loads (only meaningful on a root object).
  bool surviveLoads() const { return surviveLoads_; }
  void setSurviveLoads(bool v) { surviveLoads_ = v; }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (!c->pendingDestroy() && c->is<T>()) return static_cast<T*>(c.get());
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->pendingDestroy() && c->is<T>()) out.push_back(static_cast<T*>(c.get()));
    return out;
  }
  Component* getComponentByType(const std::string& typeName) const;

  // Takes ownership; the World is told so that it can wake behaviours and register parts.
  Component& addComponent(std::unique_ptr<Component> c, const std::string& typeName);
  template <class T>
  T& add(const std::string& typeName) {
    return static_cast<T&>(addComponent(std::make_unique<T>(), typeName));
  }

  // Structure; used by the world, the scene loader and cloning.
  SceneObject& addChild(std::unique_ptr<SceneObject> child);
  void eraseDestroyed();      // drop components and children marked for destruction
  void eraseDestroyedHere();  // the same for this object only, not below it

 private:
  friend class World;
  void setPositionUnder(const Vec3& world);
  // Every change of the transform goes through these.
  template <class T>
  static bool sameBits(const T& a, const T& b) {
    // Bit for bit on purpose (a -0 or a NaN is a change); Vec3 and Quat are floats only.
    return std::memcmp(&a, &b, sizeof a) == 0;  // NOLINT(bugprone-suspicious-memory-comparison)
  }
  void writePosition(const Vec3& p) {
    if (watched_ && !sameBits(p, localPosition_)) transformChanged();
    localPosition_ = p;
  }
  void writeRotation(const Quat& q) {
    if (watched_ && !sameBits(q, localRotation_)) transformChanged();
    localRotation_ = q;
  }
  void writeScale(const Vec3& s) {
    if (watched_ && !sameBits(s, localScale_)) transformChanged();
    localScale_ = s;
  }
  void transformChanged();

  World* world_;
  uint64_t attachOrder_ = 0;  // when it became a root or a child: orders siblings
  bool eraseQueued_ = false;  // the World will drop what is marked here
  bool watched_ = false;
  // Kept by the World for reuse (see clone_pool.h): its components were told they go.
  bool retired_ = false;
  Handle<const SceneObject> clonedFrom_;  // a clone's original, at its root
  std::string name_;
  std::string tag_ = "Untagged";
  bool active_ = true;
  bool surviveLoads_ = false;
  TimeGroup timeGroup_ = kWorldTime;
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
};

}  // namespace qf
