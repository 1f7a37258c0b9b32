#pragma once
// The registry of component types: how to make each one, the fields a scene file may
// set on it, and the public operations that buttons (and the simulator's `call`) may
// invoke by name.
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/component.h"
#include "platform/scene_object.h"
#include "platform/sprite.h"

namespace qf {

// Bad content. The loader adds the file and object to the message.
class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TypeRegistry;

class ReferenceResolver {
 public:
  virtual ~ReferenceResolver() = default;
  virtual const TypeRegistry& types() const = 0;
  // An object of the scene being loaded by its path ("Canvas/Popup/Text"); throws
  // SceneError when nothing has that path.
  virtual SceneObject& resolve(const std::string& path) = 0;
  // A sprite the field names; the loader says so when the backend knows no such sprite.
  virtual void spriteNamed(const std::string& /*name*/) {}
  // Another content file, read as JSON (its path relative to the content folder, like an
  // include); throws SceneError naming it when it cannot be read or is not JSON.
  virtual nlohmann::json readContent(const std::string& relativePath) = 0;
  // The object of another content file, built as an "include" of it would be (the keys of
  // `over` over the file's own) and made the last child of `parent`, an object of the scene
  // being loaded. Its fields are read at once; it is told it is loaded with the rest of the
  // scene. Throws SceneError naming the file.
  virtual SceneObject& includeObject(const std::string& relativePath, SceneObject& parent,
                                     const nlohmann::json& over) = 0;
};

using FieldSetter = std::function<void(Component&, const nlohmann::json&, ReferenceResolver&)>;
using MethodCall = std::function<void(Component&, std::optional<int>)>;

struct MethodInfo {
  MethodCall call;
  bool takesInt = false;
};

struct TypeInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> make;
  std::map<std::string, FieldSetter> fields;
  std::map<std::string, MethodInfo> methods;
  // Fields the scene must set (a reference the behaviour uses, a setting it needs).
  std::set<std::string> required;
};

