#include "platform/entity.h"

#include <unordered_map>

namespace qf {
namespace {
uint64_t gNextId = 1;
std::unordered_map<uint64_t, Entity*>& table() {
  static std::unordered_map<uint64_t, Entity*> t;
  return t;
}
}  // namespace

Entity::Entity() : id_(gNextId++) { table().emplace(id_, this); }
Entity::Entity(const Entity&) : Entity() {}
Entity::~Entity() { table().erase(id_); }

Entity* Entity::lookup(uint64_t id) {
  auto it = table().find(id);
  return it == table().end() ? nullptr : it->second;
}

}  // namespace qf
