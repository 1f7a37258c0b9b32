// Made for the hand, measured on the drawn frame of a headless software-rendered window of
// a phone's size (390 x 844, one output pixel a CSS pixel): the targets a finger presses,
// the goal's label, the halo of the held character, danger that reads in every vision, the
// screen filled to its edges, a pressed button, a dimmed popup and its celebration.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/game_config.h"
#include "game/state/game_state.h"
#include "platform/render/ad_overlay.h"
#include "platform/scene_object.h"
#include "platform/shape.h"
#include "platform/simulated_ads.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "tests/desktop/desktop_test_support.h"

namespace {
using namespace desktop_test;

constexpr int kPhoneWidth = 390, kPhoneHeight = 844;

// Unharmed by obstacles; with ads, a network to fetch them; without, none, so that a level
// completes the moment its goal is reached.
std::unique_ptr<desktop::DesktopGame> phone(std::optional<int> level, bool adsFill,
                                            const std::string& settings = "{}",
                                            int width = kPhoneWidth, int height = kPhoneHeight) {
  host::Options o;
  o.fast = true;
  o.level = level;
  o.invulnerable = true;
  o.network = adsFill ? qf::Reachability::LocalArea : qf::Reachability::NotReachable;
  o.adsFill = adsFill;
  o.settingsFile = tempPath("hand-settings.json");
  if (std::FILE* f = std::fopen(o.settingsFile->c_str(), "w")) {
    std::fputs(settings.c_str(), f);
    std::fclose(f);
  }
  o.width = width;
  o.height = height;
  return std::make_unique<desktop::DesktopGame>(o, std::vector<host::ScriptEvent>{});
}

// Game frames without drawing them.
void run(desktop::DesktopGame& game, int n) {
  for (int i = 0; i < n; ++i) game.session().frame(1);
}
void runUntil(desktop::DesktopGame& game, double seconds) {
  while (game.world().time() < seconds - 1e-9) game.session().frame(1);
}

qf::SceneObject& named(desktop::DesktopGame& game, const std::string& name) {
  qf::SceneObject* o = game.world().findByName(name);
  if (!o) throw std::runtime_error("no object " + name + " in " + game.world().sceneName());
  return *o;
}

Pixels drawn(desktop::DesktopGame& game) {
  game.draw();
  return grab(game.renderer());
}

// The smallest box holding every pixel that differs between two frames (inside `within`).
struct Box {
  int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
  bool empty() const { return x1 < x0; }
  int width() const { return empty() ? 0 : x1 - x0 + 1; }
  int height() const { return empty() ? 0 : y1 - y0 + 1; }
};
Box changed(const Pixels& a, const Pixels& b, std::optional<Box> within = std::nullopt) {
  Box box;
  const Box all = within.value_or(Box{0, 0, a.width - 1, a.height - 1});
  for (int y = std::max(0, all.y0); y <= std::min(a.height - 1, all.y1); ++y)
    for (int x = std::max(0, all.x0); x <= std::min(a.width - 1, all.x1); ++x)
      if (!near(a.at(x, y), b.at(x, y), 0)) {
        box.x0 = std::min(box.x0, x), box.y0 = std::min(box.y0, y);
        box.x1 = std::max(box.x1, x), box.y1 = std::max(box.y1, y);
      }
  return box;
}
// The gap between two boxes (0 when they touch or overlap).
int gapBetween(const Box& a, const Box& b) {
  const int across = std::max({0, b.x0 - a.x1 - 1, a.x0 - b.x1 - 1});
  const int down = std::max({0, b.y0 - a.y1 - 1, a.y0 - b.y1 - 1});
  return std::max(across, down);
}

// What showing `object` adds to the frame.
Box drawnBy(desktop::DesktopGame& game, qf::SceneObject& object) {
  const Pixels with = drawn(game);
  object.setActive(false);
  const Pixels without = drawn(game);
  object.setActive(true);
  return changed(with, without);
}

Box onScreen(const qf::Letterbox& box, const qf::Rect& r) {
  const qf::Vec2 a = box.canvasToOutput({r.x, r.y}), b = box.canvasToOutput({r.x + r.w, r.y + r.h});
  return {static_cast<int>(std::floor(a.x)), static_cast<int>(std::floor(a.y)),
          static_cast<int>(std::ceil(b.x)) - 1, static_cast<int>(std::ceil(b.y)) - 1};
}

// ------------------------------------------------------------------ targets

// Every button a finger can press on the screen shown: its target and what is drawn of it
// at least 48 CSS px each way, and 8 or more from the banner when it shows.
void everyTargetFitsAFinger(desktop::DesktopGame& game, const std::string& screen) {
  SCOPED_TRACE(screen);
  const qf::Letterbox box = game.letterbox();
  std::vector<qf::Button*> buttons;
  for (qf::Button* b : game.world().findComponents<qf::Button>())
    if (game.world().whyNotPressable(*b).empty()) buttons.push_back(b);
  ASSERT_FALSE(buttons.empty());
  const qf::SimulatedAdService* ads = game.session().ads();
  const bool banner = ads && ads->bannerVisible();
  const Box bannerBox = onScreen(box, game.session().overlay().bannerRect());
  for (qf::Button* b : buttons) {
    qf::SceneObject& o = b->object();
    SCOPED_TRACE(o.name());
    const qf::Vec3 s = o.lossyScale();
    EXPECT_GE(b->rect.w * s.x * box.scale, 48) << "the target's width in CSS px";
    EXPECT_GE(b->rect.h * s.y * box.scale, 48) << "the target's height in CSS px";
    const Box seen = drawnBy(game, o);
    EXPECT_GE(seen.width(), 48);
    EXPECT_GE(seen.height(), 48);
    if (banner) {
      EXPECT_GE(gapBetween(seen, bannerBox), 8) << "from the banner";
    }
  }
}

TEST(Targets, EveryButtonIsAtLeast48CssPxOnAPhoneAndClearOfTheBanner) {
  LogCapture quiet;
  {
    auto menu = phone(std::nullopt, true);
    OPEN_GAME_OR_SKIP(menu);
    runUntil(*menu, 3.5);
    everyTargetFitsAFinger(*menu, "the menu");
    menu->session().post(event("click PlayButton"));
    runUntil(*menu, 5);  // the banner has come
    ASSERT_TRUE(menu->session().ads()->bannerVisible());
    everyTargetFitsAFinger(*menu, "the level select, with its banner");
    // A locked level: its video's prompt, then the video's close button.
    menu->session().post(event("click Level8"));
    menu->draw();    // shown: it comes in over the next frames
    run(*menu, 40);  // past its press delay
    ASSERT_TRUE(named(*menu, "VideoPrompt").activeSelf());
    everyTargetFitsAFinger(*menu, "the video's prompt");
    menu->session().post(event("click PromptWatch"));
    run(*menu, 30);
    ASSERT_TRUE(menu->session().ads()->covering());
    const qf::Rect close = menu->session().overlay().closeButtonRect();
    EXPECT_GE(close.w * menu->letterbox().scale, 48);
    EXPECT_GE(close.h * menu->letterbox().scale, 48);
  }
  {
    auto menu = phone(std::nullopt, false);
    OPEN_GAME_OR_SKIP(menu);
    runUntil(*menu, 3.5);
    menu->session().post(event("click PlayButton"));
    run(*menu, 2);
    menu->session().post(event("click Level8"));
    run(*menu, 40);
    menu->session().post(event("click PromptWatch"));  // no video to show: the message says so
    menu->draw();
    run(*menu, 40);
    ASSERT_TRUE(named(*menu, "PopUp").activeSelf());
    everyTargetFitsAFinger(*menu, "the message");
  }
  auto play = phone(1, false);
  OPEN_GAME_OR_SKIP(play);
  run(*play, 2);
  everyTargetFitsAFinger(*play, "the play scene");
  for (const char* popup :
       {"PausePanel", "LevelCompletePopUp", "AllLevelCompletePopUp", "GameOverPopUp"}) {
    qf::SceneObject& p = named(*play, popup);
    p.setActive(true);
    play->draw();    // shown: it comes in over the next frames
    run(*play, 40);  // past its press delay
    everyTargetFitsAFinger(*play, popup);
    p.setActive(false);
  }
}

TEST(Targets, TheGoalIsAt14CssPxAtLeastAndClearOfThePauseButton) {
  auto play = phone(1, false);
  OPEN_GAME_OR_SKIP(play);
  run(*play, 2);
  qf::Label& goal = *named(*play, "GoalText").getComponent<qf::Label>();
  const Pixels with = drawn(*play);
  const qf::TextFit* fit = play->session().renderer().lastFit(goal);
  ASSERT_NE(fit, nullptr);
  EXPECT_GE(fit->pixelSize, 14) << "CSS px on a 390 px phone";
  EXPECT_FALSE(fit->shortened);
  const std::string text = goal.text;
  goal.text = "";
  const Box letters = changed(with, drawn(*play));
  goal.text = text;
  const Box pause = drawnBy(*play, named(*play, "PauseButton"));
  ASSERT_FALSE(letters.empty());
  ASSERT_FALSE(pause.empty());
  EXPECT_GE(gapBetween(letters, pause), 8) << "CSS px between the goal and the pause button";
}

// ------------------------------------------------------------------ the thumb

TEST(Thumb, HeldTheCharacterShowsAHaloWiderThanAFingertip) {
  auto play = phone(1, false);
  OPEN_GAME_OR_SKIP(play);
  run(*play, 2);
  qf::SceneObject& character = *game::gameState(play->world()).character.get();
  qf::Shape& body = *character.getComponent<qf::Shape>();
  const qf::Color idle = body.outline;
  play->session().post(event("press 0 -1.83"));
  play->session().post(event("drag 0 -1.83"));
  run(*play, 2);
  qf::SceneObject& halo = named(*play, "Halo");
  ASSERT_TRUE(halo.activeSelf());
  // The held look beside the idle one, in the same frame.
  const Pixels held = drawn(*play);
  halo.setActive(false);
  const qf::Color lit = body.outline;
  body.outline = idle;
  const Pixels plain = drawn(*play);
  halo.setActive(true);
  body.outline = lit;
  const Box look = changed(held, plain);
  EXPECT_GE(look.width(), 64) << "CSS px across";
  EXPECT_GE(look.height(), 64) << "CSS px down";
  // Centred on the character: it shows all round the finger.
  const qf::Letterbox box = play->letterbox();
  const qf::Vec2 at = box.canvasToOutput(gameConfig().stage.worldToCanvas({0, -1.83f}));
  EXPECT_NEAR((look.x0 + look.x1) / 2.0, at.x, 2);
  EXPECT_NEAR((look.y0 + look.y1) / 2.0, at.y, 2);
}

// ------------------------------------------------------------------ danger in every vision

struct Lab {
  double l, a, b;
};
double deltaE(const Lab& p, const Lab& q) {
  return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) +
                   (p.b - q.b) * (p.b - q.b));
}

