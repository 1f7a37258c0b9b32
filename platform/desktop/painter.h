#pragma once
// Filled shapes in renderer output pixels, as triangles for SDL_RenderGeometry. Shapes are
// collected in one batch and sent when flush() is called (before anything that is not
// a triangle is drawn, so the order on screen stays the order of the calls).
#include <cstdint>
#include <vector>

#include <SDL.h>

#include "platform/math.h"
#include "platform/ui.h"

namespace qf {

SDL_Color toSdlColor(const Color& c);
// Component-wise product (tinting), alpha included.
SDL_Color multiply(SDL_Color a, SDL_Color b);
SDL_Color mix(SDL_Color a, SDL_Color b, float t);

class Painter {
 public:
  explicit Painter(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~Painter() { flush(); }
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  SDL_Renderer* renderer() const { return renderer_; }
  // Polygons get a soft rim this wide (output pixels) that fades to transparent, so
  // their edges do not look jagged. 0: hard edges.
  void setFeather(float pixels) { feather_ = pixels; }
  float feather() const { return feather_; }

  // A convex polygon in either winding, one colour.
  void polygon(const std::vector<Vec2>& points, SDL_Color color);
  // A convex polygon whose colour runs from `top` at y = y0 to `bottom` at y = y1.
  void polygonGradient(const std::vector<Vec2>& points, SDL_Color top, SDL_Color bottom, float y0,
                       float y1);
  void triangle(Vec2 a, Vec2 b, Vec2 c, SDL_Color ca, SDL_Color cb, SDL_Color cc);
  void rect(float x, float y, float w, float h, SDL_Color color);
  void gradientRect(float x, float y, float w, float h, SDL_Color top, SDL_Color bottom);
  void roundedRect(float x, float y, float w, float h, float radius, SDL_Color top,
                   SDL_Color bottom);
  void ellipse(Vec2 centre, float rx, float ry, SDL_Color color);
  void ellipseGradient(Vec2 centre, float rx, float ry, SDL_Color top, SDL_Color bottom);
  // A band between two radii from angle a0 to a1 (degrees, counter-clockwise from +x,
  // y down as on screen).
  void arc(Vec2 centre, float innerRadius, float outerRadius, float a0, float a1, SDL_Color color);
  void star(Vec2 centre, float outerRadius, float innerRadius, int points, float rotationDeg,
            SDL_Color color);
  // A thick segment with round ends.
  void line(Vec2 a, Vec2 b, float width, SDL_Color color);

  // Sends the collected triangles to the renderer.
  void flush();

  // Points of shapes, for callers that build their own polygons.
  static std::vector<Vec2> roundedRectOutline(float x, float y, float w, float h, float radius);
  static std::vector<Vec2> ellipseOutline(Vec2 centre, float rx, float ry, int segments = 0);
  // The polygon pushed outwards by `width` on every side (mitred corners, the mitre
  // limited so sharp tips do not spike).
  static std::vector<Vec2> grown(const std::vector<Vec2>& convex, float width);

 private:
  void vertex(Vec2 p, SDL_Color c);
  template <class ColourAt>
  void fan(const std::vector<Vec2>& points, ColourAt colourAt);
  template <class ColourAt>
  void rim(const std::vector<Vec2>& points, ColourAt colourAt);

  SDL_Renderer* renderer_;
  float feather_ = 0;
  std::vector<SDL_Vertex> vertices_;
};

}  // namespace qf
