#pragma once
// A Painter for the browser: it records what is drawn as a flat list of commands that the
// page replays on a Canvas 2D context (web/quillfen.js, drawCommands), one hand-over per
// flush. The list is of 32-bit words: numbers are floats (bit for bit) and colours are
// 0xRRGGBBAA integers, so the page reads one memory through a float and an integer view.
//
// Op codes, counts, string indices and the text's align (+1 so it is never negative)
// are integers; the rest are floats.
//
//   Clear    rgba
//   Clip     x y w h            Unclip
//   Polygon  n rgba  x0 y0 ... x(n-1) y(n-1)
//   Gradient n top bottom y0 y1  x0 y0 ...      (vertical: top at y0, bottom at y1)
//   Ellipse  cx cy rx ry top bottom             (vertical gradient over its height)
//   Text     string x y w h pixelSize rgba align+1 scaleX scaleY
//   TextOutlined  the same, then outline-rgba outline-width   (a rim stroked round the letters)
//   Image    string x y w h rgba                (the page applies the tint's alpha only)
//   KeptBegin   string width height   ...the picture's own commands...   KeptEnd
//   KeptDraw    string x y fills      (fills: 1 when it covers the whole game picture)
//   KeptForget  string
//
// `string` is an index into strings(). Kept pictures (backgrounds) are painted once into
// an offscreen canvas of the page, named by their key, and copied from there each frame:
// a copy costs the browser far less than painting the gradients again.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/painter.h"

namespace qf {

class CanvasPainter : public Painter {
 public:
  enum Op : uint32_t {
    kClear = 1,
    kClip = 2,
    kUnclip = 3,
    kPolygon = 4,
    kGradient = 5,
    kEllipse = 6,
    kText = 7,
    kImage = 8,
    kKeptBegin = 9,
    kKeptEnd = 10,
    kKeptDraw = 11,
    kKeptForget = 12,
    kTextOutlined = 13,
  };
  // How many kept pictures the page holds at most; the least recently used goes first.
  static constexpr size_t kMaxKept = 12;

  // Called by flush() with the commands so far; the list then starts empty.
  using Sink = std::function<void(const CanvasPainter&)>;
  explicit CanvasPainter(Sink sink = {}) : sink_(std::move(sink)) {}

  // Whether a picture file can be shown (true while it is still loading); unset: never.
  std::function<bool(const std::string& file)> imageAvailable;
  // How wide the page's canvas sets a line at a pixel size (its font, measured by the
  // browser); unset: the Painter's guess. The page spaces lines 1.164 sizes apart, the
  // line skip of its font, which is lineHeight()'s too.
  std::function<float(const std::string& line, int pixelSize)> measureText;

  void polygon(const std::vector<Vec2>& points, Rgba color) override;
  void polygon(const Vec2* points, size_t count, Rgba color) override;
  void polygonGradient(const std::vector<Vec2>& points, Rgba top, Rgba bottom, float y0,
                       float y1) override;
  void ellipseGradient(Vec2 centre, float rx, float ry, Rgba top, Rgba bottom) override;
  void text(const std::string& text, const Rect& rect, float pixelSize, Rgba color, TextAlign align,
            Vec2 scale) override;
  void textOutlined(const std::string& text, const Rect& rect, float pixelSize, Rgba color,
                    TextAlign align, Vec2 scale, Rgba outline, float outlineWidth) override;
  float textWidth(const std::string& line, int pixelSize) override;
  bool image(const std::string& file, const Rect& rect, Rgba tint) override;
  void setClip(const std::optional<Rect>& clip) override;
  void clear(Rgba color) override;
  void flush() override;
  // Off unless enabled: the page keeps the pictures (white tint only; others are painted).
  bool keptPicture(const std::string& key, float x, float y, int width, int height, Rgba tint,
                   const std::function<void(Painter&)>& paint) override;
  void enableKeptPictures(bool on) { keepPictures_ = on; }
  // The game's picture in output pixels: a kept picture that covers it is marked, so the
  // page can fill the rest of the screen around it with the same background.
  void setPictureArea(const std::optional<Rect>& area) { pictureArea_ = area; }

  const std::vector<uint32_t>& commands() const { return commands_; }
  const std::vector<std::string>& strings() const { return strings_; }
  void reset();

  static uint32_t pack(Rgba c) {
    return (uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | c.a;
  }
  // A number's word, and back.
  static uint32_t bits(float v);
  static float number(uint32_t word);

 private:
  void op(Op o) { commands_.push_back(o); }
  void num(float v) { commands_.push_back(bits(v)); }
  void count(size_t n) { commands_.push_back(static_cast<uint32_t>(n)); }
  void colour(Rgba c) { commands_.push_back(pack(c)); }
  uint32_t string(const std::string& s);
  void textFields(const std::string& text, const Rect& rect, float pixelSize, Rgba color,
                  TextAlign align, Vec2 scale);

  Sink sink_;
  bool keepPictures_ = false;
  std::optional<Rect> pictureArea_;
  std::map<std::string, uint64_t> kept_;  // the page's kept pictures, by last use
  uint64_t uses_ = 0;
  std::vector<uint32_t> commands_;
  std::vector<std::string> strings_;
  std::vector<std::string> spare_;  // strings of earlier frames, their storage kept
};

}  // namespace qf