// How a colour looks: as it is, or to someone with no working green (deuteranopia) or red
// (protanopia) cones, by Machado, Oliveira and Fernandes's matrices (2009, severity 1) on
// linear RGB; then in CIELAB, where a distance of about 2 is the least an eye tells apart.
enum class Vision { Full, Deuteranopia, Protanopia };
const char* nameOf(Vision v) {
  return v == Vision::Full           ? "full colour"
         : v == Vision::Deuteranopia ? "deuteranopia"
                                     : "protanopia";
}
Lab seen(SDL_Color c, Vision v) {
  auto linear = [](double u) {
    u /= 255;
    return u <= 0.04045 ? u / 12.92 : std::pow((u + 0.055) / 1.055, 2.4);
  };
  std::array<double, 3> rgb{linear(c.r), linear(c.g), linear(c.b)};
  static const double deut[3][3] = {{0.367322, 0.860646, -0.227968},
                                    {0.280085, 0.672501, 0.047413},
                                    {-0.011820, 0.042940, 0.968881}};
  static const double prot[3][3] = {{0.152286, 1.052583, -0.204868},
                                    {0.114503, 0.786281, 0.099216},
                                    {-0.003882, -0.048116, 1.051998}};
  if (v != Vision::Full) {
    const double(*m)[3] = v == Vision::Deuteranopia ? deut : prot;
    std::array<double, 3> out{};
    for (int i = 0; i < 3; ++i)
      out[i] = std::clamp(m[i][0] * rgb[0] + m[i][1] * rgb[1] + m[i][2] * rgb[2], 0.0, 1.0);
    rgb = out;
  }
  const double x = (0.4124 * rgb[0] + 0.3576 * rgb[1] + 0.1805 * rgb[2]) / 0.95047;
  const double y = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
  const double z = (0.0193 * rgb[0] + 0.1192 * rgb[1] + 0.9505 * rgb[2]) / 1.08883;
  auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The colours a look is made of, most seen first: the pixels inside it (not its blended
// edge), counted in bins of 4 CIELAB units, each bin's mean.
std::vector<Lab> coloursOf(const Pixels& frame, const std::vector<bool>& mask, Vision v) {
  std::map<std::array<int, 3>, std::pair<int, Lab>> bins;
  for (int y = 1; y + 1 < frame.height; ++y)
    for (int x = 1; x + 1 < frame.width; ++x) {
      auto in = [&](int px, int py) { return mask[static_cast<size_t>(py) * frame.width + px]; };
      if (!in(x, y) || !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1)) continue;
      const Lab c = seen(frame.at(x, y), v);
      auto& [n, sum] =
          bins[{static_cast<int>(std::floor(c.l / 4)), static_cast<int>(std::floor(c.a / 4)),
                static_cast<int>(std::floor(c.b / 4))}];
      ++n;
      sum = {sum.l + c.l, sum.a + c.a, sum.b + c.b};
    }
  std::vector<std::pair<int, Lab>> sorted;
  for (const auto& [key, bin] : bins)
    sorted.push_back(
        {bin.first,
         {bin.second.l / bin.first, bin.second.a / bin.first, bin.second.b / bin.first}});
  std::sort(sorted.begin(), sorted.end(), [](auto& p, auto& q) { return p.first > q.first; });
  std::vector<Lab> out;
  for (const auto& [n, c] : sorted)
    if (n >= 4) out.push_back(c);
  return out;
}

// The pixels that the shapes of `objects` (and below them) put on the frame.
std::vector<bool> maskOf(desktop::DesktopGame& game, const Pixels& frame,
                         const std::vector<qf::SceneObject*>& objects, bool deep = true) {
  struct Saved {
    qf::Shape* shape;
    qf::Color color, outline, stripes;
  };
  std::vector<Saved> saved;
  std::function<void(qf::SceneObject&)> hide = [&](qf::SceneObject& o) {
    for (qf::Shape* s : o.getComponents<qf::Shape>()) {
      saved.push_back({s, s->color, s->outline, s->stripes});
      s->color.a = s->outline.a = s->stripes.a = 0;
    }
    if (deep)
      for (const auto& child : o.children()) hide(*child);
  };
  for (qf::SceneObject* o : objects) hide(*o);
  const Pixels without = drawn(game);
  for (const Saved& s : saved) {
    s.shape->color = s.color;
    s.shape->outline = s.outline;
    s.shape->stripes = s.stripes;
  }
  std::vector<bool> mask(frame.data.size());
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x)
      mask[static_cast<size_t>(y) * frame.width + x] = !near(frame.at(x, y), without.at(x, y), 0);
  return mask;
}

