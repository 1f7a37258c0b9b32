// The icon tool: its rasterizer's coverage, its PNG files as a real decoder (SDL_image)
// reads them, and the icons themselves (the character's colours in the middle, a clear or
// a full-bleed background, the safe zone of a maskable icon).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/render/sprite_catalogue.h"
#include "tests/desktop/desktop_test_support.h"
#include "tools/icon/icon.h"
#include "tools/icon/png.h"

namespace {
using desktop_test::tempPath;

// The file decoded by SDL_image into RGBA rows; empty when it cannot be read.
std::vector<uint8_t> decode(const std::string& path, int& w, int& h) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return {};
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  w = rgba->w;
  h = rgba->h;
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    std::memcpy(out.data() + static_cast<size_t>(y) * w * 4,
                static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch, static_cast<size_t>(w) * 4);
  SDL_FreeSurface(rgba);
  return out;
}

TEST(IconPng, ADecoderReadsBackExactlyWhatWasWritten) {
  // Flat runs (long matches), a gradient, noise (literals) and every alpha.
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {7, 3}, {300, 200}}) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    uint32_t noise = 12345;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        noise = noise * 1103515245 + 12345;
        const bool flat = x < w / 3, ramp = x < 2 * w / 3;
        p[0] = flat ? 40 : ramp ? static_cast<uint8_t>(x + y) : static_cast<uint8_t>(noise >> 24);
        p[1] = flat ? 200 : static_cast<uint8_t>(noise >> 16);
        p[2] = static_cast<uint8_t>(y * 3);
        p[3] = static_cast<uint8_t>(x * 255 / std::max(1, w - 1));
      }
    }
    const std::string path = tempPath("roundtrip.png");
    std::string error;
    ASSERT_TRUE(icon::writePng(path, w, h, rgba, error)) << error;
    int dw = 0, dh = 0;
    const std::vector<uint8_t> back = decode(path, dw, dh);
    std::remove(path.c_str());
    ASSERT_FALSE(back.empty()) << IMG_GetError();
    EXPECT_EQ(dw, w);
    EXPECT_EQ(dh, h);
    EXPECT_TRUE(back == rgba) << w << "x" << h;
  }
}

TEST(IconPng, FlatPicturesCompress) {
  const std::vector<uint8_t> flat(512 * 512 * 4, 0x80);
  EXPECT_LT(icon::encodePng(512, 512, flat).size(), 10000u);
}

TEST(RasterPainter, CoverageIsExactOnPixelEdgesAndSmoothBetween) {
  icon::RasterPainter p(8, 4);
  p.polygon({{1, 1}, {3, 1}, {3, 3}, {1, 3}}, {255, 0, 0, 255});        // exactly four pixels
  p.polygon({{5, 0}, {5.5f, 0}, {5.5f, 4}, {5, 4}}, {0, 0, 255, 255});  // half a column
  EXPECT_EQ(p.at(1, 1).a, 255);
  EXPECT_EQ(p.at(2, 2).r, 255);
  EXPECT_EQ(p.at(0, 1).a, 0);
  EXPECT_EQ(p.at(3, 2).a, 0);
  EXPECT_EQ(p.at(2, 3).a, 0);
  EXPECT_NEAR(p.at(5, 2).a, 128, 1);
  EXPECT_EQ(p.at(5, 2).b, 255);  // not premultiplied
  EXPECT_EQ(p.at(6, 2).a, 0);
  // A clip cuts the shape; a half-covered pixel over the first shape blends.
  p.setClip(qf::Rect{0, 0, 2, 4});
  p.polygon({{0, 0}, {8, 0}, {8, 4}, {0, 4}}, {0, 255, 0, 128});
  EXPECT_EQ(p.at(2, 2).r, 255);  // outside the clip: as it was
  const qf::Rgba mixed = p.at(1, 1);
  EXPECT_NEAR(mixed.r, 127, 2);
  EXPECT_NEAR(mixed.g, 128, 2);
  EXPECT_EQ(mixed.a, 255);
}

