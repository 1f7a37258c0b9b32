#pragma once
// The game's icon: the player's character as the play scene draws it (the object tagged
// "Player" in assets/scenes/GamePlay.json), through the same drawing code as the game.
//   plain:     the character alone on transparency, filling the square but for a margin
//   maskable:  a full-bleed background sprite (assets/art/sprites.json) with the character
//              inside the central circle of 40 % radius that every mask shape keeps
#include <string>

#include "tools/icon/raster_painter.h"

namespace icon {

struct IconOptions {
  int size = 256;  // pixels, square
  bool maskable = false;
  std::string background = "bg_band1";  // maskable only: a sprite of the catalogue
  std::string assets;                   // the content folder
};

// Paints the icon into `out` (of options.size); false with a reason naming the file.
bool drawIcon(const IconOptions& options, RasterPainter& out, std::string& error);

}  // namespace icon
