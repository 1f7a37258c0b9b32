/*
 * Turns a scene's JSON file into a tree of objects with their components' fields set.
 * SceneLoader::load checks the name and hands the work to a Builder, which goes in three passes:
 * create the objects and components, apply the fields, then tell the components they are loaded.
 * Fields wait for the second pass so that a path can lead to an object described further down the
 * file. Through ReferenceResolver, components call back into the Builder to resolve paths, read
 * files or build more objects, which join the same pending list.
 */
#include "platform/scene_loader.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/content_file.h"
#include "platform/content_numbers.h"
#include "platform/diagnostics.h"
#include "platform/type_registry.h"
#include "platform/world.h"

namespace qf {
namespace {

using nlohmann::json;

// A component's entry, read once every object of the scene exists. The entry lives in a
// file the builder keeps until it is done.
struct PendingFields {
  Component* component;
  const json* entry;
  std::string file;
  const SceneObject* object;
  bool applied = false;
  bool included = false;  // built by a component's includeObject
};

// Objects nest this deep at most: real scenes need a handful of levels, and every level
// costs the loader some stack.
constexpr int kMaxNesting = 64;
// Objects that components may build from files while one scene loads (the game's level
// templates and level tiles are some forty).
constexpr size_t kMaxIncludedObjects = 4096;

void checkTriple(const json& j, const std::string& what) {
  if (!j.is_array() || j.size() < 2 || j.size() > 3)
    throw SceneError(what + " must be [x, y] or [x, y, z]");
}

// Two numbers are enough for 2D: [3, 4] gives (3, 4, 0).
Vec3 position(const json& j) {
  checkTriple(j, "\"position\"");
  const float m = content::kMaxCoordinate;
  return {content::number(j[0], "\"position\" x", -m, m),
          content::number(j[1], "\"position\" y", -m, m),
          j.size() == 3 ? content::number(j[2], "\"position\" z", -m, m) : 0.0f};
}

// A single number turns about z alone: 90 gives (0, 0, 90).
Vec3 angles(const json& j) {
  const float m = content::kMaxAngle;
  if (j.is_number()) return {0, 0, content::number(j, "\"rotation\"", -m, m)};
  checkTriple(j, "\"rotation\"");
  return {content::number(j[0], "\"rotation\" x", -m, m),
          content::number(j[1], "\"rotation\" y", -m, m),
          j.size() == 3 ? content::number(j[2], "\"rotation\" z", -m, m) : 0.0f};
}

// x and y go through content::magnitude, but z through content::number with the range -hi to hi,
// which takes in 0 and negative values. [2, 3] leaves z at 1; a single 2 gives (2, 2, 2).
Vec3 scale(const json& j) {
  const float lo = content::kMinScale, hi = content::kMaxScale;
  if (j.is_number()) {
    const float v = content::magnitude(j, "\"scale\"", lo, hi);
    return {v, v, v};
  }
  checkTriple(j, "\"scale\"");
  return {content::magnitude(j[0], "\"scale\" x", lo, hi),
          content::magnitude(j[1], "\"scale\" y", lo, hi),
          j.size() == 3 ? content::number(j[2], "\"scale\" z", -hi, hi) : 1.0f};
}

// Looks at the text only, not at the disk: "levels/level01.json" passes, while "/a", "a//b" and
// "../a" are refused, so no part steps up out of the folder the path is joined to.
bool validRelativePath(const std::string& p) {
  if (p.empty() || p[0] == '/' || p.find('\\') != std::string::npos) return false;
  std::stringstream ss(p);
  std::string part;
  while (std::getline(ss, part, '/'))
    if (part.empty() || part == "." || part == "..") return false;
  return true;
}

// Good for one build: pending_ points into docs_ and at the objects being built, so these must
// live until the last loaded() call. docs_ is a deque because adding at its end leaves references
// to older documents valid.
class Builder : public ReferenceResolver {
 public:
  Builder(World& world, std::string assets) : world_(world), assets_(std::move(assets)) {}

  const TypeRegistry& types() const override { return world_.types(); }

