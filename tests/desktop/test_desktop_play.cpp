// The desktop game's own behaviour around the play: pausing when the window goes away,
// the test ad cards taking the input, sharing to the clipboard, scripted screenshots.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "game/game_config.h"
#include "game/play/controllers.h"
#include "game/play/spawning_objects.h"
#include "game/state/game_state.h"
#include "platform/render/ad_overlay.h"
#include "platform/world.h"
#include "tests/desktop/desktop_test_support.h"

namespace {
using namespace desktop_test;

SDL_Event windowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

bool active(desktop::DesktopGame& game, const std::string& name) {
  qf::SceneObject* o = game.world().findByName(name);
  return o && o->activeInHierarchy();
}

// Level 1 with the character held since frame 3; obstacles pass through it, so only the
// desktop's doing can end or stop the attempt.
std::unique_ptr<desktop::DesktopGame> holding() {
  auto game = makeGame(1, 450, 800, true);
  std::string why;
  if (!game->open(why)) return nullptr;
  frames(*game, 2);
  game->session().post(event("press 0 -1.83"));
  game->session().post(event("drag 0.2 -1.83"));
  frames(*game, 150);  // 2.5 s
  return game;
}

TEST(DesktopPlay, LosingTheWindowPausesARunningAttemptUntilThePlayerResumes) {
  for (Uint8 what : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}) {
    SCOPED_TRACE(static_cast<int>(what));
    auto game = holding();
    if (!game) GTEST_SKIP() << "SDL unavailable";
    ASSERT_TRUE(game::gameState(game->world()).running());
    const int score = game::gameState(game->world()).score;
    ASSERT_GE(score, 2);
    game->handleEvent(windowEvent(what));
    frames(*game, 1);
    EXPECT_TRUE(active(*game, "PausePanel"));
    EXPECT_FALSE(game::gameState(game->world()).running());
    // Coming back changes nothing by itself: no resume, no lost run, no score, and the
    // waves stand where they were.
    const nlohmann::json clones = nlohmann::json::parse(game->session().stateJson())["clones"];
    ASSERT_FALSE(clones.empty());
    game->handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    game->handleEvent(windowEvent(SDL_WINDOWEVENT_RESTORED));
    frames(*game, 180);
    EXPECT_TRUE(active(*game, "PausePanel"));
    EXPECT_FALSE(active(*game, "GameOverPopUp"));
    EXPECT_EQ(game::gameState(game->world()).score, score);
    EXPECT_EQ(nlohmann::json::parse(game->session().stateJson())["clones"], clones);
    // The resume button carries the attempt on.
    game->session().post(event("click Resume"));
    game->session().post(event("press 0.2 -1.83"));
    frames(*game, 130);
    EXPECT_FALSE(active(*game, "PausePanel"));
    EXPECT_TRUE(game::gameState(game->world()).running());
    EXPECT_GT(game::gameState(game->world()).score, score);
  }
}

SDL_Event keyDown(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  return e;
}

