/*
 * Turns drawing calls into a list of 32-bit words and a table of strings for the browser page to
 * replay. Calls for shapes and text first drop what would leave no mark, then append an op code
 * and its operands in the order the header lays down, so that order is a contract with the page's
 * reader. Strings travel beside the words, which carry their index. flush() hands both to the sink
 * and empties them together, while the record of kept pictures outlives it, as the page still
 * holds those.
 */
#include "platform/web/canvas_painter.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace qf {

// Copies the bytes, because reading a float through an integer pointer would break C++'s aliasing
// rules. 1.0f becomes 0x3F800000.
uint32_t CanvasPainter::bits(float v) {
  uint32_t w;
  std::memcpy(&w, &v, sizeof w);
  return w;
}

float CanvasPainter::number(uint32_t word) {
  float f;
  std::memcpy(&f, &word, sizeof f);
  return f;
}

// The index holds until the next reset(). Equal strings are not merged, so a key named twice in
// one frame takes two entries.
uint32_t CanvasPainter::string(const std::string& s) {
  // A string of an earlier frame lends its storage.
  if (spare_.empty()) {
    strings_.push_back(s);
  } else {
    strings_.push_back(std::move(spare_.back()));
    spare_.pop_back();
    strings_.back().assign(s);
  }
  return static_cast<uint32_t>(strings_.size() - 1);
}

void CanvasPainter::polygon(const std::vector<Vec2>& points, Rgba color) {
  polygon(points.data(), points.size(), color);
}

void CanvasPainter::polygon(const Vec2* points, size_t count, Rgba color) {
  if (count < 3 || color.a == 0) return;
  const size_t at = commands_.size();
  // Grows the list once, by 9 words for a triangle, and fills it in place. The raw pointer stays
  // good because nothing else is appended while it is in use.
  commands_.resize(at + 3 + 2 * count);
  uint32_t* word = commands_.data() + at;
  *word++ = kPolygon;
  *word++ = static_cast<uint32_t>(count);
  *word++ = pack(color);
  for (size_t i = 0; i < count; ++i) {
    *word++ = bits(points[i].x);
    *word++ = bits(points[i].y);
  }
}

void CanvasPainter::polygonGradient(const std::vector<Vec2>& points, Rgba top, Rgba bottom,
                                    float y0, float y1) {
  if (points.size() < 3 || (top.a == 0 && bottom.a == 0)) return;
  // With y0 equal to y1 there is no height to blend over, so the shape is painted flat in the top
  // colour.
  if (top == bottom || y1 == y0) {
    polygon(points, top);
    return;
  }
  op(kGradient);
  count(points.size());
  colour(top);
  colour(bottom);
  num(y0);
  num(y1);
  for (const Vec2& p : points) {
    num(p.x);
    num(p.y);
  }
}

void CanvasPainter::ellipseGradient(Vec2 centre, float rx, float ry, Rgba top, Rgba bottom) {
  if (rx <= 0 || ry <= 0 || (top.a == 0 && bottom.a == 0)) return;
  op(kEllipse);
  num(centre.x);
  num(centre.y);
  num(rx);
  num(ry);
  colour(top);
  colour(bottom);
}

void CanvasPainter::textFields(const std::string& text, const Rect& rect, float pixelSize,
                               Rgba color, TextAlign align, Vec2 scale) {
  count(string(text));
  num(rect.x);
  num(rect.y);
  num(rect.w);
  num(rect.h);
  num(pixelSize);
  colour(color);
  count(static_cast<size_t>(static_cast<int>(align) + 1));
  num(scale.x);
  num(scale.y);
}

void CanvasPainter::text(const std::string& text, const Rect& rect, float pixelSize, Rgba color,
                         TextAlign align, Vec2 scale) {
  if (text.empty() || color.a == 0 || pixelSize < 1) return;
  op(kText);
  textFields(text, rect, pixelSize, color, align, scale);
}

void CanvasPainter::textOutlined(const std::string& text, const Rect& rect, float pixelSize,
                                 Rgba color, TextAlign align, Vec2 scale, Rgba outline,
                                 float outlineWidth) {
  // Without a visible rim this is plain text. The call is qualified because the parameter `text`
  // hides the method of that name.
  if (outline.a == 0 || outlineWidth <= 0) {
    CanvasPainter::text(text, rect, pixelSize, color, align, scale);
    return;
  }
  if (text.empty() || color.a == 0 || pixelSize < 1) return;
  op(kTextOutlined);
  textFields(text, rect, pixelSize, color, align, scale);
  colour(outline);
  num(outlineWidth);
}

float CanvasPainter::textWidth(const std::string& line, int pixelSize) {
  return measureText ? measureText(line, pixelSize) : Painter::textWidth(line, pixelSize);
}

bool CanvasPainter::image(const std::string& file, const Rect& rect, Rgba tint) {
  // The result says whether the picture can be shown, not whether words were written: a fully
  // transparent tint records nothing and still returns true.
  if (!imageAvailable || !imageAvailable(file)) return false;
  if (tint.a == 0) return true;
  op(kImage);
  count(string(file));
  num(rect.x);
  num(rect.y);
  num(rect.w);
  num(rect.h);
  colour(tint);
  return true;
}

void CanvasPainter::setClip(const std::optional<Rect>& clip) {
  if (!clip) {
    op(kUnclip);
    return;
  }
  op(kClip);
  num(clip->x);
  num(clip->y);
  num(clip->w);
  num(clip->h);
}

void CanvasPainter::clear(Rgba color) {
  op(kClear);
  colour(color);
}

bool CanvasPainter::keptPicture(const std::string& key, float x, float y, int width, int height,
                                Rgba tint, const std::function<void(Painter&)>& paint) {
  // False means nothing was recorded and the picture is still to be painted by other means.
  if (!keepPictures_ || tint != Rgba{255, 255, 255, 255} || width < 1 || height < 1) return false;
  auto it = kept_.find(key);
  if (it == kept_.end()) {
    // Room is made before the new picture begins: with 12 kept, a 13th key first forgets the one
    // with the smallest use number.
    if (kept_.size() >= kMaxKept) {
      auto oldest = std::min_element(kept_.begin(), kept_.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
      });
      op(kKeptForget);
      count(string(oldest->first));
      kept_.erase(oldest);
    }
    op(kKeptBegin);
    count(string(key));
    count(static_cast<size_t>(width));
    count(static_cast<size_t>(height));
    // The painting goes through this same painter, so its commands land between the begin and end
    // marks.
    paint(*this);
    op(kKeptEnd);
    it = kept_.emplace(key, 0).first;
  }
  it->second = ++uses_;
  // Half a pixel of slack absorbs rounding: a picture 800 wide at x 0.4 still covers an area from
  // 0 to 800, as 0.4 <= 0.5 and 800.4 >= 799.5.
  const bool fills = pictureArea_ && x <= pictureArea_->x + 0.5f && y <= pictureArea_->y + 0.5f &&
                     x + width >= pictureArea_->x + pictureArea_->w - 0.5f &&
                     y + height >= pictureArea_->y + pictureArea_->h - 0.5f;
  op(kKeptDraw);
  count(string(key));
  num(x);
  num(y);
  count(fills ? 1 : 0);
  return true;
}

void CanvasPainter::flush() {
  if (commands_.empty()) return;
  if (sink_) sink_(*this);
  reset();
}

// Words and strings are emptied together, since the words hold indices into the strings.
void CanvasPainter::reset() {
  commands_.clear();
  for (std::string& s : strings_) spare_.push_back(std::move(s));
  strings_.clear();
}

}  // namespace qf
