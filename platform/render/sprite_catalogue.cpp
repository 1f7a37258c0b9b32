/*
 * Turns JSON descriptions of pictures into lists of parts and paints those lists through a
 * Painter. The parsing helpers throw at the first bad value; the loader catches that per sprite,
 * logs it and leaves the name out of sprites_, so a later draw finds nothing and paints the
 * checkerboard. Drawing looks the name up, lets the painter keep an opaque background as a
 * finished picture when it can, and otherwise paints the parts in order, calling itself for a part
 * that names another sprite. Sets of names already complained about keep a problem met at every
 * draw from being logged again. Until a catalogue is loaded, every name counts as unknown.
 */
#include "platform/render/sprite_catalogue.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/content_file.h"
#include "platform/diagnostics.h"
#include "platform/type_registry.h"
#include "platform/ui.h"

namespace qf {
namespace {
using nlohmann::json;

// Being noreturn lets colour() end in a catch block without a return value.
[[noreturn]] void bad(const std::string& what) { throw std::runtime_error(what); }

// A missing key is fine and gives the fallback, but a key of the wrong type throws. The contains()
// test must come first: operator[] on a const json object needs the key to exist.
float number(const json& j, const char* key, float fallback) {
  if (!j.contains(key)) return fallback;
  const json& v = j[key];
  if (!v.is_number()) bad(std::string("'") + key + "' must be a number");
  const float f = v.get<float>();
  if (!std::isfinite(f)) bad(std::string("'") + key + "' must be a finite number");
  return f;
}

Vec2 pair(const json& v, const std::string& what) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
    bad(what + " must be [x, y]");
  return {v[0].get<float>(), v[1].get<float>()};
}

Vec2 pairOr(const json& j, const char* key, Vec2 fallback) {
  return j.contains(key) ? pair(j[key], std::string("'") + key + "'") : fallback;
}

// Throws for a missing list as well as a short one. Drawing relies on the minimum: it takes
// front() and back() of a ridge's points without checking for an empty list.
std::vector<Vec2> points(const json& j, const char* key, size_t atLeast) {
  if (!j.contains(key) || !j[key].is_array())
    bad(std::string("needs '") + key + "': [[x, y], ...]");
  std::vector<Vec2> out;
  for (const json& p : j[key]) out.push_back(pair(p, std::string("each of '") + key + "'"));
  if (out.size() < atLeast)
    bad(std::string("'") + key + "' needs at least " + std::to_string(atLeast) + " points");
  return out;
}

// Only SceneError is caught, and it is thrown again as a runtime_error with the key in front, so
// the log tells which colour was wrong.
Rgba colour(const json& v, const char* key) {
  if (!v.is_string()) bad(std::string("'") + key + "' must be a colour like \"#ff8800\"");
  try {
    return toRgba(Color::parse(v.get<std::string>()));
  } catch (const SceneError& e) {
    bad(std::string("'") + key + "': " + e.what());
  }
}

// "color" wins over "top" and "bottom" when both are given, and sets both ends, so a flat colour
// is drawn as a gradient between equal ends. With `needed` false and no colour keys, the part
// keeps its default colours.
void colours(const json& j, SpritePart& p, bool needed) {
  if (j.contains("color")) {
    p.top = p.bottom = colour(j["color"], "color");
  } else if (j.contains("top") || j.contains("bottom")) {
    if (!j.contains("top") || !j.contains("bottom"))
      bad("a gradient needs both 'top' and 'bottom'");
    p.top = colour(j["top"], "top");
    p.bottom = colour(j["bottom"], "bottom");
  } else if (needed) {
    bad("needs 'color' (or 'top' and 'bottom')");
  }
}

// Without a "box" the caller's values stay, which for a new part means the whole rectangle, {0, 0,
// 1, 1}.
void readBox(const json& j, float box[4]) {
  if (!j.contains("box")) return;
  const json& b = j["box"];
  if (!b.is_array() || b.size() != 4) bad("'box' must be [x, y, w, h]");
  for (size_t i = 0; i < 4; ++i) {
    if (!b[i].is_number()) bad("'box' must be [x, y, w, h]");
    box[i] = b[i].get<float>();
  }
}

// Small fixed generator, so a scatter looks the same on every run and every platform.
struct Lcg {
  uint32_t state;
  float next() {
    // Unsigned arithmetic wraps at 32 bits by definition, which the generator depends on.
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly, so the result is at least 0 and stays below 1: a
    // state of 0x80000000 gives 8388608 / 16777216 = 0.5.
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  }
};

}  // namespace

