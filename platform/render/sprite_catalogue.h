#pragma once
// The game's pictures, drawn from a description (assets/art/sprites.json) instead of
// image files: each sprite is a list of parts painted in order into the widget's
// rectangle. Positions are fractions of the rectangle (0,0 top left, 1,1 bottom right),
// lengths are fractions of its width, corners and insets are canvas pixels.
//
//   {"sprites": {"button": [ {"kind": "rect", "corner": 14, "top": "#..", "bottom": "#.."},
//                            {"kind": "ellipse", "centre": [0.5, 0.5], "radius": 0.2,
//                             "color": "#.."} ]}}
//
// Part kinds: rect (box, inset, corner, colour or top/bottom), ellipse (centre, radius or
// radii), polygon (points, convex), ridge (points along the top of a filled area that runs
// down to "base"), star (centre, radius, inner, points, rotation), ring (centre, radius,
// thickness, from, to in degrees), line (from, to, width), scatter (count, seed, area,
// radius [min, max], alpha [min, max]: a fixed sprinkle of dots), sprite (another sprite,
// "name", drawn into "box") and image (a picture file, "file" relative to the catalogue's
// folder, drawn into "box" by the backend). Every drawn shape takes "color" or a
// vertical gradient "top" and "bottom"; for sprite and image parts the colour tints.
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/render/painter.h"

namespace qf {

struct SpritePart {
  enum class Kind { Rect, Ellipse, Polygon, Ridge, Star, Ring, Line, Scatter, Sprite, Image };
  struct Dot {
    Vec2 at;
    float radius;
    uint8_t alpha;
  };

  Kind kind = Kind::Rect;
  Rgba top, bottom;
  float box[4] = {0, 0, 1, 1};    // rect, sprite, image: x, y, w, h as fractions
  float inset[4] = {0, 0, 0, 0};  // rect: left, top, right, bottom in canvas pixels
  float corner = 0;               // rect: corner radius in canvas pixels
  Vec2 centre{0.5f, 0.5f};
  Vec2 radii{0.5f, 0.5f};        // ellipse: x as a fraction of the width, y of the height
  float radius = 0.5f;           // star, ring (outer)
  float inner = 0.5f;            // star: inner radius as a fraction of `radius`
  float thickness = 0.1f;        // ring
  float from = 0, to = 360;      // ring
  int tips = 5;                  // star
  float rotation = 0;            // star
  float width = 0.05f;           // line
  float base = 1;                // ridge
  std::vector<Vec2> points;      // polygon, ridge, line (two)
  std::vector<Dot> dots;         // scatter
  float area[4] = {0, 0, 1, 1};  // scatter: where the dots are, x, y, w, h as fractions
  std::string name;              // sprite: its name; image: its file
};

class SpriteCatalogue {
 public:
  SpriteCatalogue() = default;
  SpriteCatalogue(const SpriteCatalogue&) = delete;
  SpriteCatalogue& operator=(const SpriteCatalogue&) = delete;

  // Reads the catalogue file. Problems are logged once, naming the file and the sprite;
  // a sprite with a bad description then draws as the placeholder. False when the
  // file itself cannot be read.
  bool load(const std::string& path);
  // The same from parsed JSON; `origin` names the source in messages.
  void load(const nlohmann::json& catalogue, const std::string& origin);

  bool has(const std::string& name) const { return sprites_.count(name) > 0; }
  size_t size() const { return sprites_.size(); }
  const std::string& origin() const { return origin_; }

  // Paints sprite `name` into the output rectangle, every colour multiplied by `tint`.
  // `pixel` is output pixels per canvas pixel. An unknown name is logged once and drawn
  // as a magenta and black checkerboard.
  void draw(Painter& painter, const std::string& name, float x, float y, float w, float h,
            float pixel, Rgba tint);

  // A sprite that starts with an opaque fill of its whole rectangle: a background.
  bool fillsItsRectangle(const std::string& name) const;
  // A background painted into (x, y, w, h) and on out to `reach` around it, for a screen
  // of another shape than its picture: a part that meets an edge of the rectangle goes on
  // to the same edge of `reach` (a fill in the colour at its end, a ridge's ground down
  // to the bottom, a sprinkle of dots repeated); the others stay as they are.
  void drawBackdrop(Painter& painter, const std::string& name, float x, float y, float w, float h,
                    float pixel, Rgba tint, const Rect& reach);

  static void drawPlaceholder(Painter& painter, float x, float y, float w, float h);
  // Where image parts' files are looked up (the catalogue file's folder by default).
  void setFolder(std::string folder) { folder_ = std::move(folder); }

 private:
  // `reach`: the rectangle a background goes on to (none: its own).
  void drawParts(Painter& painter, const std::string& name, float x, float y, float w, float h,
                 float pixel, Rgba tint, int depth, const Rect* reach = nullptr);
  // A sprite that starts with an opaque fill of its whole rectangle (a background) is
  // kept by the backend once per size, when it can: the same pixels, far less drawing.
  bool drawKept(Painter& painter, const std::string& name, const std::vector<SpritePart>& parts,
                float x, float y, float w, float h, float pixel, Rgba tint,
                const Rect* reach = nullptr);

  // The names of kept pictures, made once for each sprite, size and pixel scale.
  struct KeptKey {
    std::string name;
    int width, height;
    long hundredths;                      // the pixel scale in hundredths
    long frameX, frameY, frameW, frameH;  // a background's own rectangle in it, in hundredths
    std::string key;
  };
  static constexpr size_t kMaxKeptKeys = 32;
  std::vector<KeptKey> keptKeys_;
  std::vector<Vec2> points_;  // a polygon part's, kept between calls

  std::map<std::string, std::vector<SpritePart>> sprites_;
  std::set<std::string> broken_;    // described wrongly: placeholder, already reported
  std::set<std::string> reported_;  // unknown names already reported
  std::string origin_ = "the sprite catalogue";
  std::string folder_;                   // of the catalogue file, for image parts
  std::set<std::string> missingImages_;  // already reported
};

// One part from its JSON description; throws std::runtime_error saying what is wrong.
SpritePart parseSpritePart(const nlohmann::json& j);

}  // namespace qf
