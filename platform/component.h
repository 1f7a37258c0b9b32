#pragma once
#include <memory>
#include <string>
#include <type_traits>

#include "platform/entity.h"
#include "platform/input.h"
#include "platform/type_id.h"

namespace qf {

class SceneObject;
class World;
class ReferenceResolver;

// A part attached to a scene object: engine parts (shapes, colliders, labels, audio
// sources, ...) and the game's behaviours alike.
class Component : public Entity {
 public:
  Component() = default;
  Component(const Component&) = default;
  // Copies the fields of a component of the same kind; this one keeps its object, its
  // type and its identity.
  Component& operator=(const Component& other) {  // NOLINT(bugprone-unhandled-self-assignment)
    // Self-assignment is harmless: Entity's own assignment keeps the identity.
    Entity::operator=(other);
    return *this;
  }
  ~Component() override = default;

  SceneObject& object() const { return *object_; }
  bool hasObject() const { return object_ != nullptr; }
  World& world() const;
  // The registered type name ("Label", "SpawningObjects", ...).
  const std::string& typeName() const { return typeName_; }
  // What kind of component this is, known once it is attached.
  TypeId typeId() const { return typeId_; }
  template <class T>
  bool is() const {
    static_assert(std::is_base_of_v<Component, T>);
    const TypeId want = typeIdOf<T>();
    if (typeId_ == want || std::is_same_v<T, Component>) return true;
    if (typeId_ == 0) return detail::isA<T>(*this);  // not attached yet
    const auto& table = detail::gKindOf;
    if (want < table.size() && typeId_ < table[want].size() && table[want][typeId_] >= 0)
      return table[want][typeId_] != 0;
    return detail::learnKindOf(want, typeId_, *this, &detail::isA<T>);
  }
  template <class T>
  T* as() {
    return is<T>() ? static_cast<T*>(this) : nullptr;
  }
  template <class T>
  const T* as() const {
    return is<T>() ? static_cast<const T*>(this) : nullptr;
  }
  // Copy for cloning a template; references inside are kept as they are.
  virtual std::unique_ptr<Component> clone() const = 0;
  // Whether clone() makes a copy (scripts are not cloned unless they say how).
  virtual bool cloneable() const { return true; }
  // Whether this component can be made, in place, what clone() of `original` makes: both
  // are of exactly the same kind, which copies itself field by field. Then copyFrom does
  // it, keeping this one's storage (a kept clone's parts are used again that way).
  virtual bool canCopyFrom(const Component& /*original*/) const { return false; }
  virtual void copyFrom(const Component& /*original*/) {}
  // Called once when the component is attached and its object is in a world.
  virtual void attached() {}
  // Called by the scene loader once all fields of the scene are set; `content` reads
  // further content files and builds objects from them.
  virtual void loaded(ReferenceResolver& /*content*/) {}
  // Called right before the component is destroyed.
  virtual void detaching() {}

 private:
  friend class SceneObject;
  friend class World;  // makes kept clones again
  SceneObject* object_ = nullptr;
  std::string typeName_;
  TypeId typeId_ = 0;
};

template <class T, class Base = Component>
class Cloneable : public Base {
 public:
  std::unique_ptr<Component> clone() const override {
    return std::make_unique<T>(static_cast<const T&>(*this));
  }
  bool cloneable() const override { return true; }
  bool canCopyFrom(const Component& original) const override {
    if constexpr (std::is_copy_assignable_v<T>)
      return this->typeId() == typeIdOf<T>() && original.typeId() == typeIdOf<T>();
    else
      return false;
  }
  void copyFrom(const Component& original) override {
    if constexpr (std::is_copy_assignable_v<T>)
      static_cast<T&>(*this) = static_cast<const T&>(original);
  }
};

// A script. The engine calls these only while the object is active in the hierarchy
// and the behaviour has not been destroyed.
class Behaviour : public Component {
 public:
  Behaviour() = default;
  // A copy (the clone of a template) is a fresh script: it wakes and starts on its own,
  // whatever the original went through.
  Behaviour(const Behaviour& other) : Component(other) {}
  Behaviour& operator=(const Behaviour& other) {
    Component::operator=(other);
    started_ = awoken_ = waiting_ = parked_ = listed_ = false;
    awakeOrder_ = 0;
    return *this;
  }

  // On creation (when its scene loads, or when it is cloned).
  virtual void awake() {}
  // Once, after every object of its scene was created, before its first frame.
  virtual void start() {}
  virtual void update() {}
  // Every frame while the pointer that was pressed on this object's collider is down,
  // with where it is; then once when it goes up, with where it was last.
  virtual void onPointerDrag(const Pointer& /*pointer*/) {}
  virtual void onPointerRelease(const Pointer& /*pointer*/) {}
  virtual void onCollisionStart(SceneObject& /*other*/) {}
  virtual void onTriggerEnter(SceneObject& /*other*/) {}
  // Scripts are not cloned with templates unless they say how.
  std::unique_ptr<Component> clone() const override { return nullptr; }
  bool cloneable() const override { return false; }

  bool started() const { return started_; }

 private:
  friend class World;
  bool started_ = false;
  bool awoken_ = false;
  // The World's bookkeeping: waiting for its start (in the queue, or parked while its
  // object is inactive), and in the list of behaviours that get per-frame updates.
  bool waiting_ = false;
  bool parked_ = false;
  bool listed_ = false;
  uint64_t awakeOrder_ = 0;  // when it began to wait for its start
};

}  // namespace qf