TEST(Danger, ObstaclesStayApartFromLeavesAndTheCharacterInFullColourAndRedGreenBlindness) {
  // What hits is told from what does not at a glance: its main colour is far (20 CIELAB
  // units or more) from every leaf's and from the character's, and its stripes are far
  // from its fill, so that a pattern says it too, in each vision.
  constexpr double kApart = 20, kPattern = 15;
  LogCapture quiet;
  for (const int level : {1, 6, 11, 16}) {  // one level of each band
    SCOPED_TRACE("level " + std::to_string(level));
    auto play = phone(level, false, "{}", 450, 800);
    OPEN_GAME_OR_SKIP(play);
    run(*play, 2);
    play->session().post(event("press 0 -1.83"));
    play->session().post(event("drag 0 -1.83"));
    qf::World& w = play->world();
    // Until a wave and a leaf are both well in sight.
    auto inSight = [&](const std::string& tag) {
      std::vector<qf::SceneObject*> out;
      for (qf::SceneObject* o : w.findActiveWithTag(tag)) {
        const qf::Vec3 p = o->position();
        if (std::abs(p.x) < 2.4f && p.y > -4.2f && p.y < 4.2f) out.push_back(o);
      }
      return out;
    };
    while (w.time() < 40 && (inSight("obstacle").empty() || inSight("leaves").empty()))
      run(*play, 1);
    const std::vector<qf::SceneObject*> hits = w.findActiveWithTag("obstacle");
    const std::vector<qf::SceneObject*> leaves = inSight("leaves");
    ASSERT_FALSE(inSight("obstacle").empty());
    ASSERT_FALSE(leaves.empty());
    const Pixels frame = drawn(*play);
    const std::vector<bool> hitMask = maskOf(*play, frame, hits);
    std::vector<std::vector<bool>> leafMasks;
    for (qf::SceneObject* leaf : leaves) leafMasks.push_back(maskOf(*play, frame, {leaf}));
    qf::SceneObject* character = game::gameState(w).character.get();
    ASSERT_NE(character, nullptr);
    const std::vector<bool> bodyMask = maskOf(*play, frame, {character}, /*deep=*/false);

    for (const Vision v : {Vision::Full, Vision::Deuteranopia, Vision::Protanopia}) {
      SCOPED_TRACE(nameOf(v));
      const std::vector<Lab> hit = coloursOf(frame, hitMask, v);
      const std::vector<Lab> body = coloursOf(frame, bodyMask, v);
      ASSERT_GE(hit.size(), 2u);
      ASSERT_FALSE(body.empty());
      EXPECT_GE(deltaE(hit[0], body[0]), kApart) << "the character's body";
      // The stripes: the most seen colour well away from the fill.
      double pattern = 0;
      for (const Lab& c : hit)
        if (deltaE(c, hit[0]) >= kPattern) {
          pattern = deltaE(c, hit[0]);
          break;
        }
      EXPECT_GE(pattern, kPattern) << "a pattern across the fill";
      for (size_t i = 0; i < leaves.size(); ++i) {
        const std::vector<Lab> leaf = coloursOf(frame, leafMasks[i], v);
        if (leaf.empty()) continue;  // hidden behind something else
        EXPECT_GE(deltaE(hit[0], leaf[0]), kApart) << leaves[i]->path();
      }
    }
  }
}