TEST(DesktopPlay, ASecondFingerOrTheKeyboardPausesWithoutEndingTheAttempt) {
  // The character at (0.5, 0.683) of the window, the pause button at (0.922, 0.119).
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
  };
  const std::vector<Case> cases = {
      {"a second finger on the pause button",
       {finger(SDL_FINGERDOWN, 8, 0.922f, 0.119f), finger(SDL_FINGERUP, 8, 0.922f, 0.119f)}},
      {"P", {keyDown(SDLK_p)}},
      {"space", {keyDown(SDLK_SPACE)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto game = makeGame(1, 450, 800, true);
    OPEN_GAME_OR_SKIP(game);
    frames(*game, 2);
    game->handleEvent(finger(SDL_FINGERDOWN, 7, 0.5f, 0.683f));
    game->handleEvent(finger(SDL_FINGERMOTION, 7, 0.52f, 0.683f));
    frames(*game, 150);
    ASSERT_GE(game::gameState(game->world()).score, 2) << "the first finger holds the character";
    for (const SDL_Event& e : c.events) game->handleEvent(e);
    frames(*game, 2);
    EXPECT_TRUE(active(*game, "PausePanel"));
    EXPECT_FALSE(active(*game, "GameOverPopUp")) << "the pause ended nothing";
    // The first finger's release under the pause panel ends nothing either.
    game->handleEvent(finger(SDL_FINGERUP, 7, 0.52f, 0.683f));
    frames(*game, 2);
    EXPECT_FALSE(active(*game, "GameOverPopUp"));
  }
}

TEST(DesktopPlay, LosingTheWindowOutsideAnAttemptChangesNothing) {
  auto game = makeGame(1);
  OPEN_GAME_OR_SKIP(game);
  frames(*game, 2);
  // Before the first touch: the level waits as it is.
  game->handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  frames(*game, 2);
  EXPECT_FALSE(active(*game, "PausePanel"));
  EXPECT_TRUE(active(*game, "TapToHold"));
  // After it ended.
  game->session().post(event("press 0 -1.83"));
  frames(*game, 2);
  game->session().post(event("release"));  // game over: the popup after the still field
  frames(*game, 40);
  ASSERT_TRUE(active(*game, "GameOverPopUp"));
  game->handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  frames(*game, 2);
  EXPECT_FALSE(active(*game, "PausePanel"));
  EXPECT_TRUE(active(*game, "GameOverPopUp"));
}

TEST(DesktopPlay, TheBackKeyReachesTheGame) {
  auto game = holding();
  if (!game) GTEST_SKIP() << "SDL unavailable";
  game->session().post(event("release"));
  frames(*game, 40);
  ASSERT_TRUE(active(*game, "GameOverPopUp"));
  SDL_Event esc{};
  esc.type = SDL_KEYDOWN;
  esc.key.keysym.sym = SDLK_ESCAPE;
  game->handleEvent(esc);
  frames(*game, 2);
  EXPECT_FALSE(active(*game, "GameOverPopUp"));  // the back key restarts from the popup
}

TEST(DesktopPlay, AnInterstitialCardTakesTheInputUntilItsCloseButton) {
  auto game = holding();
  if (!game) GTEST_SKIP() << "SDL unavailable";
  qf::SimulatedAdService* ads = game->session().ads();
  ASSERT_NE(ads, nullptr);
  game->session().post(event("call AdDemoScript.ShowInterStitialAd"));
  frames(*game, 1);
  ASSERT_EQ(ads->showing(), qf::AdKind::Interstitial);

  game->draw();
  const Pixels p = grab(game->renderer());
  const qf::Rect card = qf::AdOverlay(ads, gameConfig().stage).cardRect();
  // The "TEST AD" badge's gold and the dimmed game around the card.
  const SDL_Color badge = p.at(static_cast<int>(card.x + 26), static_cast<int>(card.y + 24));
  EXPECT_TRUE(badge.r > 240 && badge.g > 170 && badge.g < 215 && badge.b < 110) << show(badge);
  EXPECT_LT(p.at(10, 10).r + p.at(10, 10).g + p.at(10, 10).b, 60);

  auto click = [&](qf::Vec2 at) {
    for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
      SDL_Event e{};
      e.type = type;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = static_cast<int>(at.x);
      e.button.y = static_cast<int>(at.y);
      game->handleEvent(e);
    }
  };
  const qf::Rect x = qf::AdOverlay(ads, gameConfig().stage).closeButtonRect();
  const qf::Vec2 closeAt{x.x + x.w / 2, x.y + x.h / 2};
  // The game under the card sees nothing: the player's release does not end the attempt.
  game->session().post(event("release"));
  click({225, 400});
  frames(*game, 30);
  EXPECT_EQ(ads->showing(), qf::AdKind::Interstitial);
  EXPECT_FALSE(active(*game, "GameOverPopUp"));
  click(closeAt);  // too early: the close button waits a moment
  frames(*game, 1);
  EXPECT_EQ(ads->showing(), qf::AdKind::Interstitial);
  frames(*game, 180);
  click(closeAt);
  frames(*game, 2);
  EXPECT_FALSE(ads->showing().has_value());
  EXPECT_TRUE(active(*game, "LevelCompletePopUp"));
}

TEST(DesktopPlay, ShareCopiesTheTextAndSaysSoOnScreen) {
  auto game = makeGame(std::nullopt);
  OPEN_GAME_OR_SKIP(game);
  frames(*game, 200);  // the splash hands over to the menu after 3 s
  ASSERT_EQ(game->world().sceneName(), "MainScene");
  game->draw();
  const Pixels before = grab(game->renderer());
  game->session().post(event("click ShareButton"));
  frames(*game, 5);
  EXPECT_EQ(game->toast().text(game->world().time()), "Copied to clipboard");
  char* clip = SDL_GetClipboardText();
  ASSERT_NE(clip, nullptr);
  EXPECT_NE(std::string(clip).find("play.google.com"), std::string::npos) << clip;
  SDL_free(clip);
  game->draw();
  const Pixels after = grab(game->renderer());
  int changed = 0;
  for (int y = 664; y < 720; ++y)
    for (int x = 75; x < 375; ++x) changed += !near(before.at(x, y), after.at(x, y), 0);
  EXPECT_GT(changed, 3000);
  frames(*game, 150);
  EXPECT_EQ(game->toast().text(game->world().time()), "");
}

TEST(DesktopPlay, AScriptedScreenshotSavesTheFrameAsPng) {
  const std::string file = tempPath("shot.png");
  std::remove(file.c_str());
  host::Options o;
  o.fast = true;
  o.level = 11;
  o.settingsFile = tempPath("shot-settings.json");
  desktop::DesktopGame game(o, {[&] {
                              host::ScriptEvent e = event("screenshot " + file);
                              e.time = 0.5;
                              return e;
                            }()});
  OPEN_GAME_OR_SKIP(&game);
  EXPECT_EQ(game.run(), 0);
  EXPECT_GE(game.world().time(), 4.0 - 1e-9);  // a scripted --fast run ends by itself
  SDL_Surface* shot = IMG_Load(file.c_str());
  ASSERT_NE(shot, nullptr) << IMG_GetError();
  EXPECT_EQ(shot->w, 450);
  EXPECT_EQ(shot->h, 800);
  SDL_FreeSurface(shot);
  std::remove(file.c_str());
}

}  // namespace
