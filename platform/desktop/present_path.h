#pragma once
// How the window's pictures reach the screen: the fastest way SDL has on this machine.
//
// With a graphics card, SDL's accelerated renderer (OpenGL on X11 and Wayland) draws and
// presents on the card. Without one, that renderer runs on Mesa's software rasterizer
// (llvmpipe, swrast): starting it takes some 80 ms and every present goes through it,
// while SDL's own software renderer drawing into the window's shared-memory framebuffer
// starts in a few milliseconds and presents a 450 x 800 window in about one. So the
// accelerated renderer is tried only where a card can be there (a render node in
// /dev/dri, software GL not forced) and kept only when OpenGL names no software
// rasterizer; otherwise the software renderer presents straight to the window
// (SDL_HINT_FRAMEBUFFER_ACCELERATION "0", unless SDL_FRAMEBUFFER_ACCELERATION is set).
// A renderer asked for by name (SDL_RENDER_DRIVER) is used as it is.
#include <SDL.h>

#include <string>

namespace qf {

struct PresentPath {
  SDL_Renderer* renderer = nullptr;  // null: none could be made (SDL_GetError says why)
  std::string name;                  // what was chosen, e.g. "software to the window"
  bool vsync = false;                // the present waits for the screen
};

PresentPath createRenderer(SDL_Window* window, bool vsync);

}  // namespace qf
