/*
 * Builds the level select by including one tile template per catalogue level, then moving,
 * numbering and checking each copy. The tiles are kept in level order, and the later lookups of
 * markers, labels and marks walk that list, so entry k belongs to level k + 1 throughout. Content
 * that does not fit stops the load with a SceneError.
 */
#include "game/frontend/level_grid.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

#include "platform/type_registry.h"

namespace {

// The object at `path` ("Marker/Open/Best") under `from`; null when there is none.
qf::SceneObject* findUnder(qf::SceneObject& from, const std::string& path) {
  qf::SceneObject* at = &from;
  // An empty path yields no names and so returns `from` itself, which is why callers test for an
  // empty path first.
  std::stringstream parts(path);
  for (std::string name; at && std::getline(parts, name, '/');) at = at->findChild(name);
  return at;
}

void forEachWidget(qf::SceneObject& o, const std::function<void(qf::Widget&)>& fn) {
  for (qf::Widget* w : o.getComponents<qf::Widget>()) fn(*w);
  for (const auto& child : o.children()) forEachWidget(*child, fn);
}

}  // namespace

void LevelGrid::loaded(qf::ReferenceResolver& content) {
  if (columns < 1) throw qf::SceneError("\"columns\" must be 1 or more");
  const int levels = catalogue.lastLevel();
  // Rounds up: 10 levels in 4 columns give (10 + 3) / 4 = 3 rows.
  const int rows = (levels + columns - 1) / columns;
  tiles_.clear();
  float down = step.y;
  for (int n = 1; n <= levels; ++n) {
    qf::SceneObject& t =
        content.includeObject(tile, object(), {{"name", tileName + std::to_string(n)}});
    // Measured on the first tile before anything is moved; the spacing found then holds for all
    // rows.
    if (n == 1 && bottom > 0 && rows > 1) {
      // Rows closer together when they would reach below `bottom`, never overlapping.
      float top = std::numeric_limits<float>::max(), low = 0;
      forEachWidget(t, [&](qf::Widget& w) {
        top = std::min(top, w.rect.y);
        low = std::max(low, w.rect.y + w.rect.h);
      });
      // With bottom 900, low 300 and 4 rows, the rows may be at most 200 px apart, and the last
      // one then ends at 300 + 3 * 200 = 900. Tiles taller than 200 px would overlap and are
      // refused.
      down = std::min(step.y, (bottom - low) / static_cast<float>(rows - 1));
      if (down < low - top)
        throw qf::SceneError("the catalogue's " + std::to_string(levels) + " levels take " +
                             std::to_string(rows) + " rows of tiles " +
                             std::to_string(std::lround(low - top)) + " px tall, more than " +
                             "fit above y " + std::to_string(std::lround(bottom)) +
                             ": give the grid more columns or more room");
    }
    const int i = n - 1;
    // Level 6 in 4 columns has i = 5, so row 1, column 1.
    const int row = i / columns, column = i % columns;
    const qf::Vec2 offset{static_cast<float>(column) * step.x, static_cast<float>(row) * down};
    forEachWidget(t, [&](qf::Widget& w) {
      w.rect.x += offset.x;
      w.rect.y += offset.y;
      if (qf::Button* b = w.as<qf::Button>())
        for (qf::ClickCall& call : b->onClick)
          if (call.arg) call.arg = n;
    });
    for (const std::string& path : numberLabels) {
      qf::SceneObject* o = findUnder(t, path);
      qf::Label* label = o ? o->getComponent<qf::Label>() : nullptr;
      if (!label) throw qf::SceneError("the tile has no label at '" + path + "'");
      label->text = std::to_string(n);
    }
    for (const std::string* path : {&marker, &best, &slowerMark})
      if (!path->empty() && !findUnder(t, *path))
        throw qf::SceneError("the tile has nothing at '" + *path + "'");
    tiles_.emplace_back(&t);
  }
}

std::vector<qf::ObjectRef> LevelGrid::parts(const std::string& path) const {
  std::vector<qf::ObjectRef> out;
  for (const qf::ObjectRef& t : tiles_) {
    qf::SceneObject* o = t.get();
    // A tile that is gone leaves an empty entry, so that later entries keep their level.
    out.emplace_back(o ? findUnder(*o, path) : nullptr);
  }
  return out;
}

std::vector<qf::Handle<qf::Label>> LevelGrid::bestLabels() const {
  std::vector<qf::Handle<qf::Label>> out;
  for (const qf::ObjectRef& o : parts(best))
    out.emplace_back(o.get() ? o.get()->getComponent<qf::Label>() : nullptr);
  return out;
}
