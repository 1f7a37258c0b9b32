#pragma once
#include <memory>
#include <string>

#include "platform/entity.h"

namespace qf {

class SceneObject;
class World;

// A part attached to a scene object: engine parts (shapes, colliders, labels, audio
// sources, ...) and the game's behaviours alike.
class Component : public Entity {
 public:
  ~Component() override = default;

  SceneObject& object() const { return *object_; }
  World& world() const;
  // The registered type name ("Label", "SpawningObjects", ...).
  const std::string& typeName() const { return typeName_; }
  // Copy for cloning a template; references inside are kept as they are.
  virtual std::unique_ptr<Component> clone() const = 0;
  // Called once when the component is attached and its object is in a world.
  virtual void attached() {}
  // Called by the scene loader once all fields of the scene are set.
  virtual void loaded() {}
  // Called right before the component is destroyed.
  virtual void detaching() {}

 private:
  friend class SceneObject;
  SceneObject* object_ = nullptr;
  std::string typeName_;
};

template <class T, class Base = Component>
class Cloneable : public Base {
 public:
  std::unique_ptr<Component> clone() const override {
    return std::make_unique<T>(static_cast<const T&>(*this));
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

  // On creation (when its scene loads, or when it is cloned).
  virtual void awake() {}
  // Once, after every object of its scene was created, before its first frame.
  virtual void start() {}
  virtual void update() {}
  // Every frame while the pointer that was pressed on this object's collider is down.
  virtual void onPointerDrag() {}
  virtual void onPointerRelease() {}
  virtual void onCollisionStart(SceneObject& /*other*/) {}
  virtual void onTriggerEnter(SceneObject& /*other*/) {}
  // Scripts are not cloned with templates unless they say how.
  std::unique_ptr<Component> clone() const override { return nullptr; }

  bool started() const { return started_; }

 private:
  friend class World;
  bool started_ = false;
  bool awoken_ = false;
};

}  // namespace qf
