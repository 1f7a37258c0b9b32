#pragma once
#include <string>

namespace qf {

// A picture named by the content (assets/art/sprites.json says how it looks).
struct Sprite {
  std::string name;
  bool operator==(const Sprite& o) const { return name == o.name; }
};

}  // namespace qf
