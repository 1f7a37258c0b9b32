#include "platform/scene_loader.h"

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/type_registry.h"
#include "platform/world.h"

namespace qf {
namespace {

using nlohmann::json;

struct PendingFields {
  Component* component;
  json entry;
  std::string file;
  std::string objectPath;
};

float number(const json& j, const std::string& what) {
  if (!j.is_number()) throw SceneError(what + " must be a number");
  return j.get<float>();
}

Vec3 vec3(const json& j, const std::string& what) {
  if (!j.is_array() || j.size() < 2 || j.size() > 3)
    throw SceneError(what + " must be [x, y] or [x, y, z]");
  return {number(j[0], what), number(j[1], what), j.size() == 3 ? number(j[2], what) : 0.0f};
}

bool validRelativePath(const std::string& p) {
  if (p.empty() || p[0] == '/' || p.find('\\') != std::string::npos) return false;
  std::stringstream ss(p);
  std::string part;
  while (std::getline(ss, part, '/'))
    if (part.empty() || part == "." || part == "..") return false;
  return true;
}

class Builder : public ReferenceResolver {
 public:
  Builder(World& world, std::string assets) : world_(world), assets_(std::move(assets)) {}

  const TypeRegistry& types() const override { return world_.types(); }

  json readFile(const std::string& relative) {
    const std::string path = assets_ + "/" + relative;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SceneError(relative + ": cannot be read (no such file under " + assets_ + ")");
    std::stringstream ss;
    ss << in.rdbuf();
    try {
      return json::parse(ss.str());
    } catch (const json::parse_error& e) {
      throw SceneError(relative + ": not valid JSON: " + e.what());
    }
  }

  std::vector<std::unique_ptr<SceneObject>> build(const std::string& file) {
    const json doc = readFile(file);
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
      throw SceneError(file + ": expected { \"objects\": [ ... ] }");
    for (const json& entry : doc["objects"]) roots_.push_back(buildObject(entry, file, nullptr, 0));
    for (PendingFields& p : pending_) applyFields(p);
    for (PendingFields& p : pending_) p.component->loaded();
    return std::move(roots_);
  }

  SceneObject& resolve(const std::string& path) override {
    for (auto& r : roots_)
      if (SceneObject* o = find(*r, path)) return *o;
    if (SceneObject* o = world_.findByPath(path); o && o->surviveLoads()) return *o;
    throw SceneError("no object has the path '" + path + "'");
  }

 private:
  static SceneObject* find(SceneObject& root, const std::string& path) {
    const size_t slash = path.find('/');
    const std::string head = path.substr(0, slash);
    if (root.name() != head) return nullptr;
    if (slash == std::string::npos) return &root;
    SceneObject* at = &root;
    size_t start = slash + 1;
    while (at) {
      const size_t next = path.find('/', start);
      at = at->findChild(path.substr(start, next == std::string::npos ? next : next - start));
      if (next == std::string::npos) break;
      start = next + 1;
    }
    return at;
  }

  json withInclude(const json& entry, std::string& file, int depth) {
    if (!entry.contains("include")) return entry;
    if (depth > 8) throw SceneError(file + ": includes nest too deeply");
    const json& inc = entry["include"];
    if (!inc.is_string() || !validRelativePath(inc.get<std::string>()))
      throw SceneError(file + ": \"include\" must be a relative path inside assets/");
    const std::string incFile = inc.get<std::string>();
    json base = readFile(incFile);
    if (!base.is_object()) throw SceneError(incFile + ": expected one object");
    for (auto it = entry.begin(); it != entry.end(); ++it)
      if (it.key() != "include") base[it.key()] = it.value();
    file = incFile;
    return withInclude(base, file, depth + 1);
  }