class Icons : public ::testing::Test {
 protected:
  static icon::RasterPainter draw(int size, bool maskable) {
    icon::IconOptions o;
    o.size = size;
    o.maskable = maskable;
    o.assets = QUILLFEN_ASSETS_DIR;
    icon::RasterPainter out(size, size);
    std::string error;
    EXPECT_TRUE(icon::drawIcon(o, out, error)) << error;
    return out;
  }
  static std::string hex(qf::Rgba c) { return desktop_test::show({c.r, c.g, c.b, c.a}); }
  static bool near(qf::Rgba a, qf::Rgba b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
  }
};

TEST_F(Icons, ThePlainIconIsTheCharacterOnClearGroundFillingTheSquare) {
  for (int size : {16, 48, 256}) {
    SCOPED_TRACE(size);
    const icon::RasterPainter p = draw(size, false);
    // The character's body colour (the play scene's "#ffe066") below its eyes.
    const qf::Rgba body = p.at(size / 2, size * 3 / 4);
    EXPECT_TRUE(near(body, {0xff, 0xe0, 0x66, 255})) << hex(body);
    EXPECT_EQ(p.at(0, 0).a, 0);
    EXPECT_EQ(p.at(size - 1, size - 1).a, 0);
    // It fills the square but for the margin: from near the top to near the bottom, and
    // nearly as wide.
    int top = size, bottom = -1, left = size, right = -1;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        if (p.at(x, y).a > 128) {
          top = std::min(top, y), bottom = std::max(bottom, y);
          left = std::min(left, x), right = std::max(right, x);
        }
    const int margin = std::max(1, size / 16) + 1;
    EXPECT_LE(top, margin);
    EXPECT_GE(bottom, size - 1 - margin);
    EXPECT_LE(std::max(left, size - 1 - right), size / 8);  // not as wide as tall, nearly
  }
}

TEST_F(Icons, TheMaskableIconIsFullBleedWithTheCharacterInsideTheSafeCircle) {
  const int size = 192;
  const icon::RasterPainter p = draw(size, true);
  // The background alone, as the icon draws it first.
  qf::SpriteCatalogue sprites;
  ASSERT_TRUE(sprites.load(std::string(QUILLFEN_ASSETS_DIR) + "/art/sprites.json"));
  icon::RasterPainter background(size, size);
  sprites.draw(background, "bg_band1", 0, 0, size, size, size / 450.0f, {255, 255, 255, 255});

  int outsideChanged = 0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      ASSERT_EQ(p.at(x, y).a, 255) << x << "," << y;  // no see-through pixel anywhere
      const float d = std::hypot(x + 0.5f - size / 2.0f, y + 0.5f - size / 2.0f);
      if (d > 0.4f * size && !(p.at(x, y) == background.at(x, y))) ++outsideChanged;
    }
  }
  EXPECT_EQ(outsideChanged, 0) << "the character reaches outside the safe circle";
  const qf::Rgba body = p.at(size / 2, size * 5 / 8);
  EXPECT_TRUE(near(body, {0xff, 0xe0, 0x66, 255})) << hex(body);
}

TEST_F(Icons, BadContentIsAnErrorNamingTheFile) {
  icon::IconOptions o;
  o.size = 32;
  o.assets = "/nonexistent-quillfen-content";
  icon::RasterPainter out(32, 32);
  std::string error;
  EXPECT_FALSE(icon::drawIcon(o, out, error));
  EXPECT_NE(error.find("GamePlay.json"), std::string::npos) << error;

  o.assets = QUILLFEN_ASSETS_DIR;
  o.maskable = true;
  o.background = "no_such_sprite";
  EXPECT_FALSE(icon::drawIcon(o, out, error));
  EXPECT_NE(error.find("no_such_sprite"), std::string::npos) << error;
}

}  // namespace