namespace detail {
std::string jsonKind(const nlohmann::json& j);

template <class V>
struct FieldValue {
  static V read(const nlohmann::json& j, [[maybe_unused]] ReferenceResolver& r) {
    if constexpr (std::is_same_v<V, bool>) {
      if (!j.is_boolean()) throw SceneError("expected true or false, got " + jsonKind(j));
      return j.get<bool>();
    } else if constexpr (std::is_integral_v<V>) {
      if (!j.is_number_integer()) throw SceneError("expected an integer, got " + jsonKind(j));
      return j.get<V>();
    } else if constexpr (std::is_floating_point_v<V>) {
      if (!j.is_number()) throw SceneError("expected a number, got " + jsonKind(j));
      const V v = j.get<V>();
      if (!std::isfinite(v)) throw SceneError("expected a number that fits, got " + j.dump());
      return v;
    } else if constexpr (std::is_same_v<V, std::string>) {
      if (!j.is_string()) throw SceneError("expected a string, got " + jsonKind(j));
      return j.get<std::string>();
    } else if constexpr (std::is_same_v<V, Sprite>) {
      if (!j.is_string()) throw SceneError("expected a sprite name, got " + jsonKind(j));
      r.spriteNamed(j.get<std::string>());
      return Sprite{j.get<std::string>()};
    } else {
      static_assert(sizeof(V) == 0, "unsupported field type");
    }
  }
};

template <>
struct FieldValue<ObjectRef> {
  static ObjectRef read(const nlohmann::json& j, ReferenceResolver& r) {
    if (j.is_null()) return {};
    if (!j.is_string()) throw SceneError("expected an object path, got " + jsonKind(j));
    return ObjectRef(&r.resolve(j.get<std::string>()));
  }
};

template <class C>
struct FieldValue<Handle<C>> {
  static Handle<C> read(const nlohmann::json& j, ReferenceResolver& r) {
    if (j.is_null()) return {};
    if (!j.is_string()) throw SceneError("expected an object path, got " + jsonKind(j));
    const std::string path = j.get<std::string>();
    SceneObject& o = r.resolve(path);
    C* c = o.getComponent<C>();
    if (!c) throw SceneError("object '" + path + "' has no component of the needed kind");
    return Handle<C>(c);
  }
};

template <class V>
struct FieldValue<std::vector<V>> {
  static std::vector<V> read(const nlohmann::json& j, ReferenceResolver& r) {
    if (!j.is_array()) throw SceneError("expected an array, got " + jsonKind(j));
    std::vector<V> out;
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        out.push_back(FieldValue<V>::read(j[i], r));
      } catch (const SceneError& e) {
        throw SceneError("entry " + std::to_string(i) + ": " + e.what());
      }
    }
    return out;
  }
};
}  // namespace detail

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // Any field type: numbers, bool, string, Sprite, ObjectRef, Handle<Component kind>,
  // and vectors of those.
  template <class V, class C>
  TypeBuilder& field(const std::string& name, V C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    info_.fields[name] = [member](Component& c, const nlohmann::json& j, ReferenceResolver& r) {
      static_cast<T&>(c).*member = detail::FieldValue<V>::read(j, r);
    };
    return *this;
  }
  // A field the scene must set: a missing one (or null) is an error naming the file, the
  // object and the field. An array needs at least `minEntries` entries.
  template <class V, class C>
  TypeBuilder& required(const std::string& name, V C::*member, size_t minEntries = 0) {
    field(name, member);
    info_.required.insert(name);
    if (minEntries > 0) {
      FieldSetter read = info_.fields[name];
      info_.fields[name] = [read, minEntries](Component& c, const nlohmann::json& j,
                                              ReferenceResolver& r) {
        if (j.is_array() && j.size() < minEntries)
          throw SceneError("needs at least " + std::to_string(minEntries) + " entries, got " +
                           std::to_string(j.size()));
        read(c, j, r);
      };
    }
    return *this;
  }
  // Marks a field (one with its own reading rule) as one the scene must set.
  TypeBuilder& require(const std::string& name) {
    info_.required.insert(name);
    return *this;
  }
  // A field with its own reading rule.
  TypeBuilder& custom(const std::string& name,
                      std::function<void(T&, const nlohmann::json&, ReferenceResolver&)> set) {
    info_.fields[name] = [set](Component& c, const nlohmann::json& j, ReferenceResolver& r) {
      set(static_cast<T&>(c), j, r);
    };
    return *this;
  }
  template <class C>
  TypeBuilder& method(const std::string& name, void (C::*m)()) {
    info_.methods[name] = {[m](Component& c, std::optional<int>) { (static_cast<T&>(c).*m)(); },
                           false};
    return *this;
  }
  template <class C>
  TypeBuilder& method(const std::string& name, void (C::*m)(int)) {
    info_.methods[name] = {
        [m](Component& c, std::optional<int> a) { (static_cast<T&>(c).*m)(a.value_or(0)); }, true};
    return *this;
  }

 private:
  TypeInfo& info_;
};

class TypeRegistry {
 public:
  template <class T>
  void add(const std::string& name, const std::function<void(TypeBuilder<T>&)>& describe = {}) {
    TypeInfo& info = types_[name];
    info = TypeInfo{};
    info.name = name;
    info.make = [] { return std::make_unique<T>(); };
    TypeBuilder<T> b(info);
    if (describe) describe(b);
  }
  const TypeInfo* find(const std::string& name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : &it->second;
  }
  const std::map<std::string, TypeInfo>& types() const { return types_; }

  // Calls a registered operation; false (with a reason) when the type or operation is
  // unknown or the argument does not fit.
  bool invoke(Component& target, const std::string& method, std::optional<int> arg,
              std::string* why = nullptr) const;

 private:
  std::map<std::string, TypeInfo> types_;
};

}  // namespace qf