  json readFile(const std::string& relative) {
    const std::string path = assets_ + "/" + relative;
    std::string text, problem;
    if (!content::readFile(path, content::kMaxFileBytes, text, problem)) {
      // A missing file is told apart by its wording, the only form in which the error arrives
      // here, so that the message can name the folder searched.
      if (problem == std::string("cannot be read (") + std::strerror(ENOENT) + ")")
        throw SceneError(relative + ": cannot be read (no such file under " + assets_ + ")");
      throw SceneError(relative + " " + problem);
    }
    json doc;
    if (!content::parseJson(text, doc, problem)) throw SceneError(relative + ": " + problem);
    return doc;
  }

  std::vector<std::unique_ptr<SceneObject>> build(const std::string& file) {
    const json& doc = docs_.emplace_back(readFile(file));
    // The contains test has to come before doc["objects"]: on a const json, operator[] with an
    // absent key is undefined behaviour.
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
      throw SceneError(file + ": expected { \"objects\": [ ... ] }");
    // No field is read in this loop, so resolve() finds roots_ complete by the time a reader asks
    // for a path.
    for (const json& entry : doc["objects"]) roots_.push_back(buildObject(entry, file, nullptr, 0));
    // By index: what an included object brings joins the list as it goes.
    for (size_t i = 0; i < pending_.size(); ++i)
      if (!pending_[i].applied) applyFields(pending_[i]);
    // The size is read again on every turn: an object included from a loaded() call adds its
    // components at the end, and this same loop reaches them.
    for (size_t i = 0; i < pending_.size(); ++i) {
      const PendingFields& p = pending_[i];
      // Lets includeObject know which component is asking, for its file name and its included
      // mark.
      loading_ = &p;
      try {
        p.component->loaded(*this);
      } catch (const SceneError& e) {
        throw SceneError(p.file + ": object '" + p.object->path() +
                         "': " + p.component->typeName() + ": " + e.what());
      }
    }
    // The move empties roots_, so build cannot be called again for the same scene.
    return std::move(roots_);
  }

  // Builds one object from a file under `parent`, with the keys of `over` laid on top, and applies
  // its fields before returning, so the caller gets it filled in. Its loaded() calls still wait
  // for the last pass of build.
  SceneObject& includeObject(const std::string& relative, SceneObject& parent,
                             const json& over) override {
    // An "include" in `over` would be lost, as the entry's own is written over it below.
    if (!over.is_object() || over.contains("include"))
      throw SceneError("an object included from code takes an object of keys, not \"include\"");
    // loading_ goes first because reading_ is not cleared after the second pass and would still
    // name the last component read.
    const PendingFields* asking = loading_ ? loading_ : reading_;
    // What an included object builds could build again without end.
    if (asking && asking->included)
      throw SceneError("an object built from " + relative +
                       " would be built by an object that was itself built from a file");
    // The count covers calls, not the children each file brings: call 4096 passes, call 4097
    // throws.
    if (++included_ > kMaxIncludedObjects)
      throw SceneError("more than " + std::to_string(kMaxIncludedObjects) +
                       " objects built from files in one scene");
    json entry = over;
    entry["include"] = relative;
    // Components from this index on belong to the new object and its children.
    const size_t first = pending_.size();
    const PendingFields* reading = reading_;
    const std::string* key = readingKey_;
    // The entry goes into docs_ because buildObject keeps pointers into it. The result is null and
    // can be dropped, since the parent owns the new object. Counting depth from the root keeps
    // kMaxNesting in force for included objects too.
    buildObject(docs_.emplace_back(std::move(entry)), asking ? asking->file : std::string(),
                &parent, depthOf(parent) + 1);
    for (size_t i = first; i < pending_.size(); ++i) {
      pending_[i].included = true;
      applyFields(pending_[i]);
    }
    // applyFields moved both pointers to the included components. The outer field may still be in
    // the middle of its reader, and a later spriteNamed must report that field.
    reading_ = reading;
    readingKey_ = key;
    return *parent.children().back();
  }

  json readContent(const std::string& relative) override {
    if (!validRelativePath(relative))
      throw SceneError("'" + relative + "' is not a relative path inside the content folder");
    return readFile(relative);
  }

