#pragma once
// A weak reference to an interface that a component implements: null once the component
// is gone, as a Handle is, without naming the component's own kind.
#include "platform/component.h"
#include "platform/entity.h"

namespace qf {

template <class Interface>
class WeakInterface {
 public:
  WeakInterface() = default;
  template <class C>
  WeakInterface(C& component)  // NOLINT: implicit on purpose, as Handle's
      : owner_(&component), interface_(&component) {}

  Interface* get() const { return owner_.get() ? interface_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  void reset() { *this = WeakInterface(); }

 private:
  Handle<Component> owner_;
  Interface* interface_ = nullptr;
};

}  // namespace qf
