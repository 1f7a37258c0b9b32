// What makes the picture readable, checked on pixels of a headless software-rendered
// window: obstacles stand out from every band's background, texts stay inside their
// rectangles at any window size, locked and open level tiles look different, the goal
// bar fills with the score and the end of an attempt shows where it happened.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/game_config.h"
#include "game/play/controllers.h"
#include "game/play/spawning_objects.h"
#include "game/state/game_state.h"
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
      cells.push_back(
          {static_cast<Uint8>(r / n), static_cast<Uint8>(g / n), static_cast<Uint8>(b / n), 255});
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
  const SpawningObjects* director = playDirector(game->world());
  ASSERT_NE(director, nullptr);
  const game::LevelCatalogue& catalogue = director->levelCatalogue;
  std::map<std::string, std::vector<SDL_Color>> backgrounds;
  for (int level = 1; level <= catalogue.lastLevel(); ++level) {
    const std::string& background =
        catalogue.bands.at(static_cast<size_t>(catalogue.bandOf(level))).background;
    if (!backgrounds.count(background))
      backgrounds[background] = groundCells(spriteAlone(*game, background));
    const std::vector<SDL_Color>& cells = backgrounds[background];
    const qf::SceneObject* templ = director->levelTemplate(level);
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
                               << show(fill) << ", rim " << show(rim) << " against " << show(where);
    });
    EXPECT_GT(parts, 0) << "level " << level;
  }
}

std::unique_ptr<desktop::DesktopGame> gameWith(std::optional<int> level, int width, int height,
                                               const std::string& settings) {
  host::Options o;
  o.fast = true;
  o.level = level;
  o.adsFill = false;  // no banner over the level select
  o.settingsFile = tempPath("readability-settings.json");
  std::FILE* f = std::fopen(o.settingsFile->c_str(), "w");
  if (f) {
    std::fputs(settings.c_str(), f);
    std::fclose(f);
  }
  o.width = width;
  o.height = height;
  return std::make_unique<desktop::DesktopGame>(o, std::vector<host::ScriptEvent>{});
}

// Levels 1 to 10 open (locked from 11 on), each with the best of two digits.
std::string someProgress() {
  std::string s = "{";
  for (int n = 1; n <= 10; ++n) {
    s += "\"Quillfen_Level_is_Unlocked_" + std::to_string(n - 1) + "\": 1, ";
    s += "\"Quillfen_Level_highestScore_" + std::to_string(n) + "\": " + std::to_string(50 + n) +
         (n < 10 ? ", " : "");
  }
  return s + "}";
}

qf::SceneObject& objectNamed(desktop::DesktopGame& game, const std::string& name) {
  qf::SceneObject* o = game.world().findByName(name);
  if (!o) throw std::runtime_error("no object " + name);
  return *o;
}

// Game frames without drawing them.
void run(desktop::DesktopGame& game, int n) {
  for (int i = 0; i < n; ++i) game.session().frame(1);
}

void setText(desktop::DesktopGame& game, const std::string& name, const std::string& text) {
  objectNamed(game, name).getComponent<qf::Label>()->text = text;
}

// Every shown label under `root`: its text leaves pixels only inside its rectangle (and
// the picture), at a size no smaller than its legible minimum, whole.
void everyTextInside(desktop::DesktopGame& game, const std::string& root) {
  SCOPED_TRACE(root);
  std::vector<qf::Label*> labels;
  game.world().forEachObject([&](qf::SceneObject& o) {
    const qf::SceneObject& top = objectNamed(game, root);
    if (!o.activeInHierarchy() || (&o != &top && !o.isDescendantOf(top))) return;
    if (qf::Label* l = o.getComponent<qf::Label>(); l && !l->shownText().empty())
      labels.push_back(l);
  });
  ASSERT_FALSE(labels.empty());
  const qf::Letterbox box = game.letterbox();
  const qf::Rect canvas{0, 0, box.canvasWidth, box.canvasHeight};
  for (qf::Label* label : labels) {
    const std::string name = label->object().name(), text = label->text;
    SCOPED_TRACE(name + ": " + label->shownText());
    game.draw();
    const Pixels with = grab(game.renderer());
    const qf::TextFit* fit = game.session().renderer().lastFit(*label);
    ASSERT_NE(fit, nullptr);
    EXPECT_FALSE(fit->shortened) << "the content's text fits whole";
    EXPECT_GE(fit->pixelSize,
              std::lround(std::min(label->minFontSize, label->fontSize) * box.scale));
    const qf::Rect saved = label->rect;
    const std::string shown = label->shownText();
    label->text = "";
    const qf::Handle<qf::Label> source = label->textOf;
    label->textOf.reset();
    game.draw();
    const Pixels without = grab(game.renderer());
    label->text = text;
    label->textOf = source;

    // The rectangle as far as it is on the picture, to whole output pixels.
    const float x0 = std::max(saved.x, canvas.x), y0 = std::max(saved.y, canvas.y);
    const float x1 = std::min(saved.x + saved.w, canvas.w),
                y1 = std::min(saved.y + saved.h, canvas.h);
    const qf::Vec2 a = box.canvasToOutput({x0, y0}), b = box.canvasToOutput({x1, y1});
    int inside = 0, outside = 0;
    for (int y = 0; y < with.height; ++y)
      for (int x = 0; x < with.width; ++x) {
        if (near(with.at(x, y), without.at(x, y), 0)) continue;
        const bool in = x >= std::floor(a.x) && x < std::ceil(b.x) && y >= std::floor(a.y) &&
                        y < std::ceil(b.y);
        (in ? inside : outside) += 1;
      }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
  }
}

