/*
 * Draws shapes, text and pictures on an SDL renderer. Shapes become triangles in vertices_, which
 * wait there until flush() sends them in one call. Anything that draws a texture or changes the
 * clip or the target flushes first; otherwise waiting triangles would land on top of later
 * drawing, or under the wrong clip or target. Two caches hold textures: pictures_ by file name and
 * kept_ by key. Both also remember failures as null, until releaseTextures() empties them.
 */
#include "platform/desktop/painter.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/content_file.h"
#include "platform/desktop/text_cache.h"

namespace qf {
namespace {

constexpr float kPi = 3.14159265358979f;
// Kept pictures at most; the least recently used goes first.
constexpr size_t kMaxKept = 12;
// The largest picture file a sprite may show.
constexpr size_t kMaxPictureBytes = 16u << 20;

// Clamped before scaling, so out-of-range values cannot wrap around in eight bits; 0.5 gives
// 127.5, rounded to 128.
uint8_t channel(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

SDL_Color mixSdl(SDL_Color a, SDL_Color b, float t) { return toSdl(mix(toRgba(a), toRgba(b), t)); }

}  // namespace

SDL_Color toSdlColor(const Color& c) {
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

// Both calls still use the renderer, so the painter has to be destroyed before it.
SdlPainter::~SdlPainter() {
  flush();
  releaseTextures();
}

void SdlPainter::vertex(Vec2 p, SDL_Color c) {
  SDL_Vertex v;
  v.position = {p.x, p.y};
  v.color = c;
  v.tex_coord = {0, 0};
  vertices_.push_back(v);
}

void SdlPainter::triangle(Vec2 a, Vec2 b, Vec2 c, SDL_Color ca, SDL_Color cb, SDL_Color cc) {
  if (ca.a == 0 && cb.a == 0 && cc.a == 0) return;
  vertex(a, ca);
  vertex(b, cb);
  vertex(c, cc);
}

// Up to four points are fanned from the first one, so a quad takes 2 triangles. Larger outlines
// are fanned from the average of their points, so 12 points take 12 triangles and the middle gets
// a colour of its own. The whole outline must be visible from that hub, as in a convex shape, or
// triangles would cover ground outside it.
template <class ColourAt>
void SdlPainter::fan(const std::vector<Vec2>& points, ColourAt colourAt) {
  const size_t n = points.size();
  if (n <= 4) {
    for (size_t i = 1; i + 1 < n; ++i)
      triangle(points[0], points[i], points[i + 1], colourAt(points[0]), colourAt(points[i]),
               colourAt(points[i + 1]));
    return;
  }
  Vec2 c{0, 0};
  for (const Vec2& p : points) {
    c.x += p.x;
    c.y += p.y;
  }
  c = {c.x / n, c.y / n};
  const SDL_Color cc = colourAt(c);
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    triangle(c, points[i], points[j], cc, colourAt(points[i]), colourAt(points[j]));
  }
}

// Lays two triangles along each edge, between the outline and a copy grown by feather_. The two
// outlines are paired by index, so the grown one must keep the number and order of the points.
template <class ColourAt>
void SdlPainter::rim(const std::vector<Vec2>& points, ColourAt colourAt) {
  if (feather_ <= 0) return;
  const std::vector<Vec2> out = grown(points, feather_);
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    SDL_Color ci = colourAt(points[i]), cj = colourAt(points[j]);
    SDL_Color oi = ci, oj = cj;
    // Only the alpha drops to zero; the outer points keep their colour, so the edge fades without
    // darkening.
    oi.a = 0;
    oj.a = 0;
    triangle(points[i], points[j], out[j], ci, cj, oj);
    triangle(points[i], out[j], out[i], ci, oj, oi);
  }
}

void SdlPainter::polygon(const std::vector<Vec2>& points, Rgba rgba) {
  if (points.size() < 3 || rgba.a == 0) return;
  const SDL_Color color = toSdl(rgba);
  fan(points, [color](const Vec2&) { return color; });
  rim(points, [color](const Vec2&) { return color; });
}

void SdlPainter::polygonGradient(const std::vector<Vec2>& points, Rgba topRgba, Rgba bottomRgba,
                                 float y0, float y1) {
  if (points.size() < 3) return;
  const SDL_Color top = toSdl(topRgba), bottom = toSdl(bottomRgba);
  const float span = y1 - y0;
  // With y0 = 100 and y1 = 300, a point at y = 150 is mixed at 0.25. A span of zero takes the top
  // colour instead of dividing by it.
  auto at = [&](const Vec2& p) { return span == 0 ? top : mixSdl(top, bottom, (p.y - y0) / span); };
  fan(points, at);
  rim(points, at);
}

void SdlPainter::arc(Vec2 centre, float innerRadius, float outerRadius, float a0, float a1,
                     Rgba rgba) {
  if (outerRadius <= 0 || a1 == a0) return;
  const SDL_Color color = toSdl(rgba);
  innerRadius = std::max(0.0f, innerRadius);
  // A quarter circle gets a quarter of the segments that segmentsFor gives, but never fewer than
  // 2.
  const int n = std::max(2, static_cast<int>(segmentsFor(outerRadius) * std::abs(a1 - a0) / 360));
  auto at = [&](float r, float deg) {
    const float a = deg * kPi / 180;
    // Y grows downwards on screen, so the sine is subtracted: 0 degrees points right and 90 points
    // up.
    return Vec2{centre.x + r * std::cos(a), centre.y - r * std::sin(a)};
  };
  for (int k = 0; k < n; ++k) {
    const float d0 = a0 + (a1 - a0) * k / n, d1 = a0 + (a1 - a0) * (k + 1) / n;
    const Vec2 i0 = at(innerRadius, d0), o0 = at(outerRadius, d0);
    const Vec2 i1 = at(innerRadius, d1), o1 = at(outerRadius, d1);
    triangle(i0, o0, o1, color, color, color);
    // With an inner radius of 0, i0 and i1 coincide and this triangle has no area, which leaves a
    // plain pie slice.
    triangle(i0, o1, i1, color, color, color);
  }
}

void SdlPainter::text(const std::string& text, const Rect& rect, float pixelSize, Rgba rgba,
                      TextAlign align, Vec2 scale) {
  if (!text_ || text.empty() || rgba.a == 0) return;
  TextCache::Text t =
      text_->get(text, static_cast<int>(std::lround(pixelSize)), static_cast<int>(align));
  if (!t.texture) return;
  // The scale stretches the finished texture; the text is not rendered again at another size.
  const float w = t.width * scale.x, h = t.height * scale.y;
  // Centred unless the alignment says otherwise: text 80 wide in a rect at x = 100, 200 wide,
  // starts at 160, or at 220 when aligned right. Vertically it is centred in every case.
  float x = rect.x + (rect.w - w) / 2;
  if (align == TextAlign::Left) x = rect.x;
  if (align == TextAlign::Right) x = rect.x + rect.w - w;
  const SDL_FRect dst{x, rect.y + (rect.h - h) / 2, w, h};
  flush();
  // The cache is not told the colour, so it is applied here, before each copy.
  SDL_SetTextureColorMod(t.texture, rgba.r, rgba.g, rgba.b);
  SDL_SetTextureAlphaMod(t.texture, rgba.a);
  SDL_RenderCopyF(renderer_, t.texture, nullptr, &dst);
}

float SdlPainter::textWidth(const std::string& line, int pixelSize) {
  const float w = text_ ? text_->width(line, pixelSize) : -1;
  // A negative width means there is no measurement, and the base class answers instead. Zero is a
  // valid width, whereas lineHeight also falls back on zero.
  return w >= 0 ? w : Painter::textWidth(line, pixelSize);
}

float SdlPainter::lineHeight(int pixelSize) {
  const float h = text_ ? text_->lineSkip(pixelSize) : -1;
  return h > 0 ? h : Painter::lineHeight(pixelSize);
}

bool SdlPainter::image(const std::string& file, const Rect& rect, Rgba tint) {
  auto it = pictures_.find(file);
  if (it == pictures_.end()) {
    // Read as every content file is (a FIFO there would stop the frame), then decoded.
    std::string bytes, problem;
    SDL_Texture* t = nullptr;
    // The bytes need to live only until the decoding ends. The final 1 has SDL_image close the
    // stream, and the size limit keeps the length within an int.
    if (content::readFile(file, kMaxPictureBytes, bytes, problem))
      t = IMG_LoadTexture_RW(renderer_,
                             SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // A failure is stored too, so a missing or broken file is not read again on each frame.
    it = pictures_.emplace(file, t).first;
  }
  SDL_Texture* t = it->second;
  if (!t) return false;
  flush();
  const SDL_FRect dst{rect.x, rect.y, rect.w, rect.h};
  SDL_SetTextureColorMod(t, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(t, tint.a);
  SDL_RenderCopyF(renderer_, t, nullptr, &dst);
  return true;
}

void SdlPainter::setClip(const std::optional<Rect>& clip) {
  // Triangles already collected belong under the old clip.
  flush();
  if (!clip) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  const SDL_Rect r{static_cast<int>(clip->x), static_cast<int>(clip->y), static_cast<int>(clip->w),
                   static_cast<int>(clip->h)};
  SDL_RenderSetClipRect(renderer_, &r);
}

void SdlPainter::clear(Rgba color) {
  flush();
  SDL_Rect clip;
  const bool clipped = SDL_RenderIsClipEnabled(renderer_);
  // The clip is lifted so the clear covers the whole target, then put back for the caller.
  if (clipped) SDL_RenderGetClipRect(renderer_, &clip);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
  SDL_RenderClear(renderer_);
  if (clipped) SDL_RenderSetClipRect(renderer_, &clip);
}

// Paints a picture into a texture on the first use of its key and afterwards only copies it. The
// size is not compared on later calls, so the key must change whenever the size or the content
// does.
bool SdlPainter::keptPicture(const std::string& key, float x, float y, int width, int height,
                             Rgba tint, const std::function<void(Painter&)>& paint) {
  auto it = kept_.find(key);
  if (it == kept_.end()) {
    if (kept_.size() >= kMaxKept) {
      // lastUse comes from a counter that grows with each call, so the smallest value marks the
      // picture unused for longest.
      auto oldest = std::min_element(kept_.begin(), kept_.end(), [](const auto& a, const auto& b) {
        return a.second.lastUse < b.second.lastUse;
      });
      if (oldest->second.texture) SDL_DestroyTexture(oldest->second.texture);
      kept_.erase(oldest);
    }
    Kept k;
    k.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                  width, height);
    if (k.texture) {
      // Sends waiting triangles to the current target before it is switched; the flush after
      // paint() does the same for the new texture.
      flush();
      SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
      SDL_Rect clip;
      const bool clipped = SDL_RenderIsClipEnabled(renderer_);
      if (clipped) SDL_RenderGetClipRect(renderer_, &clip);
      if (SDL_SetRenderTarget(renderer_, k.texture) == 0) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        paint(*this);
        flush();
        // Goes back to whichever target was set before, which need not be the window.
        SDL_SetRenderTarget(renderer_, previous);
      } else {
        SDL_DestroyTexture(k.texture);
        k.texture = nullptr;
      }
      SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
    }
    it = kept_.emplace(key, k).first;
  }
  it->second.lastUse = ++uses_;
  // False tells the caller that nothing was drawn. The null entry stays, so creation is not tried
  // again on each call.
  if (!it->second.texture) return false;
  flush();
  // Only the red, green and blue of the tint are applied here.
  SDL_SetTextureColorMod(it->second.texture, tint.r, tint.g, tint.b);
  const SDL_FRect dst{x, y, static_cast<float>(width), static_cast<float>(height)};
  SDL_RenderCopyF(renderer_, it->second.texture, nullptr, &dst);
  return true;
}

void SdlPainter::releaseTextures() {
  for (auto& [file, t] : pictures_)
    if (t) SDL_DestroyTexture(t);
  pictures_.clear();
  for (auto& [key, k] : kept_)
    if (k.texture) SDL_DestroyTexture(k.texture);
  kept_.clear();
}

void SdlPainter::flush() {
  if (vertices_.empty()) return;
  // Blending is what makes the transparent side of a rim fade.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  // No index list is passed, so each run of three vertices is one triangle; triangle() keeps the
  // count a multiple of three.
  SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                     nullptr, 0);
  vertices_.clear();
}

}  // namespace qf
