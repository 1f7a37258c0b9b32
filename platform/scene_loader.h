#pragma once
// Builds a scene from its data file, assets/scenes/<name>.json:
//
//   { "objects": [ OBJECT, ... ] }
//   OBJECT = { "name": "Director", "tag": "obstacle", "active": true,
//              "position": [x, y, z], "rotation": z-degrees | [x, y, z],
//              "scale": [x, y, z] | s,
//              "components": [ { "type": "SpawningObjects", "<field>": value, ... } ],
//              "children": [ OBJECT, ... ],
//              "include": "levels/level01.json" }
//
// "include" takes the object from another file (relative to assets/); the entry's own
// keys override the included ones. References are object paths from the scene root
// ("Canvas/Popups/GameOver"); a field that wants a component takes the path of the
// object that carries it. Every error names the file, the object and the field.
#include <memory>
#include <string>
#include <vector>

#include "platform/scene_object.h"

namespace qf {

class World;

class SceneLoader {
 public:
  explicit SceneLoader(World& world) : world_(world) {}
  // The new scene's root objects, fields set, not yet part of the world and not yet
  // woken. Throws SceneError.
  std::vector<std::unique_ptr<SceneObject>> load(const std::string& sceneName);

  static bool validSceneName(const std::string& name);

 private:
  World& world_;
};

}  // namespace qf
