/*
 * Runs a component's operation by name, refusing with a reason before anything is called, and
 * words JSON kinds for error messages.
 */
#include "platform/type_registry.h"

namespace qf {

namespace detail {
std::string jsonKind(const nlohmann::json& j) {
  if (j.is_null()) return "null";
  if (j.is_boolean()) return "a boolean";
  if (j.is_number()) return "a number";
  if (j.is_string()) return "a string";
  if (j.is_array()) return "an array";
  return "an object";
}
}  // namespace detail

bool TypeRegistry::invoke(Component& target, const std::string& method, std::optional<int> arg,
                          std::string* why) const {
  // The stored calls static_cast the target to the registered type, so the entry is looked up by
  // the target's own type name.
  const TypeInfo* info = find(target.typeName());
  if (!info) {
    if (why) *why = "unknown type '" + target.typeName() + "'";
    return false;
  }
  auto it = info->methods.find(method);
  if (it == info->methods.end()) {
    if (why) *why = target.typeName() + " has no operation '" + method + "'";
    return false;
  }
  // Checked here because the stored call would turn a missing argument into 0.
  if (it->second.takesInt && !arg) {
    if (why) *why = target.typeName() + "." + method + " needs an integer argument";
    return false;
  }
  if (!it->second.takesInt && arg) {
    if (why) *why = target.typeName() + "." + method + " takes no argument";
    return false;
  }
  it->second.call(target, arg);
  return true;
}

}  // namespace qf
