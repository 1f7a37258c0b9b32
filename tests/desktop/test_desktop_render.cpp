// What the desktop game puts on screen, checked by sampling pixels of a headless
// software-rendered window (never whole golden images).
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "game/game_config.h"
#include "game/play/controllers.h"
#include "game/state/game_state.h"
#include "platform/desktop/painter.h"
#include "platform/render/scene_renderer.h"
#include "platform/scene_object.h"
#include "platform/shape.h"
#include "platform/world.h"
#include "tests/desktop/desktop_test_support.h"

namespace {
using namespace desktop_test;

// The canvas point of a world point, as the renderer maps it.
qf::Vec2 canvasOf(qf::Vec3 world) { return gameConfig().stage.worldToCanvas({world.x, world.y}); }

SDL_Color pixelAtCanvas(const Pixels& p, const qf::Letterbox& box, qf::Vec2 canvas) {
  const qf::Vec2 o = box.canvasToOutput(canvas);
  return p.at(static_cast<int>(o.x), static_cast<int>(o.y));
}

TEST(DesktopRender, Level6ShowsTheBackgroundOfBand2) {
  auto game = makeGame(6);
  OPEN_GAME_OR_SKIP(game);
  frames(*game, 1);
  game->draw();
  const Pixels shown = grab(game->renderer());
  const Pixels band1 = spriteAlone(*game, "bg_band1");
  const Pixels band2 = spriteAlone(*game, "bg_band2");
  // The HUD's widgets (texts, the goal bar, the pause button) cover the background.
  std::vector<qf::Rect> hud;
  for (const qf::DrawItem& item : game->session().renderer().lastItems())
    if (auto* w = dynamic_cast<const qf::Widget*>(item.component); w && w->layer > 0)
      hud.push_back(w->rect);
  auto underHud = [&](int x, int y) {
    return std::any_of(hud.begin(), hud.end(), [&](const qf::Rect& r) {
      return r.contains(static_cast<float>(x), static_cast<float>(y));
    });
  };
  // A grid over the whole picture beside the HUD: all but the few points under the
  // character and the first leaves show band 2's background, and few show band 1's.
  int same2 = 0, same1 = 0, total = 0;
  for (int y = 25; y < 800; y += 50)
    for (int x = 25; x < 450; x += 50) {
      if (underHud(x, y)) continue;
      ++total;
      same2 += near(shown.at(x, y), band2.at(x, y), 1);
      same1 += near(shown.at(x, y), band1.at(x, y), 1);
    }
  EXPECT_GE(same2, total * 9 / 10) << same2 << " of " << total;
  EXPECT_LE(same1, total / 10) << same1 << " of " << total;
}

TEST(DesktopRender, TheCharacterIsDrawnWhereTheGameSaysItIs) {
  auto game = makeGame(1);
  OPEN_GAME_OR_SKIP(game);
  frames(*game, 2);
  game->session().post(event("press 0 -1.83"));
  game->session().post(event("drag 1.1 -0.6"));
  frames(*game, 3);
  const qf::SceneObject* player = game::gameState(game->world()).character.get();
  ASSERT_NE(player, nullptr);
  const qf::SceneObject& o = *player;
  ASSERT_NEAR(o.position().x, 1.1f, 1e-4);
  ASSERT_NEAR(o.position().y, -0.6f, 1e-4);
  const qf::Shape* body = o.getComponent<qf::Shape>();
  ASSERT_NE(body, nullptr);

  game->draw();
  const Pixels p = grab(game->renderer());
  const qf::Letterbox box = game->letterbox();
  // Inside the body, below the eyes: the body colour; in the rim: the outline colour;
  // where the character started, and just beyond the outline: something else.
  const SDL_Color fill = qf::toSdlColor(body->color), edge = qf::toSdlColor(body->outline);
  const SDL_Color inside = pixelAtCanvas(p, box, canvasOf(o.transformPoint({0, -0.14f, 0})));
  const SDL_Color rim = pixelAtCanvas(p, box, canvasOf(o.transformPoint({0, -0.305f, 0})));
  const SDL_Color beyond = pixelAtCanvas(p, box, canvasOf(o.transformPoint({0, -0.42f, 0})));
  const SDL_Color start = pixelAtCanvas(p, box, canvasOf({0, -1.83f, 0}));
  EXPECT_TRUE(near(inside, fill)) << show(inside) << " vs " << show(fill);
  EXPECT_TRUE(near(rim, edge)) << show(rim) << " vs " << show(edge);
  EXPECT_FALSE(near(beyond, fill) || near(beyond, edge)) << show(beyond);
  EXPECT_FALSE(near(start, fill)) << show(start);
}

TEST(DesktopRender, LabelTextLeavesPixelsOnlyInsideItsRectangleOnItsSide) {
  struct Case {
    const char* object;
    int align;  // -1 left, 1 right
  };
  for (const Case c : {Case{"LevelText", -1}, Case{"Score", 1}}) {
    SCOPED_TRACE(c.object);
    auto game = makeGame(1);
    OPEN_GAME_OR_SKIP(game);
    frames(*game, 1);
    qf::SceneObject* o = game->world().findByName(c.object);
    ASSERT_NE(o, nullptr);
    qf::Label* label = o->getComponent<qf::Label>();
    ASSERT_NE(label, nullptr);
    ASSERT_FALSE(label->text.empty());
    game->draw();
    const Pixels with = grab(game->renderer());
    const std::string text = label->text;
    label->text = "";
    game->draw();
    const Pixels without = grab(game->renderer());
    label->text = text;

    const qf::Rect r = label->rect;
    int inside = 0, outside = 0, minX = 1 << 30, maxX = -1;
    for (int y = 0; y < with.height; ++y)
      for (int x = 0; x < with.width; ++x) {
        if (near(with.at(x, y), without.at(x, y), 0)) continue;
        if (r.contains(static_cast<float>(x), static_cast<float>(y))) {
          ++inside;
          minX = std::min(minX, x);
          maxX = std::max(maxX, x);
        } else {
          ++outside;
        }
      }
    EXPECT_GT(inside, 60);
    EXPECT_EQ(outside, 0);
    if (c.align < 0) {
      EXPECT_LE(minX, r.x + 6);
    } else {
      EXPECT_GE(maxX, r.x + r.w - 6);
    }
  }
}

TEST(DesktopRender, AnyWindowShapeShowsNoBarsAndHitTestingStaysRight) {
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{1200, 800}, Case{450, 1200}, Case{900, 1600}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    auto game = makeGame(1, c.width, c.height);
    OPEN_GAME_OR_SKIP(game);
    frames(*game, 1);
    const qf::Letterbox box = game->letterbox();
    game->draw();
    const Pixels p = grab(game->renderer());
    ASSERT_EQ(p.width, c.width);
    ASSERT_EQ(p.height, c.height);
    // The background goes on to the window's edges all round; the picture is not black
    // at its corners either.
    const SDL_Color black{0, 0, 0, 255};
    for (int y = 0; y < p.height; y += 40) {
      EXPECT_FALSE(near(p.at(2, y), black, 3)) << y;
      EXPECT_FALSE(near(p.at(p.width - 3, y), black, 3)) << y;
    }
    for (int x = 0; x < p.width; x += 40) {
      EXPECT_FALSE(near(p.at(x, 2), black, 3)) << x;
      EXPECT_FALSE(near(p.at(x, p.height - 3), black, 3)) << x;
    }
    EXPECT_FALSE(near(pixelAtCanvas(p, box, {4, 790}), black, 3));
    EXPECT_FALSE(near(pixelAtCanvas(p, box, {446, 790}), black, 3));

    // A press on the character, in window coordinates of the letterboxed picture, drags
    // it to where the mouse goes.
    auto mouse = [&](Uint32 type, qf::Vec2 canvas) {
      const qf::Vec2 o = box.canvasToOutput(canvas);
      SDL_Event e{};
      e.type = type;
      if (type == SDL_MOUSEMOTION) {
        e.motion.which = 0;
        e.motion.x = static_cast<int>(o.x * box.windowWidth / box.outputWidth);
        e.motion.y = static_cast<int>(o.y * box.windowHeight / box.outputHeight);
      } else {
        e.button.which = 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(o.x * box.windowWidth / box.outputWidth);
        e.button.y = static_cast<int>(o.y * box.windowHeight / box.outputHeight);
      }
      game->handleEvent(e);
    };
    mouse(SDL_MOUSEBUTTONDOWN, canvasOf({0, -1.83f, 0}));
    mouse(SDL_MOUSEMOTION, canvasOf({0.6f, -1.2f, 0}));
    frames(*game, 2);
    const qf::Vec3 at = game::gameState(game->world()).character.get()->position();
    EXPECT_NEAR(at.x, 0.6f, 0.05f);
    EXPECT_NEAR(at.y, -1.2f, 0.05f);

    // The release ends the attempt; the retry button, pressed and released in the
    // window, starts it again.
    mouse(SDL_MOUSEBUTTONUP, canvasOf({0.6f, -1.2f, 0}));
    frames(*game, 36 + 30);  // the still field, then the popup's buttons take presses
    qf::SceneObject* over = game->world().findByName("GameOverPopUp");
    ASSERT_NE(over, nullptr);
    EXPECT_TRUE(over->activeSelf());
    mouse(SDL_MOUSEBUTTONDOWN, {75 + 70, 500 + 30});  // RETRY
    mouse(SDL_MOUSEBUTTONUP, {75 + 70, 500 + 30});
    frames(*game, 2);
    over = game->world().findByName("GameOverPopUp");
    ASSERT_NE(over, nullptr);
    EXPECT_FALSE(over->activeSelf()) << "the retry button did not take the click";
  }
}

