#pragma once
// Draws a world: its vector shapes (through the camera) and its image, text and bar
// widgets, all in one order: by layer, then by their place in the scene tree. Any
// backend's Painter does the drawing; the layout of text (fitting, wrapping) is done here,
// once for every backend.
//
// On a screen of another shape than the picture, the field (the world's shapes) and a
// background (an image over the whole canvas whose sprite fills its rectangle) go on to
// the screen's edges; widgets stay in the picture. A button shows it is held down while a
// finger is on it; a panel that takes every press (a Modal) dims what is behind it, and
// the buttons it covers look faded.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/geometry.h"
#include "platform/render/letterbox.h"
#include "platform/render/painter.h"
#include "platform/render/sprite_catalogue.h"
#include "platform/render/text_layout.h"
#include "platform/stage.h"
#include "platform/ui.h"

namespace qf {

class World;
class Component;
class Shape;
class SceneObject;

// What a frame draws, in order.
struct DrawItem {
  int layer;
  size_t order;                           // place in the scene tree, depth first
  const Component* component;             // a Shape, an Image, a Label, a ProgressBar or Confetti
  const SceneObject* entrance = nullptr;  // the nearest panel above it with an Entrance
  const SceneObject* modal = nullptr;     // the nearest panel above it that takes every press
  const SceneObject* control = nullptr;   // the nearest object above it (or its own) with a Button
};
// The active shapes, images, labels and bars of the world, sorted by layer, then scene
// order.
std::vector<DrawItem> collectDrawItems(const World& world);
// The same into `items`, keeping its storage.
void collectDrawItems(const World& world, std::vector<DrawItem>& items);

// How a text is set: its size, the smallest it may shrink to, wrapping, padding inside
// its rectangle, colour, alignment and an outline (sizes in canvas pixels).
struct TextStyle {
  float fontSize = 28;
  float minFontSize = 12;
  bool multiLine = false;
  float padding = 0;
  Rgba color{};
  TextAlign align = TextAlign::Centre;
  Rgba outline{0, 0, 0, 0};
  float outlineWidth = 0;
  static TextStyle of(const Label& label);
};

class SceneRenderer {
 public:
  SceneRenderer(SpriteCatalogue& sprites, const Stage& stage);

  // Clears the output and draws the scene: widgets into the letterboxed picture, the field
  // and its background out to the output's edges.
  void draw(const World& world, const Letterbox& box, Painter& painter);
  // Less motion: panels fade in without growing, confetti is a glow that fades.
  void setReducedMotion(bool on) { reducedMotion_ = on; }
  bool reducedMotion() const { return reducedMotion_; }
  // One object and what is under it, in the same order, with no clearing and no clip: a
  // figure on its own (the game's icon is the character drawn this way).
  void drawObject(const SceneObject& object, const Letterbox& box, Painter& painter);

  // For overlays, in canvas pixels. The text fits `rect` as a label's does; it is centred
  // vertically in it.
  void drawText(Painter& painter, const Letterbox& box, const std::string& text, const Rect& rect,
                float fontSize, Rgba color, TextAlign align, Vec2 scale = {1, 1});
  void drawText(Painter& painter, const Letterbox& box, const std::string& text, const Rect& rect,
                const TextStyle& style, Vec2 scale = {1, 1});
  void drawSprite(Painter& painter, const Letterbox& box, const std::string& name, const Rect& rect,
                  Rgba tint, Vec2 scale = {1, 1});

  // What the last draw() drew, in order (for tests and the curious).
  using Item = DrawItem;
  const std::vector<Item>& lastItems() const { return items_; }
  // How the last draw() set a label's text (sizes in output pixels); null when it drew
  // none for that label.
  const TextFit* lastFit(const Label& label) const;

  // World point to canvas pixels (top left origin).
  Vec2 worldToCanvas(Vec2 world) const;
  const Stage& stage() const { return stage_; }