// Starts from a default SpritePart and overwrites what the kind uses, so keys left out keep a
// usable value. Any mistake throws, and the caller adds the sprite's name and the part's index to
// the message.
SpritePart parseSpritePart(const json& j) {
  if (!j.is_object()) bad("each part must be an object with a \"kind\"");
  if (!j.contains("kind") || !j["kind"].is_string()) bad("needs a \"kind\"");
  const std::string kind = j["kind"].get<std::string>();
  SpritePart p;
  const bool picture = kind == "sprite" || kind == "image";
  // Read before the kind is checked, so an unknown kind without a colour is reported as lacking
  // the colour. Sprite and image parts may go without, since their colour is only a tint.
  colours(j, p, !picture);
  if (picture) {
    p.kind = kind == "sprite" ? SpritePart::Kind::Sprite : SpritePart::Kind::Image;
    const char* key = kind == "sprite" ? "name" : "file";
    if (!j.contains(key) || !j[key].is_string() || j[key].get<std::string>().empty())
      bad(std::string("needs '") + key + "'");
    p.name = j[key].get<std::string>();
    readBox(j, p.box);
  } else if (kind == "rect") {
    p.kind = SpritePart::Kind::Rect;
    readBox(j, p.box);
    if (j.contains("inset")) {
      const json& in = j["inset"];
      // A single number applies to all four sides.
      if (in.is_number()) {
        for (float& v : p.inset) v = in.get<float>();
      } else if (in.is_array() && in.size() == 4) {
        for (size_t i = 0; i < 4; ++i) {
          if (!in[i].is_number()) bad("'inset' must be a number or [left, top, right, bottom]");
          p.inset[i] = in[i].get<float>();
        }
      } else {
        bad("'inset' must be a number or [left, top, right, bottom]");
      }
    }
    p.corner = number(j, "corner", 0);
  } else if (kind == "ellipse") {
    p.kind = SpritePart::Kind::Ellipse;
    p.centre = pairOr(j, "centre", p.centre);
    // "radii" are fractions of width and height separately, "radius" of the width alone. In a 200
    // by 100 rectangle, radii [0.2, 0.2] give 40 by 20 pixels, and radius 0.2 gives 40 by 40.
    if (j.contains("radii")) {
      p.radii = pair(j["radii"], "'radii'");
    } else {
      const float r = number(j, "radius", 0.5f);
      p.radii = {r, -r};  // negative y: a circle, its y radius follows the width
    }
  } else if (kind == "polygon") {
    p.kind = SpritePart::Kind::Polygon;
    p.points = points(j, "points", 3);
  } else if (kind == "ridge") {
    p.kind = SpritePart::Kind::Ridge;
    p.points = points(j, "points", 2);
    p.base = number(j, "base", 1);
    // Drawing joins neighbouring points into pieces from left to right and treats the first and
    // last as the ridge's ends, so the order in the JSON must not matter.
    std::sort(p.points.begin(), p.points.end(), [](Vec2 a, Vec2 b) { return a.x < b.x; });
  } else if (kind == "star") {
    p.kind = SpritePart::Kind::Star;
    p.centre = pairOr(j, "centre", p.centre);
    p.radius = number(j, "radius", 0.45f);
    p.inner = number(j, "inner", 0.45f);
    // For a star "points" is a number, the count of its tips; for polygon and ridge the same key
    // holds a list.
    const float tips = number(j, "points", 5);
    p.rotation = number(j, "rotation", 0);
    // The upper bound is below 65 because the cast drops the fraction: 64.9 still becomes 64.
    if (!(tips >= 3 && tips < 65)) bad("'points' must be 3 to 64");
    p.tips = static_cast<int>(tips);
  } else if (kind == "ring") {
    p.kind = SpritePart::Kind::Ring;
    p.centre = pairOr(j, "centre", p.centre);
    p.radius = number(j, "radius", 0.4f);
    p.thickness = number(j, "thickness", 0.1f);
    p.from = number(j, "from", 0);
    p.to = number(j, "to", 360);
  } else if (kind == "line") {
    p.kind = SpritePart::Kind::Line;
    // Both ends are required: a missing one becomes a null value, which pair() refuses with the
    // key in its message.
    p.points = {pair(j.value("from", json()), "'from'"), pair(j.value("to", json()), "'to'")};
    p.width = number(j, "width", 0.05f);
  } else if (kind == "scatter") {
    p.kind = SpritePart::Kind::Scatter;
    // Checked before they become integers: a float past an integer's range has no value.
    const float countValue = number(j, "count", 20);
    if (!(countValue >= 0 && countValue <= 2000)) bad("'count' must be 0 to 2000");
    const int count = static_cast<int>(countValue);
    const float seed = number(j, "seed", 1);
    if (!(seed >= 0 && seed < 4294967296.0f)) bad("'seed' must be 0 to 4294967295");
    Lcg rng{static_cast<uint32_t>(seed)};
    float* area = p.area;
    if (j.contains("area")) {
      const json& a = j["area"];
      if (!a.is_array() || a.size() != 4) bad("'area' must be [x, y, w, h]");
      for (size_t i = 0; i < 4; ++i) {
        if (!a[i].is_number()) bad("'area' must be [x, y, w, h]");
        area[i] = a[i].get<float>();
      }
    }
    // Here "radius" and "alpha" are ranges [min, max], from which each dot gets its own value.
    const Vec2 r = pairOr(j, "radius", {0.003f, 0.006f});
    const Vec2 alpha = pairOr(j, "alpha", {0.5f, 1.0f});
    for (int i = 0; i < count; ++i) {
      SpritePart::Dot d;
      // Each dot takes four numbers from the generator in a fixed order: x, y, radius, alpha.
      // Braces evaluate left to right, so x comes before y. Another order, or one more number
      // taken, would move the dots of every existing scatter.
      d.at = {area[0] + area[2] * rng.next(), area[1] + area[3] * rng.next()};
      d.radius = r.x + (r.y - r.x) * rng.next();
      const float a = alpha.x + (alpha.y - alpha.x) * rng.next();
      // Clamped first so that the result fits a byte; 0.5 becomes 127.5 and rounds to 128.
      d.alpha = static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
      p.dots.push_back(d);
    }
  } else {
    bad("unknown kind '" + kind +
        "' (rect, ellipse, polygon, ridge, star, ring, line, scatter, sprite, image)");
  }
  return p;
}

