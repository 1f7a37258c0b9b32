#pragma once
// What the wave runner plays from: each level's template, with its choreography on it.
// The play scene's director keeps them.
#include "platform/scene_object.h"

namespace choreography {

class LevelSource {
 public:
  // The template of `level` (1 to lastLevel()); null when there is none.
  virtual qf::SceneObject* levelTemplate(int level) const = 0;
  virtual int lastLevel() const = 0;

 protected:
  ~LevelSource() = default;
};

}  // namespace choreography