 private:
  // Where an item's widget goes and how it looks: held down, it shrinks by `pressScale`
  // about `pressCentre` and darkens by `shade`; then its panel's entrance scales it by
  // `scale` about `centre` (canvas pixels); colours at `alpha`.
  struct Look {
    Vec2 centre{0, 0};
    float scale = 1;
    float alpha = 1;
    Vec2 pressCentre{0, 0};
    float pressScale = 1;
    float shade = 1;
  };
  Look lookOf(const Item& item, double now);
  // How far a panel's entrance has come at `now`, 0 to 1, eased.
  float entranceProgress(const SceneObject& panel, double now);
  // Game time since `object` was first drawn in an unbroken run of draws.
  double shownFor(const SceneObject& object, double now);
  // Draws items_ as they are sorted; entrances at the time `now`. `whole`: a scene's draw
  // (clips, a dim behind a popup, held buttons); otherwise one figure on its own.
  void drawItems(Painter& painter, const Letterbox& box, double now, bool whole);
  void drawShape(Painter& painter, const Letterbox& box, const Shape& shape, double now,
                 bool whole);
  // Object space to output pixels.
  struct Affine {
    float a, b, c, d;
    Vec2 origin;
    Vec2 operator()(Vec2 v) const {
      return {origin.x + a * v.x + b * v.y, origin.y + c * v.x + d * v.y};
    }
  };
  struct KeptPieces;
  // The shape's stripes across `pieces` (its fill, in its own space), cut once into `cut`
  // for that width and kept there.
  struct KeptStripes {
    ConvexPieces cut;
    float width = -1;  // the width they were cut for
  };
  void drawStripes(Painter& painter, const ConvexPieces& pieces, KeptStripes& kept,
                   const Shape& shape, Rgba colour, const Affine& toScreen);
  void drawBar(Painter& painter, const Letterbox& box, const ProgressBar& bar, const Rect& rect,
               float alpha);
  // `t`: game time since it went off.
  void drawConfetti(Painter& painter, const Letterbox& box, const Confetti& confetti,
                    const Rect& rect, const Look& look, double t);
  // Later drawing inside `clip` (output pixels); nothing is sent when it is the same.
  void useClip(Painter& painter, const Rect& clip);
  // An image over the whole canvas with a sprite that fills its rectangle: the screen's
  // background.
  bool isBackdrop(const Item& item) const;
  // A label's text as it was last set: what decided its layout, the layout and its lines
  // joined, so a text that stays the same is set again at no cost, and a new one (the
  // next score) is laid out in the same storage.
  struct LabelText {
    uint64_t drawn = 0;  // the draw that last set it
    std::string text;
    float width = 0, height = 0;
    int size = 0, minSize = 0;
    bool wrap = false;
    bool fitted = false;  // `fit` is the layout of what is above
    TextFit fit;
    std::string joined;
  };
  // Sets `text` for `layout` (canvas pixels, before any scaling) and draws it into
  // `placed`, the same rectangle as it shows on screen, stretched by `scale`. `label`:
  // the label's own record, kept between draws (none for overlays).
  const TextFit* setText(Painter& painter, const Letterbox& box, const std::string& text,
                         const Rect& layout, const Rect& placed, const TextStyle& style, Vec2 scale,
                         LabelText* label);
  const TextFit& fit(Painter& painter, const std::string& text, float width, float height, int size,
                     int minSize, bool wrap);
  // Drops layouts and label records past their bounds, between draws.
  void trimKeptTexts();

  SpriteCatalogue& sprites_;
  Stage stage_;
  std::vector<Item> items_;
  std::map<std::string, TextFit> fits_;                 // overlays' layouts, by what decides them
  std::unordered_map<uint64_t, LabelText> labelTexts_;  // by label
  uint64_t draws_ = 0;
  std::map<uint64_t, double> shownSince_;  // entrance panels, when first drawn
  std::vector<uint64_t> panels_;           // the panels with an entrance in this draw
  std::optional<Rect> clip_;               // the painter's clip while drawing
  // This draw's regions in output pixels: the whole output, the picture, and where the
  // field is drawn; the world drawn, its field's reach and the panel that takes every press.
  Rect output_{}, picture_{}, field_{};
  const World* world_ = nullptr;
  const DrawnField* drawnField_ = nullptr;
  const SceneObject* topModal_ = nullptr;
  bool reducedMotion_ = false;
  // A shape's pieces on screen and grown by its outline, kept between calls.
  std::vector<Vec2> onScreen_, piece_, stripe_, stripeCut_;
  ConvexPieces circle_, grownLocal_;
  // A circle's stripes by what its pieces are made of (radius, offset and turn, bit for
  // bit) and its number of sides, which follows its size on screen.
  using CircleKey = std::tuple<float, float, float, float, int>;
  std::map<CircleKey, KeptStripes> circleStripes_;
  // A geometry's pieces in its object's space and how far their corners move for an
  // outline one unit wide, kept for every geometry version (and number of sides, for
  // capsules' ends): the clones of a template, and the parts a level places again, share
  // them.
  struct KeptPieces {
    ConvexPieces local;
    std::vector<Vec2> mitres;  // made when first needed
    KeptStripes stripes;       // across `local`, made when first needed
  };
  KeptPieces& piecesOf(const Geometry& geometry, uint64_t version, int segments, int sides);
  std::unordered_map<uint64_t, KeptPieces> pieces_;
  // Names what pieces_ holds now, unlike any renderer's before (it is new whenever
  // pieces_ is emptied), so a shape's pointer into it is known to be good.
  uint64_t piecesEpoch_ = newGeometryVersion();
  // The corners of the regular polygon of n sides on the unit circle, by n.
  const std::vector<Vec2>& unitPolygon(int sides);
  std::vector<std::vector<Vec2>> unitPolygons_;
  std::string joined_;  // an overlay's lines
  std::string fitKey_;  // the key of the layout looked up last
};

}  // namespace qf