bool SpriteCatalogue::load(const std::string& path) {
  origin_ = path;
  // The slash stays on the folder so that a file name can simply be appended: "art/sprites.json"
  // gives "art/", and a path without a slash gives an empty folder.
  const size_t slash = path.find_last_of('/');
  folder_ = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string text, problem;
  if (!content::readFile(path, content::kMaxFileBytes, text, problem)) {
    if (problem.rfind("cannot be read", 0) == 0)
      warn("sprites: cannot read " + path + "; every picture is drawn as a placeholder");
    else
      warn("sprites: " + path + " " + problem + "; every picture is drawn as a placeholder");
    return false;
  }
  json j;
  if (!content::parseJson(text, j, problem)) {
    // 16 is the length of that prefix; it is cut because the warning below says the same words
    // itself.
    if (problem.rfind("not valid JSON: ", 0) == 0) problem = problem.substr(16);
    warn("sprites: " + path + " is not valid JSON (" + problem +
         "); every picture is drawn as a placeholder");
    return false;
  }
  // True from here on means only that the file was read and parsed. Sprites described wrongly, or
  // a missing "sprites" object, are logged by the other load() and do not change the result.
  load(j, path);
  return true;
}

// Replaces the sprites and forgets earlier complaints, so the new catalogue's problems are logged
// afresh. folder_ is left alone: JSON given directly finds its image files through setFolder().
void SpriteCatalogue::load(const json& catalogue, const std::string& origin) {
  origin_ = origin;
  missingImages_.clear();
  sprites_.clear();
  broken_.clear();
  reported_.clear();
  if (!catalogue.is_object() || !catalogue.contains("sprites") ||
      !catalogue["sprites"].is_object()) {
    warn("sprites: " + origin + " needs an object \"sprites\": { name: [parts] }");
    return;
  }
  for (auto& [name, parts] : catalogue["sprites"].items()) {
    if (!parts.is_array()) {
      warn("sprites: " + origin + ": sprite '" + name + "' must be an array of parts");
      broken_.insert(name);
      continue;
    }
    std::vector<SpritePart> list;
    bool ok = true;
    // Stops at the first bad part, so a sprite gives one warning however many mistakes it holds.
    for (size_t i = 0; i < parts.size() && ok; ++i) {
      try {
        list.push_back(parseSpritePart(parts[i]));
      } catch (const std::exception& e) {
        warn("sprites: " + origin + ": sprite '" + name + "', part " + std::to_string(i) + ": " +
             e.what());
        ok = false;
      }
    }
    // All or nothing: one bad part discards the whole sprite. Its name goes to broken_, which
    // tells drawParts that the problem has been logged. An empty array is accepted and paints
    // nothing.
    if (ok)
      sprites_[name] = std::move(list);
    else
      broken_.insert(name);
  }
}

