/*
 * Numbers C++ types from 1 in order of first sight, and fills a table of kind-of answers, one row
 * per base, as pairs are tested.
 */
#include "platform/type_id.h"

#include <typeindex>
#include <unordered_map>

namespace qf::detail {

std::vector<std::vector<int8_t>> gKindOf;

TypeId typeIdOf(const std::type_info& type) {
  static std::unordered_map<std::type_index, TypeId> ids;  // 0 stays "not known"
  auto [it, added] = ids.try_emplace(std::type_index(type), static_cast<TypeId>(ids.size() + 1));
  return it->second;
}

bool learnKindOf(TypeId base, TypeId kind, const Component& example,
                 bool (*test)(const Component&)) {
  const bool yes = test(example);
  if (gKindOf.size() <= base) gKindOf.resize(base + 1);
  std::vector<int8_t>& row = gKindOf[base];
  // Kinds passed over by the growth read -1: learning kind 3 first leaves 0 to 2 unknown.
  if (row.size() <= kind) row.resize(kind + 1, -1);
  row[kind] = yes ? 1 : 0;
  return yes;
}

}  // namespace qf::detail