  // An unknown sprite only warns, and loading goes on. Both pointers are dereferenced, so a field
  // must have been read first; applyFields sets them before it calls a reader.
  void spriteNamed(const std::string& name) override {
    if (!world_.spriteKnown(name))
      warn(fieldWhere(*reading_, *readingKey_) + ": no sprite '" + name +
           "' in the sprite catalogue; it is drawn as a placeholder");
  }

  // The scene being built comes first; an object already in the world counts only if it survives
  // loads, since the others will not be there for the new scene. When a root has the right name
  // but lacks the rest of the path, the next root is tried.
  SceneObject& resolve(const std::string& path) override {
    for (auto& r : roots_)
      if (SceneObject* o = find(*r, path)) return *o;
    if (SceneObject* o = world_.findByPath(path); o && o->surviveLoads()) return *o;
    throw SceneError("no object has the path '" + path + "'");
  }

 private:
  // For "Canvas/Popups/GameOver" the head is "Canvas" and start is 7; the next slash at 13 gives
  // "Popups", then no slash is left and the rest, "GameOver", is taken whole. A name not found
  // makes `at` null, which ends the loop and is the result.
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

  // The object an entry stands for: the included file's object with the entry's own keys
  // over it, again while it includes another; kept by the builder until it is done.
  const json& withInclude(const json& entry, std::string& file) {
    const json* at = &entry;
    for (int depth = 0; at->contains("include"); ++depth) {
      // Depth counts from 0, so nine includes in a row are accepted and the tenth throws. This
      // also ends a file that includes itself.
      if (depth > 8) throw SceneError(file + ": includes nest too deeply");
      const json& inc = (*at)["include"];
      if (!inc.is_string() || !validRelativePath(inc.get<std::string>()))
        throw SceneError(file + ": \"include\" must be a relative path inside assets/");
      const std::string incFile = inc.get<std::string>();
      json base = readFile(incFile);
      if (!base.is_object()) throw SceneError(incFile + ": expected one object");
      // Keys are replaced whole, not merged: an entry with its own "components" drops the included
      // list entirely. "include" is left out so that the base's own one, if it has one, drives the
      // next turn.
      for (auto it = at->begin(); it != at->end(); ++it)
        if (it.key() != "include") base[it.key()] = it.value();
      // This changes buildObject's own copy of the name, so later messages about this object and
      // its children give the included file, while siblings keep theirs.
      file = incFile;
      at = &docs_.emplace_back(std::move(base));
    }
    return *at;
  }

  // Returns the new object when it is a root; with a parent it returns null, as the parent has
  // taken ownership.
  std::unique_ptr<SceneObject> buildObject(const json& rawEntry, std::string file,
                                           SceneObject* parent, int nesting) {
    if (!rawEntry.is_object()) throw SceneError(file + ": every object must be a JSON object");
    // A root comes in with nesting 0, so `parent` is not null when this limit is passed.
    if (nesting > kMaxNesting)
      throw SceneError(file + ": object '" + parent->path() + "' has children nested more than " +
                       std::to_string(kMaxNesting) + " deep");
    const json& entry = withInclude(rawEntry, file);
    static const std::set<std::string> keys = {"name",     "tag",   "active",     "position",
                                               "rotation", "scale", "components", "children"};
    // A name of the wrong type falls back to "Object" here, so that where() has something to print
    // when the type check below throws.
    const std::string name = entry.contains("name") && entry["name"].is_string()
                                 ? entry["name"].get<std::string>()
                                 : "Object";
    // Put into words only for a message.
    const auto where = [&] {
      return file + ": object '" + (parent ? parent->path() + "/" : std::string()) + name + "'";
    };
    // A misspelt key stops the load rather than being ignored. "include" is not in the list
    // because withInclude has already used it up.
    for (auto it = entry.begin(); it != entry.end(); ++it)
      if (!keys.count(it.key())) throw SceneError(where() + ": unknown key '" + it.key() + "'");
    if (entry.contains("name") && !entry["name"].is_string())
      throw SceneError(where() + ": \"name\" must be a string");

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
      if (entry.contains("position")) o->setLocalPosition(position(entry["position"]));
      if (entry.contains("rotation")) o->setLocalRotation(fromEuler(angles(entry["rotation"])));
      if (entry.contains("scale")) o->setLocalScale(scale(entry["scale"]));
    } catch (const SceneError& e) {
      throw SceneError(where() + ": " + e.what());
    }