void SpriteCatalogue::drawPlaceholder(Painter& painter, float x, float y, float w, float h) {
  const Rgba magenta{255, 0, 255, 255}, black{0, 0, 0, 255};
  // The second column and row take what is left, w - hw and h - hh, so the four squares cover the
  // rectangle exactly.
  const float hw = w / 2, hh = h / 2;
  painter.rect(x, y, hw, hh, magenta);
  painter.rect(x + hw, y, w - hw, hh, black);
  painter.rect(x, y + hh, hw, h - hh, black);
  painter.rect(x + hw, y + hh, w - hw, h - hh, magenta);
}

namespace {
// Looking at the first part is enough, since later parts only paint on top of it. Box, inset and
// corner are compared exactly: a rectangle that leaves any of them out has precisely these
// defaults. Both colour ends must be opaque, or the gradient would let something through.
bool opaqueBase(const std::vector<SpritePart>& parts) {
  if (parts.empty()) return false;
  const SpritePart& p = parts.front();
  return p.kind == SpritePart::Kind::Rect && p.box[0] == 0 && p.box[1] == 0 && p.box[2] == 1 &&
         p.box[3] == 1 && p.corner == 0 && p.inset[0] == 0 && p.inset[1] == 0 && p.inset[2] == 0 &&
         p.inset[3] == 0 && p.top.a == 255 && p.bottom.a == 255;
}
}  // namespace

bool SpriteCatalogue::fillsItsRectangle(const std::string& name) const {
  auto it = sprites_.find(name);
  return it != sprites_.end() && opaqueBase(it->second);
}

