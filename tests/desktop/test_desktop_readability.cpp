// What makes the picture readable, checked on pixels of a headless software-rendered
// window: obstacles stand out from every band's background, texts stay inside their
// rectangles at any window size, locked and open level tiles look different, the goal
// bar fills with the score and the end of an attempt shows where it happened.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/game_config.h"
#include "game/play/controllers.h"
#include "platform/desktop/painter.h"
#include "platform/render/scene_renderer.h"
#include "platform/scene_object.h"
#include "platform/shape.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "tests/desktop/desktop_test_support.h"

namespace {
using namespace desktop_test;

// ------------------------------------------------------------------ obstacles' contrast

double luminance(SDL_Color c) {
  auto linear = [](double v) {
    v /= 255;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// The contrast ratio of two colours, 1 (the same) to 21 (black on white).
double contrast(SDL_Color a, SDL_Color b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The background as a part sees it: the mean colour of each 12 x 12 pixel cell of the
// play field (below the HUD), so that a star of one pixel does not count as the ground.
std::vector<SDL_Color> groundCells(const Pixels& p) {
  std::vector<SDL_Color> cells;
  constexpr int kCell = 12;
  for (int y = 96; y + kCell <= p.height; y += kCell)
    for (int x = 0; x + kCell <= p.width; x += kCell) {
      int r = 0, g = 0, b = 0;
      for (int dy = 0; dy < kCell; ++dy)
        for (int dx = 0; dx < kCell; ++dx) {
          const SDL_Color c = p.at(x + dx, y + dy);
          r += c.r, g += c.g, b += c.b;
        }
      const int n = kCell * kCell;
      cells.push_back({static_cast<Uint8>(r / n), static_cast<Uint8>(g / n),
                       static_cast<Uint8>(b / n), 255});
    }
  return cells;
}

void forEachShape(const qf::SceneObject& o, const std::function<void(const qf::Shape&)>& fn) {
  for (const qf::Shape* s : o.getComponents<qf::Shape>()) fn(*s);
  for (const auto& child : o.children()) forEachShape(*child, fn);
}

TEST(Readability, EveryObstacleStandsOutFromItsBandsBackgroundEverywhere) {
  // What hits is what must be seen: the parts with a collider, by their fill or their
  // rim, at 3:1 at least (the contrast asked of graphics that must be made out) against
  // every cell of the background, its brightest and busiest included.
  constexpr double kLeast = 3.0;
  auto game = makeGame(1);
  OPEN_GAME_OR_SKIP(game);
  frames(*game, 1);
  for (int band = 1; band <= 4; ++band) {
    const std::vector<SDL_Color> cells =
        groundCells(spriteAlone(*game, "bg_band" + std::to_string(band)));
    for (int level = band * 5 - 4; level <= band * 5; ++level) {
      const qf::SceneObject* templ =
          game->world().findByPath("Templates/level" + std::to_string(level));
      ASSERT_NE(templ, nullptr) << level;
      int parts = 0;
      forEachShape(*templ, [&](const qf::Shape& s) {
        if (s.collider == "none") return;
        ++parts;
        const SDL_Color fill = qf::toSdlColor(s.color);
        const SDL_Color rim = qf::toSdlColor(s.outline);
        const bool hasRim = s.outlineWidth > 0 && s.outline.a > 0;
        double worst = 21;
        SDL_Color where{};
        for (const SDL_Color& cell : cells) {
          const double c = std::max(contrast(fill, cell), hasRim ? contrast(rim, cell) : 1.0);
          if (c < worst) worst = c, where = cell;
        }
        EXPECT_GE(worst, kLeast) << "level " << level << ", " << s.object().path() << ": fill "
                                 << show(fill) << ", rim " << show(rim) << " against "
                                 << show(where);
      });
      EXPECT_GT(parts, 0) << "level " << level;
    }
  }
}

}  // namespace