    std::unique_ptr<SceneObject> holder;
    // `raw` stays good after the unique_ptr is moved: only the owner changes, not the object's
    // address.
    SceneObject* placed = raw;
    if (parent) {
      placed = &parent->addChild(std::move(o));
    } else {
      holder = std::move(o);
    }

    if (entry.contains("components")) {
      if (!entry["components"].is_array())
        throw SceneError(where() + ": \"components\" must be an array");
      for (const json& c : entry["components"]) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
          throw SceneError(where() + ": every component needs a \"type\"");
        const std::string type = c["type"].get<std::string>();
        const TypeInfo* info = world_.types().find(type);
        if (!info) throw SceneError(where() + ": unknown component type '" + type + "'");
        // attached() and the World's componentAdded run inside this call, before any field of the
        // entry is set.
        Component& added = placed->addComponent(info->make(), type);
        // &c stays valid because `entry` lives in docs_, whether it came straight from the scene
        // file or was merged by withInclude.
        pending_.push_back({&added, &c, file, placed});
      }
    }
    if (entry.contains("children")) {
      if (!entry["children"].is_array())
        throw SceneError(where() + ": \"children\" must be an array");
      for (const json& child : entry["children"]) buildObject(child, file, placed, nesting + 1);
    }
    return holder;
  }

  static int depthOf(const SceneObject& o) {
    int depth = 0;
    for (const SceneObject* at = o.parent(); at; at = at->parent()) ++depth;
    return depth;
  }

  static std::string fieldWhere(const PendingFields& p, const std::string& key) {
    return p.file + ": object '" + p.object->path() + "': " + p.component->typeName() + " field '" +
           key + "'";
  }

  // Checks the required fields first, then hands each key except "type" to the reader registered
  // for it. Readers may call back into this Builder, even to build objects.
  void applyFields(PendingFields& p) {
    p.applied = true;
    const json& entry = *p.entry;
    // Not checked for null: buildObject found this same type name in the registry before it made
    // the component.
    const TypeInfo* info = world_.types().find(p.component->typeName());
    for (const std::string& name : info->required) {
      // A required field set to null counts as missing; an optional null is left to its reader.
      if (!entry.contains(name) || entry[name].is_null())
        throw SceneError(fieldWhere(p, name) + " is missing; the scene must set it");
    }
    reading_ = &p;
    // nlohmann::json keeps object keys sorted, so fields are applied in alphabetical order, not in
    // the order of the file.
    for (auto it = entry.begin(); it != entry.end(); ++it) {
      if (it.key() == "type") continue;
      readingKey_ = &it.key();
      auto f = info->fields.find(it.key());
      if (f == info->fields.end()) {
        std::string known;
        for (auto& [k, v] : info->fields) known += (known.empty() ? "" : ", ") + k;
        throw SceneError(fieldWhere(p, it.key()) + ": unknown field" +
                         (known.empty() ? "" : " (known: " + known + ")"));
      }
      try {
        f->second(*p.component, it.value(), *this);
      } catch (const SceneError& e) {
        // When the failing field belongs to an object this field included, the message carries
        // both places, the outer one first.
        throw SceneError(fieldWhere(p, it.key()) + ": " + e.what());
      } catch (const json::exception& e) {
        // A reader that asks the JSON for the wrong type gets the library's own exception; turning
        // it into SceneError keeps load to the one type its callers expect.
        throw SceneError(fieldWhere(p, it.key()) + ": " + e.what());
      }
    }
  }

  World& world_;
  std::string assets_;
  // The files read, kept while the scene is built (the entries point into them).
  std::deque<json> docs_;
  // The field being read, for what a reader reports about it.
  const PendingFields* reading_ = nullptr;
  const std::string* readingKey_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  // A deque: what an include adds while a field is read leaves the entries where they are.
  std::deque<PendingFields> pending_;
  // The component being told it is loaded, and how many objects components built.
  const PendingFields* loading_ = nullptr;
  size_t included_ = 0;
};

}  // namespace

// With no dot or slash allowed, the name stays a single file name under scenes/.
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