// ------------------------------------------------------------------ the whole screen

TEST(WholeScreen, ATallPhoneIsFilledToItsEdgesAndWavesComeInFromItsTop) {
  LogCapture quiet;
  auto play = phone(19, false);
  OPEN_GAME_OR_SKIP(play);
  run(*play, 2);
  const qf::Letterbox box = play->letterbox();
  ASSERT_GT(box.offsetY, 60) << "a phone taller than the picture";
  play->session().post(event("press 0 -1.83"));
  play->session().post(event("drag 0 -1.83"));
  // A part of a wave above the picture and below the screen's top, a while after it came.
  qf::World& w = play->world();
  const float top = gameConfig().stage.fieldHalfHeight,
              screenTop = top + box.offsetY / box.scale / 80;
  qf::SceneObject* above = nullptr;
  std::map<const qf::SceneObject*, double> since;
  while (!above && w.time() < 30) {
    run(*play, 1);
    for (qf::SceneObject* o : w.findActiveWithTag("obstacle")) {
      since.emplace(o, w.time());
      const float y = o->position().y;
      if (y > top + 0.3f && y < screenTop - 0.3f && w.time() - since[o] > 0.3) above = o;
    }
  }
  ASSERT_NE(above, nullptr);
  const Pixels frame = drawn(*play);
  // No bars: nothing black above or below the picture, and the sky goes on as it is at the
  // picture's top edge.
  auto mean = [&](int y) {
    long sum = 0;
    for (int x = 0; x < frame.width; ++x)
      sum += frame.at(x, y).r + frame.at(x, y).g + frame.at(x, y).b;
    return sum / frame.width;
  };
  const int pictureTop = static_cast<int>(std::ceil(box.offsetY));
  for (int y = 0; y < frame.height; ++y) {
    if (y >= pictureTop && y < pictureTop + 800 * box.scale - 1) continue;
    int black = 0;
    for (int x = 0; x < frame.width; ++x) black += near(frame.at(x, y), {0, 0, 0, 255}, 2);
    EXPECT_EQ(black, 0) << "row " << y;
  }
  EXPECT_NEAR(mean(pictureTop - 2), mean(pictureTop + 2), 24);
  // The part is drawn where it is, above the picture.
  const std::vector<bool> mask = maskOf(*play, frame, {above});
  int there = 0;
  for (int y = 0; y < pictureTop; ++y)
    for (int x = 0; x < frame.width; ++x) there += mask[static_cast<size_t>(y) * frame.width + x];
  EXPECT_GT(there, 40) << above->path() << " at y " << above->position().y;
}