TEST(Readability, TheLongestTextsStayInsideTheirRectanglesAtAnyWindowSize) {
  LogCapture quiet;
  for (const auto& [width, height] : {std::pair{450, 800}, std::pair{1200, 700}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    {
      auto menu = gameWith(std::nullopt, width, height, someProgress());
      OPEN_GAME_OR_SKIP(menu);
      run(*menu, 200);  // past the splash
      ASSERT_EQ(menu->world().sceneName(), "MainScene");
      everyTextInside(*menu, "PlayScreen");
      menu->session().post(event("click PlayButton"));
      run(*menu, 2);
      everyTextInside(*menu, "Lockscreen");
      menu->session().post(event("click Level15"));  // locked: the prompt asks first
      run(*menu, 1);
      ASSERT_TRUE(objectNamed(*menu, "VideoPrompt").activeSelf());
      menu->draw();
      run(*menu, 15);
      everyTextInside(*menu, "VideoPrompt");
      run(*menu, 16);
      menu->session().post(event("click PromptWatch"));  // and there is no video to show
      run(*menu, 1);
      ASSERT_TRUE(objectNamed(*menu, "PopUp").activeSelf());
      menu->draw();
      run(*menu, 15);
      everyTextInside(*menu, "PopUp");
    }
    auto play = gameWith(20, width, height, "{}");
    OPEN_GAME_OR_SKIP(play);
    run(*play, 2);
    setText(*play, "Score", "99");
    everyTextInside(*play, "Hud");
    // The popups, one at a time, with the longest texts the game writes into them.
    for (const char* name : {"LevelCompleteText", "CompleteScore", "CompleteBest",
                             "AllCompleteBest", "GameOverScore", "GameOverBest"})
      setText(*play, name, "99");
    setText(*play, "LevelCompleteText", "LEVEL 19 completed");
    setText(*play, "GameOverReason", "LET GO");
    for (const char* popup :
         {"GameOverPopUp", "LevelCompletePopUp", "AllLevelCompletePopUp", "PausePanel"}) {
      qf::SceneObject& p = objectNamed(*play, popup);
      p.setActive(true);
      play->draw();  // shown: it comes in over the next frames
      run(*play, 15);
      everyTextInside(*play, popup);
      p.setActive(false);
    }
  }
}

// ------------------------------------------------------------------ the level select

// The mean colour of a canvas rectangle.
SDL_Color meanOf(const Pixels& p, const qf::Letterbox& box, const qf::Rect& r) {
  const qf::Vec2 a = box.canvasToOutput({r.x, r.y}), b = box.canvasToOutput({r.x + r.w, r.y + r.h});
  long sum[3] = {0, 0, 0}, n = 0;
  for (int y = static_cast<int>(a.y); y < static_cast<int>(b.y); ++y)
    for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); ++x, ++n) {
      const SDL_Color c = p.at(x, y);
      sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
    }
  if (n == 0) return {};
  return {static_cast<Uint8>(sum[0] / n), static_cast<Uint8>(sum[1] / n),
          static_cast<Uint8>(sum[2] / n), 255};
}

int saturation(SDL_Color c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }

