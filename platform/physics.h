#pragma once
// 2D physics through Box2D. Scene objects own the truth for everything the game moves
// (tweens, drift, the player's finger): their bodies follow them every frame, never
// sleep, and are never pushed by contacts. Only falling bodies (Body with type
// Dynamic) are moved by the simulation, and their objects follow them.
#include <memory>
#include <vector>

#include "platform/component.h"
#include "platform/geometry.h"
#include "platform/math.h"
#include "platform/scene_object.h"

namespace qf {

class Collider : public Cloneable<Collider> {
 public:
  Geometry geometry;
  bool trigger = false;
  void attached() override;
  void detaching() override;
};

class Body : public Cloneable<Body> {
 public:
  enum class Type { Driven, Dynamic, Static };
  Type type = Type::Driven;
  float gravityScale = 1;
};

struct ContactEvent {
  enum class Kind { CollisionStart, TriggerEnter };
  Kind kind;
  ObjectRef receiver;  // the object whose behaviours get the call
  ObjectRef other;
};

class Physics {
 public:
  Physics();
  ~Physics();
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  void add(Collider& c);
  void remove(Collider& c);

  // Follow the scene, simulate `dt` seconds, move falling objects, collect contact
  // starts. Bodies of inactive objects are disabled.
  void step(float dt);
  std::vector<ContactEvent> takeEvents();

  // Objects active in the hierarchy whose collider contains the world point.
  std::vector<SceneObject*> hitTest(Vec2 world) const;

  size_t bodyCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qf
