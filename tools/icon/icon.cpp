/*
 * Draws one tagged object of a game scene as a square icon. The object goes through the same
 * renderer twice: first into a painter that draws nothing and only gathers the corner points of
 * its visible polygons, then, once these have given a centre and a scale, into the real output. A
 * maskable icon has its background sprite painted between the two passes, so that it lies beneath
 * the object. Each failure sets the error text and returns false before the object is painted.
 */
#include "tools/icon/icon.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "game/game_config.h"
#include "game/game_types.h"
#include "platform/log.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/sprite_catalogue.h"
#include "platform/scene_loader.h"
#include "platform/type_registry.h"
#include "platform/world.h"

namespace icon {
namespace {

constexpr const char* kScene = "GamePlay";
constexpr const char* kCharacterTag = "Player";
constexpr float kMaskSafeRadius = 0.4f;  // of the size: what every mask shape keeps

// Draws nothing; keeps the outline of what would be drawn.
class Extent : public qf::Painter {
 public:
  // Fully transparent shapes are left out, or an invisible polygon would shrink the visible figure
  // and push it off centre.
  void polygon(const std::vector<qf::Vec2>& points, qf::Rgba color) override {
    if (color.a > 0) points_.insert(points_.end(), points.begin(), points.end());
  }
  void polygonGradient(const std::vector<qf::Vec2>& points, qf::Rgba top, qf::Rgba bottom, float,
                       float) override {
    if (top.a > 0 || bottom.a > 0) points_.insert(points_.end(), points.begin(), points.end());
  }
  void text(const std::string&, const qf::Rect&, float, qf::Rgba, qf::TextAlign,
            qf::Vec2) override {}
  bool image(const std::string&, const qf::Rect&, qf::Rgba) override { return false; }
  void setClip(const std::optional<qf::Rect>&) override {}
  void clear(qf::Rgba) override {}

  bool empty() const { return points_.empty(); }
  // The bounding box's centre and size.
  std::pair<qf::Vec2, qf::Vec2> box() const {
    // Reads the first point unchecked, so the caller has to rule out `empty()` first.
    float x0 = points_[0].x, x1 = x0, y0 = points_[0].y, y1 = y0;
    for (const qf::Vec2& p : points_) {
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {{(x0 + x1) / 2, (y0 + y1) / 2}, {x1 - x0, y1 - y0}};
  }
  float radiusAbout(qf::Vec2 c) const {
    float r = 0;
    for (const qf::Vec2& p : points_) r = std::max(r, std::hypot(p.x - c.x, p.y - c.y));
    return r;
  }

 private:
  std::vector<qf::Vec2> points_;
};

// Depth first: an object is tested before its children, and its children before its next sibling,
// so the first match in tree order wins. The pointer stays owned by the tree.
const qf::SceneObject* findTagged(const std::vector<std::unique_ptr<qf::SceneObject>>& objects,
                                  const std::string& tag) {
  for (const auto& o : objects) {
    if (o->tag() == tag) return o.get();
    if (const qf::SceneObject* below = findTagged(o->children(), tag)) return below;
  }
  return nullptr;
}

}  // namespace

bool drawIcon(const IconOptions& options, RasterPainter& out, std::string& error) {
  qf::TypeRegistry types;
  registerGameTypes(types);
  const qf::Stage& stage = gameConfig().stage;
  qf::World world(types, {}, stage);
  world.setAssetsDir(options.assets);
  std::vector<std::unique_ptr<qf::SceneObject>> scene;
  try {
    scene = qf::SceneLoader(world).load(kScene);
  } catch (const qf::SceneError& e) {
    error = e.what();
    return false;
  }
  const qf::SceneObject* character = findTagged(scene, kCharacterTag);
  if (!character) {
    error = options.assets + "/scenes/" + kScene + ".json: no object tagged \"" + kCharacterTag +
            "\" to draw";
    return false;
  }

  qf::SpriteCatalogue sprites;
  qf::SceneRenderer renderer(sprites, stage);
  // Where the character's outline lies at canvas scale.
  Extent extent;
  qf::Letterbox canvas;
  canvas.canvasWidth = stage.canvasWidth;
  canvas.canvasHeight = stage.canvasHeight;
  renderer.drawObject(*character, canvas, extent);
  if (extent.empty()) {
    error = options.assets + "/scenes/" + kScene + ".json: the character draws nothing";
    return false;
  }
  const float size = static_cast<float>(out.width());
  const auto [centre, span] = extent.box();
  float scale;
  if (options.maskable) {
    const std::string catalogue = options.assets + "/art/sprites.json";
    if (!sprites.load(catalogue)) {
      error = catalogue + ": cannot be read";
      return false;
    }
    if (!sprites.has(options.background)) {
      error = catalogue + ": no sprite \"" + options.background + "\" for the background";
      return false;
    }
    sprites.draw(out, options.background, 0, 0, size, size, size / stage.canvasWidth,
                 {255, 255, 255, 255});
    // At 512 pixels the farthest outline point lands 0.4 x 0.9 x 512 = 184 pixels from the centre,
    // inside the 205 that masks keep.
    scale = kMaskSafeRadius * 0.9f * size / extent.radiusAbout(centre);
  } else {
    const float margin = std::max(1.0f, size / 16);
    // The longer side fills what the margins leave: at 256 pixels the margin is 16 and the side
    // 224. Below 16 pixels the margin stays at 1.
    scale = (size - 2 * margin) / std::max(span.x, span.y);
  }
  qf::Letterbox box = canvas;
  box.scale = scale;
  // Brings the box's centre to the middle: at size 256, a centre at 50 with scale 2 needs an
  // offset of 128 - 100 = 28.
  box.offsetX = size / 2 - centre.x * scale;
  box.offsetY = size / 2 - centre.y * scale;
  renderer.drawObject(*character, box, out);
  return true;
}

}  // namespace icon