// Returns false when the picture cannot be kept, and the caller then paints the parts directly.
// The picture covers `reach` when given, otherwise the sprite's own rectangle.
bool SpriteCatalogue::drawKept(Painter& painter, const std::string& name,
                               const std::vector<SpritePart>& parts, float x, float y, float w,
                               float h, float pixel, Rgba tint, const Rect* reach) {
  // Kept on whole output pixels: the picture covers every pixel the rectangle touches (a
  // fraction of a pixel wider at most), so it is copied pixel for pixel, never resampled.
  const Rect bounds = reach ? *reach : Rect{x, y, w, h};
  // The 0.01 absorbs rounding noise, so that an edge at 9.995 counts as 10 and adds no extra
  // column. A rectangle from 10.3 to 30.7 gets x0 = 10 and, with the right edge at 31, iw = 21.
  const float x0 = std::floor(bounds.x + 0.01f), y0 = std::floor(bounds.y + 0.01f);
  const int iw = static_cast<int>(std::ceil(bounds.x + bounds.w - 0.01f) - x0);
  const int ih = static_cast<int>(std::ceil(bounds.y + bounds.h - 0.01f) - y0);
  if (!opaqueBase(parts) || tint.a != 255 || iw < 1 || ih < 1 || iw > 8192 || ih > 8192)
    return false;
  // Whole hundredths compare exactly where floats might not: scales of 1.499 and 1.501 both become
  // 150 and share one picture.
  const long hundredths = std::lround(pixel * 100);
  // A background's own rectangle inside the picture, when it goes on beyond it.
  const long fx = reach ? std::lround((x - x0) * 100) : 0,
             fy = reach ? std::lround((y - y0) * 100) : 0;
  // These stay zero without `reach`, which keeps a plain picture's entry apart from a backdrop's
  // of the same size.
  const long fw = reach ? std::lround(w * 100) : 0, fh = reach ? std::lround(h * 100) : 0;
  // The numbers are compared before the name, and a hit reuses the stored key, so no string is
  // built on a repeated draw.
  auto kept = std::find_if(keptKeys_.begin(), keptKeys_.end(), [&](const KeptKey& k) {
    return k.width == iw && k.height == ih && k.hundredths == hundredths && k.frameX == fx &&
           k.frameY == fy && k.frameW == fw && k.frameH == fh && k.name == name;
  });
  if (kept == keptKeys_.end()) {
    // Drops the entry added first, not the one used least. Only the stored name is lost: the same
    // sprite and sizes build the same key again.
    if (keptKeys_.size() >= kMaxKeptKeys) keptKeys_.erase(keptKeys_.begin());
    // The key must hold everything that changes the pixels. A backdrop "hills" of 1920x1080 at
    // scale 1.5, with its 1440x1080 frame starting at x 240, gets "hills 1920x1080 150 @24000,0
    // 144000x108000".
    std::string key = name + " " + std::to_string(iw) + "x" + std::to_string(ih) + " " +
                      std::to_string(hundredths);
    if (reach)
      key += " @" + std::to_string(fx) + "," + std::to_string(fy) + " " + std::to_string(fw) + "x" +
             std::to_string(fh);
    keptKeys_.push_back({name, iw, ih, hundredths, fx, fy, fw, fh, std::move(key)});
    kept = keptKeys_.end() - 1;
  }
  // What painting it needs, behind one pointer: the call then fits in the function
  // object itself, with nothing allocated.
  struct Job {
    const std::string& name;
    // Both are measured from the picture's own top left corner, not the screen's. Without a reach
    // the frame is widened to the whole-pixel size, so no edge pixel is only partly covered.
    Rect frame, reach;
    float pixel;
    bool beyond;
  } job{name,
        reach ? Rect{x - x0, y - y0, w, h}
              : Rect{0, 0, static_cast<float>(iw), static_cast<float>(ih)},
        Rect{0, 0, static_cast<float>(iw), static_cast<float>(ih)}, pixel, reach != nullptr};
  // The parts are painted in plain white tint and the real tint goes to the painter, so one
  // picture serves every opaque tint. Depth 1 keeps drawParts from trying to keep the picture
  // again while it is being made. job lives on this stack frame, so the callback must not outlast
  // the call.
  return painter.keptPicture(kept->key, x0, y0, iw, ih, tint, [this, &job](Painter& into) {
    drawParts(into, job.name, job.frame.x, job.frame.y, job.frame.w, job.frame.h, job.pixel,
              {255, 255, 255, 255}, 1, job.beyond ? &job.reach : nullptr);
  });
}

