#pragma once
// Component kinds as small integers. Every C++ component type gets an id the first time
// it is seen; a component keeps the id of what it is, and asking "is it a T?" compares
// integers: the id itself for T, or a table that says, once worked out for a pair of
// kinds, whether one is a kind of the other (a Drift is a Behaviour).
#include <cstdint>
#include <typeinfo>
#include <vector>

namespace qf {

class Component;

using TypeId = uint32_t;

namespace detail {
// The id of a C++ type, made on first sight.
TypeId typeIdOf(const std::type_info& type);

// Whether components of kind `kind` are a kind of `base`: 1 yes, 0 no, -1 not known yet.
extern std::vector<std::vector<int8_t>> gKindOf;  // [base][kind]
// Works it out from a component of that kind, and keeps the answer.
bool learnKindOf(TypeId base, TypeId kind, const Component& example,
                 bool (*test)(const Component&));

template <class T>
bool isA(const Component& c) {
  return dynamic_cast<const T*>(&c) != nullptr;
}
}  // namespace detail

template <class T>
TypeId typeIdOf() {
  static const TypeId id = detail::typeIdOf(typeid(T));
  return id;
}

}  // namespace qf
