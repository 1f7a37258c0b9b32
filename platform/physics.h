#pragma once
// 2D physics through Box2D. Scene objects own the truth for everything the game moves
// (tweens, drift, the player's finger): their bodies follow them, never sleep, and are
// never pushed by contacts. Only falling bodies (Body with type Dynamic) are moved by the
// simulation, and their objects follow them.
//
// Only colliders whose objects are active take part, and only they cost anything per
// step: the set of them is kept from what the world reports (a collider made or removed,
// an object activated, deactivated or destroyed, a component added or removed), never
// found by looking at every collider. A wave part far from anything that could meet it
// rests until something comes near (see Physics::Impl::sync); what touches what, and
// when, is exactly as if every body followed its object every step.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/geometry.h"
#include "platform/math.h"
#include "platform/scene_object.h"
#include "platform/time_group.h"

namespace qf {

// Changes to a collider and to a body's type are told to the physics as they are made:
// a part that rests is not looked at again until something about it changes.
class Collider : public Cloneable<Collider> {
 public:
  const Geometry& geometry() const { return geometry_; }
  void setGeometry(Geometry g) {
    geometry_ = std::move(g);
    geometryVersion_ = newGeometryVersion();
    changed();
  }
  // For a change in place: counts as a change of shape.
  Geometry& editGeometry() {
    geometryVersion_ = newGeometryVersion();
    changed();
    return geometry_;
  }
  // Goes up with every change of the geometry: the body's fixtures are made again only
  // then (or when the scale or the trigger changed).
  uint64_t geometryVersion() const { return geometryVersion_; }

  bool trigger() const { return trigger_; }
  void setTrigger(bool on) {
    trigger_ = on;
    changed();
  }
  void attached() override;
  void detaching() override;

 private:
  void changed();
  Geometry geometry_;
  uint64_t geometryVersion_ = newGeometryVersion();
  bool trigger_ = false;
};

class Body : public Cloneable<Body> {
 public:
  enum class Type { Driven, Dynamic, Static };
  Type type() const { return type_; }
  void setType(Type type);
  float gravityScale = 1;  // looked at every step while the body falls

 private:
  Type type_ = Type::Driven;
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
  // Something about the collider's part in the simulation may have changed: its object
  // was activated, deactivated or destroyed, a component came or went on it, or the
  // collider or its body changed. Looked at again in the next step.
  void changed(Collider& c);
  // The object's transform changed, and it is watched (SceneObject::watched): what rests
  // at or below it is looked at again in the next step.
  void moved(SceneObject& o);

  // Follow the scene, simulate `dt` seconds, move falling objects, collect contact
  // starts. Bodies of inactive objects are disabled; falling bodies whose objects' time is
  // `held` stay where they are, and fall on afterwards with the speed they had.
  void step(float dt, const HeldTime& held = {});
  std::vector<ContactEvent> takeEvents();
  // The same, into `out` (its old contents dropped), keeping both buffers' storage.
  void takeEvents(std::vector<ContactEvent>& out);

  // Objects active in the hierarchy whose collider contains the world point, in the
  // order their colliders were made. Brings the bodies to their objects first.
  std::vector<SceneObject*> hitTest(Vec2 world);
  // The objects whose colliders touch one of `object`'s after the last step (contacts
  // reported or not), in the order their colliders were made.
  std::vector<SceneObject*> touching(const SceneObject& object) const;

  size_t bodyCount() const;
  // Colliders taking part in the last step (their objects active and not destroyed), and
  // how many of them rested there.
  size_t activeCount() const;
  size_t restingCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qf