// ------------------------------------------------------------------ feedback

double lightOf(const Pixels& p, const Box& b) {
  double sum = 0;
  int n = 0;
  for (int y = b.y0; y <= b.y1; ++y)
    for (int x = b.x0; x <= b.x1; ++x, ++n) sum += p.at(x, y).r + p.at(x, y).g + p.at(x, y).b;
  return n ? sum / n : 0;
}

TEST(Feedback, AButtonLooksPressedWhileTheFingerIsOnIt) {
  auto menu = phone(std::nullopt, false);
  OPEN_GAME_OR_SKIP(menu);
  runUntil(*menu, 3.5);
  const qf::Letterbox box = menu->letterbox();
  const qf::Rect r = named(*menu, "PlayButton").getComponent<qf::Button>()->rect;
  const Box button = onScreen(box, r);
  const Pixels idle = drawn(*menu);
  const Box idleLook = drawnBy(*menu, named(*menu, "PlayButton"));
  auto finger = [&](qf::PointerEvent::Kind kind, qf::Vec2 canvas) {
    menu->session().pointer({kind, canvas, 0});
    run(*menu, 1);
  };
  finger(qf::PointerEvent::Kind::Down, {r.x + r.w / 2, r.y + r.h / 2});
  const Pixels pressed = drawn(*menu);
  const Box pressedLook = drawnBy(*menu, named(*menu, "PlayButton"));
  EXPECT_LT(lightOf(pressed, button), 0.9 * lightOf(idle, button)) << "darker";
  EXPECT_LT(pressedLook.width(), idleLook.width()) << "smaller";
  // Slid off it, the finger would not press it: it looks as it did.
  finger(qf::PointerEvent::Kind::Move, {r.x + r.w / 2, r.y - 60});
  EXPECT_TRUE(changed(idle, drawn(*menu), button).empty());
}