// A sprite's picture is read as every content file is: a PNG shows, and a FIFO, a device
// or a folder named as one is a missing picture at once, not a frame that never ends.
TEST(DesktopRender, APictureIsShownFromAFileAndNothingElseIsOpened) {
  char folder[] = "/tmp/quillfen-picture-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string dir = folder;
  SDL_Surface* red = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(red, nullptr, SDL_MapRGBA(red->format, 255, 0, 0, 255));
  ASSERT_EQ(IMG_SavePNG(red, (dir + "/red.png").c_str()), 0) << IMG_GetError();
  SDL_FreeSurface(red);
  mkfifo((dir + "/pipe.png").c_str(), 0600);
  ASSERT_EQ(symlink("/dev/zero", (dir + "/zero.png").c_str()), 0);
  mkdir((dir + "/folder.png").c_str(), 0700);

  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
  ASSERT_NE(r, nullptr);
  {
    qf::SdlPainter painter(r);
    alarm(20);  // a picture that blocks fails here instead of hanging
    EXPECT_TRUE(painter.image(dir + "/red.png", {0, 0, 32, 32}, {255, 255, 255, 255}));
    for (const char* name : {"/pipe.png", "/zero.png", "/folder.png", "/none.png"})
      EXPECT_FALSE(painter.image(dir + name, {0, 0, 32, 32}, {255, 255, 255, 255})) << name;
    alarm(0);
    painter.flush();
    EXPECT_TRUE(near(grab(r).at(16, 16), {255, 0, 0, 255})) << show(grab(r).at(16, 16));
  }
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(target);
  std::system(("rm -rf " + dir).c_str());
}

}  // namespace