  std::unique_ptr<SceneObject> buildObject(const json& rawEntry, std::string file,
                                           SceneObject* parent, int depth) {
    if (!rawEntry.is_object()) throw SceneError(file + ": every object must be a JSON object");
    json included;  // only an entry that includes another file is copied
    const json& entry =
        rawEntry.contains("include") ? (included = withInclude(rawEntry, file, depth)) : rawEntry;
    static const std::set<std::string> keys = {"name",  "tag",        "active",   "position",
                                               "rotation", "scale",   "components", "children"};
    const std::string name =
        entry.contains("name") && entry["name"].is_string() ? entry["name"].get<std::string>() : "Object";
    const std::string where =
        file + ": object '" + (parent ? parent->path() + "/" : std::string()) + name + "'";
    for (auto it = entry.begin(); it != entry.end(); ++it)
      if (!keys.count(it.key())) throw SceneError(where + ": unknown key '" + it.key() + "'");
    if (entry.contains("name") && !entry["name"].is_string())
      throw SceneError(where + ": \"name\" must be a string");

    auto o = std::make_unique<SceneObject>(world_, name);
    SceneObject* raw = o.get();
    // Parent first, so paths and world transforms are right while building.
    try {
      if (entry.contains("tag")) {
        if (!entry["tag"].is_string()) throw SceneError("\"tag\" must be a string");
        o->setTag(entry["tag"].get<std::string>());
      }
      if (entry.contains("active")) {
        if (!entry["active"].is_boolean()) throw SceneError("\"active\" must be true or false");
        o->setActive(entry["active"].get<bool>());
      }
      if (entry.contains("position")) o->setLocalPosition(vec3(entry["position"], "\"position\""));
      if (entry.contains("rotation")) {
        const json& r = entry["rotation"];
        o->setLocalRotation(r.is_number() ? fromEuler({0, 0, r.get<float>()})
                                          : fromEuler(vec3(r, "\"rotation\"")));
      }
      if (entry.contains("scale")) {
        const json& s = entry["scale"];
        if (s.is_number()) {
          const float v = s.get<float>();
          o->setLocalScale({v, v, v});
        } else {
          Vec3 v = vec3(s, "\"scale\"");
          if (s.size() == 2) v.z = 1;
          o->setLocalScale(v);
        }
      }
    } catch (const SceneError& e) {
      throw SceneError(where + ": " + e.what());
    }

    std::unique_ptr<SceneObject> holder;
    SceneObject* placed = raw;
    if (parent) {
      placed = &parent->addChild(std::move(o));
    } else {
      holder = std::move(o);
    }

    if (entry.contains("components")) {
      if (!entry["components"].is_array()) throw SceneError(where + ": \"components\" must be an array");
      for (const json& c : entry["components"]) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
          throw SceneError(where + ": every component needs a \"type\"");
        const std::string type = c["type"].get<std::string>();
        const TypeInfo* info = world_.types().find(type);
        if (!info) throw SceneError(where + ": unknown component type '" + type + "'");
        Component& added = placed->addComponent(info->make(), type);
        pending_.push_back({&added, c, file, placed->path()});
      }
    }
    if (entry.contains("children")) {
      if (!entry["children"].is_array()) throw SceneError(where + ": \"children\" must be an array");
      for (const json& child : entry["children"]) buildObject(child, file, placed, depth);
    }
    return holder;
  }

  void applyFields(PendingFields& p) {
    const std::string type = p.component->typeName();
    const TypeInfo* info = world_.types().find(type);
    for (auto it = p.entry.begin(); it != p.entry.end(); ++it) {
      if (it.key() == "type") continue;
      const std::string where =
          p.file + ": object '" + p.objectPath + "': " + type + " field '" + it.key() + "'";
      auto f = info->fields.find(it.key());
      if (f == info->fields.end()) {
        std::string known;
        for (auto& [k, v] : info->fields) known += (known.empty() ? "" : ", ") + k;
        throw SceneError(where + ": unknown field" + (known.empty() ? "" : " (known: " + known + ")"));
      }
      try {
        f->second(*p.component, it.value(), *this);
      } catch (const SceneError& e) {
        throw SceneError(where + ": " + e.what());
      } catch (const json::exception& e) {
        throw SceneError(where + ": " + e.what());
      }
    }
  }

  World& world_;
  std::string assets_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  std::vector<PendingFields> pending_;
};

}  // namespace

bool SceneLoader::validSceneName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

std::vector<std::unique_ptr<SceneObject>> SceneLoader::load(const std::string& sceneName) {
  if (!validSceneName(sceneName)) throw SceneError("'" + sceneName + "' is not a scene name");
  Builder b(world_, world_.assetsDir());
  return b.build("scenes/" + sceneName + ".json");
}

}  // namespace qf