TEST(Feedback, APopupDimsWhatIsBehindItAndItsCoveredButtonsLookOff) {
  auto play = phone(2, false);
  OPEN_GAME_OR_SKIP(play);
  run(*play, 2);
  const qf::Letterbox box = play->letterbox();
  const Box pause = onScreen(box, named(*play, "PauseButton").getComponent<qf::Button>()->rect);
  const Box field = onScreen(box, {20, 640, 410, 100});  // below the popups
  const Box above = {0, 0, box.outputWidth > 0 ? static_cast<int>(box.outputWidth) - 1 : 0,
                     static_cast<int>(box.offsetY) - 2};  // the screen beyond the picture
  const Pixels before = drawn(*play);
  play->session().post(event("press 0 -1.83"));
  play->session().post(event("drag 0 -1.83"));
  run(*play, 30);
  play->session().post(event("release"));
  frames(*play, 90);  // the field's still moment, then the popup has come in, drawn frame by frame
  ASSERT_TRUE(named(*play, "GameOverPopUp").activeSelf());
  const Pixels after = drawn(*play);
  EXPECT_LT(lightOf(after, field), 0.7 * lightOf(before, field)) << "the field behind";
  EXPECT_LT(lightOf(after, above), 0.7 * lightOf(before, above)) << "to the screen's edge";
  EXPECT_LT(lightOf(after, pause), 0.5 * lightOf(before, pause)) << "the pause button, covered";
}

