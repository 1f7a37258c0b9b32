/*
 * Makes the SDL renderer for a window and reports the choice in a PresentPath. createRenderer()
 * tries up to three ways in order: the driver named in the hint, an accelerated renderer whose
 * OpenGL name passes softwareRasterizer(), and softwareToTheWindow(). The name can only be checked
 * once the renderer exists, because OpenGL answers only while a context is current.
 */
#include "platform/desktop/present_path.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace qf {
namespace {

// A render node is what a graphics card's driver gives; without one, OpenGL can only be
// software.
bool mayHaveGraphicsCard() {
  // Unset, empty or starting with "0" counts as not forced, so "1" ends the search here and "0"
  // goes on to look for a card.
  if (const char* soft = std::getenv("LIBGL_ALWAYS_SOFTWARE"); soft && *soft && *soft != '0')
    return false;
  // With an error_code, a missing /dev/dri gives an empty loop instead of an exception.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
}

// The name OpenGL gives its renderer, when the SDL renderer runs on OpenGL.
std::string glRendererName() {
  using GetString = const unsigned char* (*)(unsigned);
  if (!SDL_GL_GetCurrentContext()) return {};
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

// An empty name matches nothing, so an accelerated renderer that does not run on OpenGL is kept.
bool softwareRasterizer(const std::string& glName) {
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (glName.find(soft) != std::string::npos) return true;
  return false;
}

std::string nameOf(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  return SDL_GetRendererInfo(renderer, &info) == 0 && info.name ? info.name : "?";
}

PresentPath softwareToTheWindow(SDL_Window* window) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  PresentPath path;
  path.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  path.name = "software to the window";
  return path;
}

}  // namespace

PresentPath createRenderer(SDL_Window* window, bool vsync) {
  const Uint32 accelerated = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (asked && *asked) {
    PresentPath path;
    path.renderer = SDL_CreateRenderer(window, -1, accelerated);
    if (!path.renderer) path.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (path.renderer) {
      path.name = nameOf(path.renderer) + " (asked for)";
      SDL_RendererInfo info;
      // SDL may create the renderer without the vsync it was asked for, so the flag is read back
      // from the result.
      path.vsync = SDL_GetRendererInfo(path.renderer, &info) == 0 &&
                   (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    return path;
  }
  if (mayHaveGraphicsCard()) {
    if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, accelerated)) {
      const std::string gl = glRendererName();
      if (!softwareRasterizer(gl)) {
        PresentPath path;
        path.renderer = renderer;
        path.name = nameOf(renderer) + (gl.empty() ? "" : " on " + gl);
        SDL_RendererInfo info;
        path.vsync =
            SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
        return path;
      }
      // A window holds one renderer at a time, so this one has to go before the software one is
      // made.
      SDL_DestroyRenderer(renderer);
    }
  }
  return softwareToTheWindow(window);
}

}  // namespace qf
