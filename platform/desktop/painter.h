#pragma once
// The shared Painter on an SDL renderer: filled shapes as triangles for
// SDL_RenderGeometry, collected in one batch and sent when flush() is called (before
// anything that is not a triangle is drawn, so the order on screen stays the order of the
// calls); text through the TextCache; pictures from files through SDL2_image; kept
// pictures (backgrounds) as render-target textures.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/render/colour.h"
#include "platform/render/painter.h"
#include "platform/ui.h"

namespace qf {

class TextCache;

SDL_Color toSdlColor(const Color& c);
inline SDL_Color toSdl(Rgba c) { return {c.r, c.g, c.b, c.a}; }
inline Rgba toRgba(SDL_Color c) { return {c.r, c.g, c.b, c.a}; }

class SdlPainter : public Painter {
 public:
  // Without a text cache labels draw nothing.
  explicit SdlPainter(SDL_Renderer* renderer, TextCache* text = nullptr)
      : renderer_(renderer), text_(text) {}
  ~SdlPainter() override;
  SdlPainter(const SdlPainter&) = delete;
  SdlPainter& operator=(const SdlPainter&) = delete;

  SDL_Renderer* renderer() const { return renderer_; }
  void setTextCache(TextCache* text) { text_ = text; }
  // Polygons get a soft rim this wide (output pixels) that fades to transparent, so
  // their edges do not look jagged. 0: hard edges.
  void setFeather(float pixels) { feather_ = pixels; }
  float feather() const { return feather_; }

  void polygon(const std::vector<Vec2>& points, Rgba color) override;
  void polygonGradient(const std::vector<Vec2>& points, Rgba top, Rgba bottom, float y0,
                       float y1) override;
  void arc(Vec2 centre, float innerRadius, float outerRadius, float a0, float a1,
           Rgba color) override;
  void text(const std::string& text, const Rect& rect, float pixelSize, Rgba color, TextAlign align,
            Vec2 scale) override;
  float textWidth(const std::string& line, int pixelSize) override;
  float lineHeight(int pixelSize) override;
  bool image(const std::string& file, const Rect& rect, Rgba tint) override;
  void setClip(const std::optional<Rect>& clip) override;
  void clear(Rgba color) override;
  void flush() override;
  bool keptPicture(const std::string& key, float x, float y, int width, int height, Rgba tint,
                   const std::function<void(Painter&)>& paint) override;

  void triangle(Vec2 a, Vec2 b, Vec2 c, SDL_Color ca, SDL_Color cb, SDL_Color cc);
  // Frees the textures of pictures and kept pictures (they are made again when next
  // drawn); call it when the renderer resets its targets and before it goes.
  void releaseTextures();
  size_t keptCount() const { return kept_.size(); }

 private:
  void vertex(Vec2 p, SDL_Color c);
  template <class ColourAt>
  void fan(const std::vector<Vec2>& points, ColourAt colourAt);
  template <class ColourAt>
  void rim(const std::vector<Vec2>& points, ColourAt colourAt);

  SDL_Renderer* renderer_;
  TextCache* text_;
  float feather_ = 0;
  std::vector<SDL_Vertex> vertices_;
  std::map<std::string, SDL_Texture*> pictures_;  // null: could not be loaded
  struct Kept {
    SDL_Texture* texture = nullptr;
    uint64_t lastUse = 0;
  };
  std::map<std::string, Kept> kept_;
  uint64_t uses_ = 0;
};

}  // namespace qf