void SpriteCatalogue::draw(Painter& painter, const std::string& name, float x, float y, float w,
                           float h, float pixel, Rgba tint) {
  drawParts(painter, name, x, y, w, h, pixel, tint, 0);
}

// Tries the kept picture itself, because drawParts skips that step when it is given a reach.
// Unknown names and empty rectangles fall through to drawParts, which deals with them.
void SpriteCatalogue::drawBackdrop(Painter& painter, const std::string& name, float x, float y,
                                   float w, float h, float pixel, Rgba tint, const Rect& reach) {
  auto it = sprites_.find(name);
  if (it != sprites_.end() && tint.a != 0 && w > 0 && h > 0 &&
      drawKept(painter, name, it->second, x, y, w, h, pixel, tint, &reach))
    return;
  drawParts(painter, name, x, y, w, h, pixel, tint, 0, &reach);
}

void SpriteCatalogue::drawParts(Painter& painter, const std::string& name, float x, float y,
                                float w, float h, float pixel, Rgba tint, int depth,
                                const Rect* reach) {
  auto it = sprites_.find(name);
  if (it == sprites_.end()) {
    // insert().second is true only the first time, so an unknown name is logged once but gets its
    // placeholder at every draw.
    if (!broken_.count(name) && reported_.insert(name).second)
      warn("sprites: no sprite '" + name + "' in " + origin_ + "; drawing a placeholder");
    drawPlaceholder(painter, x, y, w, h);
    return;
  }
  if (tint.a == 0 || w <= 0 || h <= 0) return;
  if (depth == 0 && !reach && drawKept(painter, name, it->second, x, y, w, h, pixel, tint)) return;
  // Depth grows by one for each sprite inside a sprite. A sprite that contains itself ends here,
  // and so does an honest chain nested this deep.
  if (depth > 8) {
    if (broken_.insert(name).second)
      warn("sprites: " + origin_ + ": sprite '" + name +
           "' draws itself through other sprites "
           "without end; drawing a placeholder");
    drawPlaceholder(painter, x, y, w, h);
    return;
  }
  // Maps fractions to output pixels: {0.5, 0.5} in a 200 by 100 rectangle at (100, 50) is (200,
  // 100).
  auto at = [&](Vec2 u) { return Vec2{x + u.x * w, y + u.y * h}; };
  // What goes on to the edges goes a pixel past them, so that no rasterizer leaves the
  // last row or column out.
  const Rect past = reach ? Rect{reach->x - 1, reach->y - 1, reach->w + 2, reach->h + 2} : Rect{};
  if (reach) reach = &past;
  for (const SpritePart& p : it->second) {
    const Rgba top = multiply(p.top, tint), bottom = multiply(p.bottom, tint);
    switch (p.kind) {
      case SpritePart::Kind::Rect: {
        // Insets are canvas pixels, hence the factor `pixel`: an inset of 4 at scale 1.5 moves
        // each side in by 6, so a width of 200 becomes 188.
        const float rx = x + p.box[0] * w + p.inset[0] * pixel;
        const float ry = y + p.box[1] * h + p.inset[1] * pixel;
        const float rw = p.box[2] * w - (p.inset[0] + p.inset[2]) * pixel;
        const float rh = p.box[3] * h - (p.inset[1] + p.inset[3]) * pixel;
        // Only a rectangle with square corners goes on outwards; a rounded one keeps its shape.
        if (reach && p.corner == 0) {
          // Out to the edges it meets, in the colour its gradient ends with there.
          const bool left = p.box[0] <= 0 && p.inset[0] == 0;
          const bool right = p.box[0] + p.box[2] >= 1 && p.inset[2] == 0;
          const bool up = p.box[1] <= 0 && p.inset[1] == 0;
          const bool down = p.box[1] + p.box[3] >= 1 && p.inset[3] == 0;
          const float x0 = left ? std::min(rx, reach->x) : rx;
          const float x1 = right ? std::max(rx + rw, reach->x + reach->w) : rx + rw;
          const float bottomEdge = reach->y + reach->h;
          // The pieces beyond overlap the fill by a pixel: edges that only meet would let
          // a seam through where both are smoothed.
          if (up && reach->y < ry) painter.rect(x0, reach->y, x1 - x0, ry + 1 - reach->y, top);
          // Widened sideways only. The height stays the sprite's own, so the gradient inside the
          // frame looks the same with or without a reach.
          painter.roundedRect(x0, ry, x1 - x0, rh, 0, top, bottom);
          if (down && bottomEdge > ry + rh)
            painter.rect(x0, ry + rh - 1, x1 - x0, bottomEdge - (ry + rh - 1), bottom);
          break;
        }
        painter.roundedRect(rx, ry, rw, rh, p.corner * pixel, top, bottom);
        break;
      }
      case SpritePart::Kind::Ellipse: {
        const float rx = p.radii.x * w;
        const float ry = p.radii.y < 0 ? -p.radii.y * w : p.radii.y * h;
        painter.ellipseGradient(at(p.centre), rx, ry, top, bottom);
        break;
      }
      case SpritePart::Kind::Polygon: {
        // Uses the member list so that its storage is reused from one draw to the next. The
        // gradient runs from the shape's own topmost point to its lowest, not over the whole
        // rectangle.
        std::vector<Vec2>& pts = points_;
        pts.clear();
        float y0 = 1e9f, y1 = -1e9f;
        for (Vec2 u : p.points) {
          pts.push_back(at(u));
          y0 = std::min(y0, pts.back().y);
          y1 = std::max(y1, pts.back().y);
        }
        painter.polygonGradient(pts, top, bottom, y0, y1);
        break;
      }
      case SpritePart::Kind::Ridge: {
        // y grows downwards, so the highest point has the smallest y. Every piece gets the same y0
        // and y1, which makes the gradient run on unbroken across the ridge.
        float highest = p.base;
        for (Vec2 u : p.points) highest = std::min(highest, u.y);
        const float y0 = y + highest * h, y1 = y + p.base * h;
        // Ground that reaches the bottom goes on down; its ends go on out flat.
        const float ground = reach && p.base >= 1 ? std::max(y1, reach->y + reach->h) : y1;
        // The area under one stretch from a to b, down to the base. A ridge with a dip is not
        // convex as a whole, but each such slice is while both points lie above the base.
        auto piece = [&](Vec2 a, Vec2 b) {
          points_.assign({a, b, {b.x, y1}, {a.x, y1}});
          painter.polygonGradient(points_, top, bottom, y0, y1);
        };
        Vec2 first = at(p.points.front()), last = at(p.points.back());
        // The end goes on only if the ridge itself reaches the rectangle's edge. Moving first.x as
        // well makes the ground painted below span the new width.
        if (reach && p.points.front().x <= 0 && reach->x < first.x) {
          piece({reach->x, first.y}, first);
          first.x = reach->x;
        }
        for (size_t i = 0; i + 1 < p.points.size(); ++i)
          piece(at(p.points[i]), at(p.points[i + 1]));
        if (reach && p.points.back().x >= 1 && reach->x + reach->w > last.x) {
          piece(last, {reach->x + reach->w, last.y});
          last.x = reach->x + reach->w;
        }
        // Below its base, one piece in the colour it ends with (no seams between pieces).
        if (ground > y1) painter.rect(first.x, y1 - 1, last.x - first.x, ground - y1 + 1, bottom);
        break;
      }
      case SpritePart::Kind::Star:
        // Star, ring and line use the top colour alone. Their lengths are fractions of the width,
        // so they keep their proportions in a rectangle of any shape.
        painter.star(at(p.centre), p.radius * w, p.radius * p.inner * w, p.tips, p.rotation, top);
        break;
      case SpritePart::Kind::Ring:
        // The thickness goes inwards from the radius: 0.4 and 0.1 at a width of 200 give a band
        // from 60 to 80 pixels.
        painter.arc(at(p.centre), (p.radius - p.thickness) * w, p.radius * w, p.from, p.to, top);
        break;
      case SpritePart::Kind::Line:
        painter.line(at(p.points[0]), at(p.points[1]), p.width * w, top);
        break;
      case SpritePart::Kind::Scatter: {
        for (const SpritePart::Dot& d : p.dots) {
          // Never below 0.6 pixels, so that small dots do not vanish: 0.003 of a width of 100
          // would be only 0.3.
          const float r = std::max(d.radius * w, 0.6f);
          painter.ellipse(at(d.at), r, r, faded(mix(top, bottom, d.at.y), d.alpha));
        }
        if (!reach) break;
        // A sprinkle that meets an edge is repeated beyond it, copy beside copy.
        const float* a = p.area;
        // An area without width or height would make the step below zero or negative, and the
        // division by it meaningless.
        if (a[2] <= 0 || a[3] <= 0) break;
        auto reachOut = [](bool meets, float room, float step) {
          return meets && room > 0 ? std::min(8, static_cast<int>(std::ceil(room / step))) : 0;
        };
        // The number of copies needed on each side: 250 pixels of room with a step of 100 takes 3,
        // and 8 is the most. A side the area does not meet gets none.
        const int left = reachOut(a[0] <= 0, x - reach->x, a[2] * w);
        const int right = reachOut(a[0] + a[2] >= 1, reach->x + reach->w - (x + w), a[2] * w);
        const int up = reachOut(a[1] <= 0, y - reach->y, a[3] * h);
        const int down = reachOut(a[1] + a[3] >= 1, reach->y + reach->h - (y + h), a[3] * h);
        for (int j = -up; j <= down; ++j)
          for (int i = -left; i <= right; ++i) {
            if (i == 0 && j == 0) continue;
            for (const SpritePart::Dot& d : p.dots) {
              const Vec2 c = at(
                  {d.at.x + static_cast<float>(i) * a[2], d.at.y + static_cast<float>(j) * a[3]});
              const bool inFrame = c.x >= x && c.x <= x + w && c.y >= y && c.y <= y + h;
              // Leaves the frame as the original dots made it, and drops dots whose centre lies
              // outside the reach.
              if (inFrame || !reach->contains(c.x, c.y)) continue;
              const float r = std::max(d.radius * w, 0.6f);
              painter.ellipse(c, r, r, faded(mix(top, bottom, d.at.y), d.alpha));
            }
          }
        break;
      }
      case SpritePart::Kind::Sprite:
        // The nested sprite gets no reach, so it stays in its box even within a backdrop. This
        // part's top colour, already multiplied by the tint, becomes its tint, so tints add up
        // through the levels. `pixel` is passed unchanged: corners and insets do not shrink with
        // the box.
        drawParts(painter, p.name, x + p.box[0] * w, y + p.box[1] * h, p.box[2] * w, p.box[3] * h,
                  pixel, top, depth + 1);
        break;
      case SpritePart::Kind::Image: {
        const Rect dst{x + p.box[0] * w, y + p.box[1] * h, p.box[2] * w, p.box[3] * h};
        if (!painter.image(folder_ + p.name, dst, top)) {
          // Logged once per file until the next load, while the placeholder is drawn each time the
          // painter cannot show the image.
          if (missingImages_.insert(p.name).second)
            warn("sprites: cannot show the picture " + folder_ + p.name + " of sprite '" + name +
                 "'; drawing a placeholder");
          drawPlaceholder(painter, dst.x, dst.y, dst.w, dst.h);
        }
        break;
      }
    }
  }
}

}  // namespace qf