TEST(Feedback, TheLevelCompletePopupCelebratesOrWithLessMotionGlows) {
  LogCapture quiet;
  for (const bool still : {false, true}) {
    SCOPED_TRACE(still ? "less motion" : "as it comes");
    auto play = phone(1, false, still ? "{\"reducedMotion\": 1}" : "{}");
    OPEN_GAME_OR_SKIP(play);
    run(*play, 2);
    play->session().post(event("press 0 -1.83"));
    play->session().post(event("drag 0 -1.83"));
    runUntil(*play, 59.5);
    // No network: the level completes once the win's moment is over.
    qf::SceneObject& popup = named(*play, "LevelCompletePopUp");
    for (int i = 0; i < 240 && !popup.activeSelf(); ++i) run(*play, 1);
    ASSERT_TRUE(popup.activeSelf());
    play->draw();
    run(*play, 24);  // 0.4 s in
    qf::SceneObject& celebration = *popup.findChild("Celebration");
    const Box shows = drawnBy(*play, celebration);
    ASSERT_FALSE(shows.empty()) << "something celebrates";
    const qf::Letterbox box = play->letterbox();
    const Box rect = onScreen(box, celebration.getComponent<qf::Confetti>()->rect);
    if (still) {
      // A glow over its rectangle, and nothing thrown about beyond it.
      EXPECT_LE(shows.y0, rect.y1);
      EXPECT_GE(shows.y0, rect.y0 - rect.height());
      EXPECT_LE(shows.height(), 2 * rect.height() + 2);
    } else {
      EXPECT_LT(shows.y0, rect.y0 - 30) << "bits thrown up above the popup";
    }
    run(*play, 120);  // over by then
    EXPECT_TRUE(drawnBy(*play, celebration).empty());
  }
}

TEST(Feedback, WithLessMotionAPopupFadesInAtItsSize) {
  for (const bool still : {false, true}) {
    SCOPED_TRACE(still ? "less motion" : "as it comes");
    auto play = phone(2, false, still ? "{\"reducedMotion\": 1}" : "{}");
    OPEN_GAME_OR_SKIP(play);
    run(*play, 2);
    qf::SceneObject& popup = named(*play, "PausePanel");
    qf::Image& panel = *popup.getComponent<qf::Image>();
    const Box full = onScreen(play->letterbox(), panel.rect);
    popup.setActive(true);
    // Its panel alone in its first frame (the dim behind it stays as it is).
    const Pixels with = drawn(*play);
    const qf::Color colour = panel.color;
    panel.color.a = 0;
    const Box first = changed(with, drawn(*play));
    panel.color = colour;
    if (still)
      EXPECT_GE(first.width(), full.width() - 2);
    else
      EXPECT_LT(first.width(), full.width() - 10);
  }
}

}  // namespace