TEST(Readability, LockedTilesLookLockedAndOpenOnesShowTheirBest) {
  LogCapture quiet;
  auto menu = gameWith(std::nullopt, 450, 800, someProgress());
  OPEN_GAME_OR_SKIP(menu);
  run(*menu, 200);
  menu->session().post(event("click PlayButton"));
  run(*menu, 2);
  menu->draw();
  const Pixels p = grab(menu->renderer());
  const qf::Letterbox box = menu->letterbox();
  auto tile = [&](int n) {
    return objectNamed(*menu, "Level" + std::to_string(n)).getComponent<qf::Button>()->rect;
  };
  // Level 10 is open, 11 locked; both in the same row, so the same background.
  const qf::Rect open = tile(10), locked = tile(11);
  const SDL_Color o = meanOf(p, box, open), l = meanOf(p, box, locked);
  EXPECT_GT(saturation(o), 2 * saturation(l)) << "open " << show(o) << ", locked " << show(l);
  EXPECT_GT(std::abs(o.g - l.g), 40) << "open " << show(o) << ", locked " << show(l);
  // The padlock: light grey in the upper middle of the locked tile only.
  const qf::Rect lockArea{locked.x + 30, locked.y + 22, 20, 20};
  const qf::Rect sameOnOpen{open.x + 30, open.y + 22, 20, 20};
  const SDL_Color lock = meanOf(p, box, lockArea), number = meanOf(p, box, sameOnOpen);
  EXPECT_GT(lock.r + lock.g + lock.b, 3 * 150) << show(lock);
  EXPECT_GT(saturation(number), saturation(lock)) << show(number) << " vs " << show(lock);
  // The open tile's best, drawn.
  const qf::Label* best = objectNamed(*menu, "Level10")
                              .findChild("Marker")
                              ->child(1)
                              ->findChild("Best")
                              ->getComponent<qf::Label>();
  ASSERT_NE(best, nullptr);
  EXPECT_EQ(best->text, "BEST 60");
  EXPECT_NE(menu->session().renderer().lastFit(*best), nullptr);
}

// ------------------------------------------------------------------ the goal bar

TEST(Readability, TheGoalBarsFillFollowsTheScore) {
  auto game = makeGame(1, 450, 800, /*invulnerable=*/true);
  OPEN_GAME_OR_SKIP(game);
  run(*game, 1);
  const qf::ProgressBar& bar = *objectNamed(*game, "GoalBar").getComponent<qf::ProgressBar>();
  const SDL_Color fill = qf::toSdlColor(bar.fill);
  // The filled length along the bar's middle, in pixels.
  auto filled = [&] {
    game->draw();
    const Pixels p = grab(game->renderer());
    const int y = static_cast<int>(bar.rect.y + bar.rect.h / 2);
    int n = 0;
    for (int x = static_cast<int>(bar.rect.x); x < bar.rect.x + bar.rect.w; ++x)
      n += near(p.at(x, y), fill, 12);
    return n;
  };
  EXPECT_EQ(filled(), 0);
  game->session().post(event("press 0 -1.83"));
  game->session().post(event("drag 0 -1.83"));
  for (const int score : {15, 30, 45}) {
    while (game::gameState(game->world()).score < score) run(*game, 1);
    run(*game, 1);
    SCOPED_TRACE(score);
    EXPECT_NEAR(filled(), bar.rect.w * score / 60.0f, 3);
  }
}

// ------------------------------------------------------------------ the end of an attempt

TEST(Readability, TheHitBurstsWhereItHappenedThenThePopupComesInOverTheStillField) {
  auto game = makeGame(1);
  OPEN_GAME_OR_SKIP(game);
  run(*game, 2);
  game->session().post(event("press 0 -1.83"));
  game->session().post(event("drag 0 -1.83"));
  // Held still, level 1's first waves reach the character after a few seconds.
  for (int i = 0; i < 60 * 20 && game::gameState(game->world()).running(); ++i) run(*game, 1);
  ASSERT_FALSE(game::gameState(game->world()).running());
  const qf::SceneObject& burst = objectNamed(*game, "HitBurst");
  ASSERT_TRUE(burst.activeSelf()) << "in the frame of the game over";
  EXPECT_FALSE(objectNamed(*game, "GameOverPopUp").activeSelf()) << "the field is seen first";
  const qf::Vec2 at = game->letterbox().canvasToOutput(
      gameConfig().stage.worldToCanvas({burst.position().x, burst.position().y}));
  game->draw();
  const Pixels now = grab(game->renderer());
  // Its white core, over the still field.
  EXPECT_TRUE(
      near(now.at(static_cast<int>(at.x), static_cast<int>(at.y)), {255, 255, 255, 255}, 30))
      << show(now.at(static_cast<int>(at.x), static_cast<int>(at.y)));
  run(*game, 40);  // the burst has gone, and the popup has come in over the field
  EXPECT_FALSE(burst.activeSelf());
  ASSERT_TRUE(objectNamed(*game, "GameOverPopUp").activeSelf());
  game->draw();
  const Pixels later = grab(game->renderer());
  EXPECT_FALSE(
      near(later.at(static_cast<int>(at.x), static_cast<int>(at.y)), {255, 255, 255, 255}, 30));
  EXPECT_EQ(objectNamed(*game, "GameOverReason").getComponent<qf::Label>()->text, "HIT!");
}

// ------------------------------------------------------------------ the window

TEST(Readability, TheWindowHasTheGamesTitleAndIcon) {
  LogCapture log;
  auto game = makeGame(1);
  OPEN_GAME_OR_SKIP(game);
  EXPECT_STREQ(SDL_GetWindowTitle(game->window()), "Quillfen");
  EXPECT_TRUE(game->hasIcon()) << (log.lines.empty() ? "" : log.lines.back());
  EXPECT_EQ(log.count("no icon"), 0u);
}

}  // namespace
