// Clones: made from their original, kept when they are removed, and made again from
// what was kept, exactly as a clone made afresh would be.
#include <memory>
#include <utility>

#include "platform/world.h"

namespace qf {

namespace {
std::unique_ptr<SceneObject> cloneTree(World& world, const SceneObject& src) {
  auto o = std::make_unique<SceneObject>(world, src.name());
  o->setTag(src.tag());
  o->setTimeGroup(src.timeGroup());
  o->setActive(src.activeSelf());
  o->setLocalPosition(src.localPosition());
  o->setLocalRotation(src.localRotation());
  o->setLocalScale(src.localScale());
  for (auto& c : src.components()) {
    if (c->pendingDestroy()) continue;
    if (auto copy = c->clone()) o->addComponent(std::move(copy), c->typeName());
  }
  for (auto& child : src.children())
    if (!child->pendingDestroy()) o->addChild(cloneTree(world, *child));
  return o;
}
}  // namespace

SceneObject& World::instantiate(const SceneObject& original, Vec3 worldPosition) {
  std::unique_ptr<SceneObject> copy = clonePool_.take(original.entityId());
  if (copy && !keptFits(*copy, original)) copy.reset();  // the original has changed
  loading_ = true;
  if (copy)
    rebuild(*copy, original);
  else
    copy = cloneTree(*this, original);
  loading_ = false;
  copy->name_.assign(original.name());
  copy->name_ += "(Clone)";
  copy->clonedFrom_ = &original;
  copy->setActive(true);
  copy->setLocalPosition(worldPosition);
  copy->setLocalRotation(Quat::identity());
  addRoot(std::move(copy));
  SceneObject& root = *roots_.back();
  awakeTree(root);
  return root;
}

void World::removeRoot(std::unique_ptr<SceneObject> root) {
  const SceneObject* original = root->clonedFrom_.get();
  if (!original || original->pendingDestroy()) return;  // goes now
  retire(*root);
  clonePool_.keep(original->entityId(), std::move(root));
}

void World::retire(SceneObject& o) {
  // What destroying it would do, in the same order: its components are told they go,
  // then its children go; then it and its components are vacated.
  for (auto& c : o.components_) c->detaching();
  for (auto& child : o.children_) retire(*child);
  for (auto& c : o.components_) c->vacate();
  o.vacate();
  o.retired_ = true;
}

// The same components (each of the same kind as the original's copy would be, and able to
// copy it in place), then perhaps some that were added to the clone, and the same children.
bool World::keptFits(const SceneObject& kept, const SceneObject& original) const {
  size_t k = 0;
  for (const auto& c : original.components_) {
    if (c->pendingDestroy() || !c->cloneable()) continue;
    if (k >= kept.components_.size() || !kept.components_[k]->canCopyFrom(*c)) return false;
    ++k;
  }
  size_t n = 0;
  for (const auto& child : original.children_) {
    if (child->pendingDestroy()) continue;
    if (n >= kept.children_.size() || !keptFits(*kept.children_[n], *child)) return false;
    ++n;
  }
  return n == kept.children_.size();
}

void World::rebuild(SceneObject& o, const SceneObject& src) {
  // In cloneTree's order: the object (as a new one, with no parent), each component as
  // it is copied and added, then each child, made whole before it joins. A component the
  // clone was given later is kept apart for the next one of its kind.
  o.renew();
  o.retired_ = false;
  o.parent_ = nullptr;
  o.attachOrder_ = 0;
  o.eraseQueued_ = false;
  o.watched_ = false;
  o.surviveLoads_ = false;
  o.clonedFrom_.reset();
  o.name_.assign(src.name_);
  o.tag_.assign(src.tag_);
  o.timeGroup_ = src.timeGroup_;
  o.active_ = src.active_;
  if (!o.active_) updateListStale_ = true;  // as setActive(false) on a new object
  o.localPosition_ = src.localPosition_;
  o.localRotation_ = src.localRotation_;
  o.localScale_ = src.localScale_;
  size_t k = 0;
  for (const auto& c : src.components_) {
    if (c->pendingDestroy() || !c->cloneable()) continue;
    Component& copy = *o.components_[k++];
    copy.renew();
    copy.copyFrom(*c);
    copy.typeName_.assign(c->typeName_);
    copy.attached();
    componentAdded(copy);
  }
  while (o.components_.size() > k) {
    clonePool_.keepSpare(std::move(o.components_.back()));
    o.components_.pop_back();
  }
  size_t n = 0;
  for (const auto& child : src.children_) {
    if (child->pendingDestroy()) continue;
    SceneObject& c = *o.children_[n++];
    rebuild(c, *child);
    if (o.timeGroup_ != kWorldTime) c.setTimeGroup(o.timeGroup_);  // as addChild does
    const bool wasActive = c.activeInHierarchy();                  // as addChild does
    c.parent_ = &o;
    c.attachOrder_ = nextAttachOrder();
    if (wasActive != c.activeInHierarchy()) activationChanged(c);
  }
}

}  // namespace qf
