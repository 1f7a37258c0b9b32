/*
 * Keeps the tree of scene objects: who owns whom, what is active, where things are and which
 * components they carry. Parents own their children and components, while the link upwards is a
 * plain pointer, so world position and activity are worked out by walking up the chain. Changes
 * that others depend on are reported to the World. Destruction goes by marks first, and the erase
 * calls later drop what is marked.
 */
#include "platform/scene_object.h"

#include <algorithm>

#include "platform/world.h"

namespace qf {

World& Component::world() const { return object_->world(); }

SceneObject::SceneObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

SceneObject::~SceneObject() {
  // Components hear detaching() while the children and all the other components still exist; only
  // then is anything freed, children first.
  if (!retired_)
    for (auto& c : components_) c->detaching();
  children_.clear();
  components_.clear();
}

std::string SceneObject::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

void SceneObject::setActive(bool active) {
  if (active_ == active) return;
  const bool wasActive = activeInHierarchy();
  active_ = active;
  // An object under an inactive parent only changes its flag, and neither call is made.
  if (wasActive && !active) world_->objectDeactivated(*this);
  if (wasActive != activeInHierarchy()) world_->activationChanged(*this);
}

SceneObject* SceneObject::child(size_t index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}

SceneObject* SceneObject::findChild(const std::string& name) const {
  for (auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

// An object counts as its own descendant.
bool SceneObject::isDescendantOf(const SceneObject& ancestor) const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (o == &ancestor) return true;
  return false;
}

Vec3 SceneObject::transformPoint(const Vec3& local) const {
  return position() + rotation().rotate(hadamard(lossyScale(), local));
}

void SceneObject::setPositionUnder(const Vec3& world) {
  // Undoes transformPoint step by step. With an unrotated parent at x 10 and scale 2, world x 16
  // gives 6, then 3.
  const Vec3 rel = parent_->rotation().inverse().rotate(world - parent_->position());
  const Vec3 s = parent_->lossyScale();
  // A parent scaled to 0 on an axis has no inverse there; 0 keeps infinities out of the transform.
  auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  writePosition({div(rel.x, s.x), div(rel.y, s.y), div(rel.z, s.z)});
}

// The write functions call this before they store, so the World still sees the old transform.
void SceneObject::transformChanged() { world_->objectMoved(*this); }

Component* SceneObject::getComponentByType(const std::string& typeName) const {
  for (auto& c : components_)
    if (c->typeName() == typeName && !c->pendingDestroy()) return c.get();
  return nullptr;
}

Component& SceneObject::addComponent(std::unique_ptr<Component> c, const std::string& typeName) {
  c->object_ = this;
  c->typeName_ = typeName;
  const Component& concrete = *c;
  c->typeId_ = detail::typeIdOf(typeid(concrete));
  components_.push_back(std::move(c));
  Component& added = *components_.back();
  // By now the component is in the list and knows its object, so attached() can use both.
  added.attached();
  world_->componentAdded(added);
  return added;
}

void SceneObject::setTimeGroup(TimeGroup group) {
  timeGroup_ = group;
  for (auto& c : children_) c->setTimeGroup(group);
}

SceneObject& SceneObject::addChild(std::unique_ptr<SceneObject> child) {
  // A parent on world time leaves the child's own group alone.
  if (timeGroup_ != kWorldTime) child->setTimeGroup(timeGroup_);
  // Read before the parent is set, or a change caused by an inactive parent would go unnoticed.
  const bool wasActive = child->activeInHierarchy();
  child->parent_ = this;
  child->attachOrder_ = world_->nextAttachOrder();
  children_.push_back(std::move(child));
  SceneObject& added = *children_.back();
  if (wasActive != added.activeInHierarchy()) world_->activationChanged(added);
  return added;
}

void SceneObject::eraseDestroyed() {
  // Goes first, so that the walk below visits only the children that remain.
  eraseDestroyedHere();
  for (auto& c : children_) c->eraseDestroyed();
}

void SceneObject::eraseDestroyedHere() {
  eraseQueued_ = false;
  for (auto& c : components_)
    if (c->pendingDestroy()) c->detaching();
  components_.erase(std::remove_if(components_.begin(), components_.end(),
                                   [](auto& c) { return c->pendingDestroy(); }),
                    components_.end());
  children_.erase(std::remove_if(children_.begin(), children_.end(),
                                 [](auto& c) { return c->pendingDestroy(); }),
                  children_.end());
}

}  // namespace qf
