// Mouse, touch and keys as the game's one pointer and back key.
#include <gtest/gtest.h>

#include "game/game_config.h"
#include "platform/desktop/pointer_input.h"
#include "tests/desktop/desktop_test_support.h"

namespace {

using desktop_test::finger;

// Builds a mouse button event with all other fields zero. The default `which` of 0 stands for an
// ordinary mouse; passing SDL_TOUCH_MOUSEID marks the event as one that SDL made from a touch.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  e.button.which = which;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// The motion's button state stays zero, so the PointerInput can tell a drag from a hover only by
// the press it remembers.
SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

using K = qf::PointerEvent::Kind;

// One PointerInput sees the whole sequence, so the order matters: each expectation depends on
// which fingers are still down from the steps before.
TEST(DesktopPointer, TouchesAreNotCountedTwiceThroughTheirMouseEvents) {
  const qf::Letterbox box = qf::Letterbox::fit(gameConfig().stage, 450, 800, 450, 800);
  qf::PointerInput in;
  auto down = in.translate(finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f), box);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->kind, K::Down);
  // Finger positions are fractions of the window: 0.5 of 450 is 225 and 0.5 of 800 is 400, with no
  // bars and a scale of 1.
  EXPECT_FLOAT_EQ(down->canvas.x, 225);
  EXPECT_FLOAT_EQ(down->canvas.y, 400);
  // What SDL makes of the same touch for mouse users.
  EXPECT_FALSE(in.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 225, 400, SDL_TOUCH_MOUSEID), box));
  EXPECT_FALSE(in.translate(mouseMotion(230, 400, SDL_TOUCH_MOUSEID), box));
  EXPECT_EQ(down->id, 0);
  // A second finger while the first is down is a pointer of its own.
  auto second = in.translate(finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f), box);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->id, 1);
  auto secondMove = in.translate(finger(SDL_FINGERMOTION, 8, 0.2f, 0.1f), box);
  ASSERT_TRUE(secondMove);
  EXPECT_EQ(secondMove->id, 1);
  auto move = in.translate(finger(SDL_FINGERMOTION, 7, 0.6f, 0.5f), box);
  ASSERT_TRUE(move);
  EXPECT_EQ(move->kind, K::Move);
  EXPECT_EQ(move->id, 0);
  EXPECT_FLOAT_EQ(move->canvas.x, 270);
  // If this mouse release counted, the first finger's pointer would end before its own
  // SDL_FINGERUP arrives.
  EXPECT_FALSE(in.translate(mouseButton(SDL_MOUSEBUTTONUP, 270, 400, SDL_TOUCH_MOUSEID), box));
  auto up = in.translate(finger(SDL_FINGERUP, 7, 0.6f, 0.5f), box);
  ASSERT_TRUE(up);
  EXPECT_EQ(up->kind, K::Up);
  EXPECT_EQ(up->id, 0);
  EXPECT_TRUE(in.held()) << "the second finger is still down";
  // Finger 7 has given back id 0 while finger 8 keeps id 1, so finger 9 gets 0, whatever SDL's own
  // finger number is.
  auto third = in.translate(finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f), box);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->id, 0) << "the first free id again";
  in.translate(finger(SDL_FINGERUP, 8, 0.2f, 0.1f), box);
  in.translate(finger(SDL_FINGERUP, 9, 0.5f, 0.5f), box);
  EXPECT_FALSE(in.held());
}

TEST(DesktopPointer, WindowPointsMapIntoTheLetterboxedCanvas) {
  // Output sizes are in pixels and window sizes in the units of mouse events; they differ on a
  // high-density screen. The canvas point is not checked when the press does not count.
  struct Case {
    float outW, outH, winW, winH;
    float wx, wy;      // window point
    bool pressCounts;  // inside the picture
    float cx, cy;      // canvas point
  };
  // At 1200x800 the scale is 1 and the side bars are (1200 - 450) / 2 = 375 wide, so x 375 is
  // canvas 0 and 374 is outside. At 1800x1600 over a 900x800 window, point 450,400 is pixel
  // 900,800; less the 450 bar and halved, that gives 225,400.
  const Case cases[] = {
      {450, 800, 450, 800, 100, 700, true, 100, 700},
      {1200, 800, 1200, 800, 375, 0, true, 0, 0},        // left edge of the picture
      {1200, 800, 1200, 800, 374, 400, false, 0, 0},     // in the left bar
      {1200, 800, 1200, 800, 600, 400, true, 225, 400},  // centre
      {450, 1200, 450, 1200, 225, 100, false, 0, 0},     // in the top bar
      {450, 1200, 450, 1200, 225, 300, true, 225, 100},
      {1800, 1600, 900, 800, 450, 400, true, 225, 400},  // a high-density screen
      {900, 1600, 900, 1600, 90, 160, true, 45, 80},     // twice the size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.winW) + "x" + std::to_string(c.winH) + " at " +
                 std::to_string(c.wx) + "," + std::to_string(c.wy));
    const qf::Letterbox box =
        qf::Letterbox::fit(gameConfig().stage, c.outW, c.outH, c.winW, c.winH);
    // A fresh input for each case, since the press below is never released.
    qf::PointerInput in;
    auto down = in.translate(
        mouseButton(SDL_MOUSEBUTTONDOWN, static_cast<int>(c.wx), static_cast<int>(c.wy)), box);
    ASSERT_EQ(down.has_value(), c.pressCounts);
    // A press in the bars starts nothing, so there is no drag to follow.
    if (!down) continue;
    EXPECT_NEAR(down->canvas.x, c.cx, 0.01);
    EXPECT_NEAR(down->canvas.y, c.cy, 0.01);
    // A drag into the bars stays on the edge of the picture.
    auto out = in.translate(mouseMotion(0, 0), box);
    // With 375 px side bars, window x 0 would be canvas x -375 if it were not clamped.
    ASSERT_TRUE(out);
    EXPECT_GE(out->canvas.x, 0);
    EXPECT_GE(out->canvas.y, 0);
    EXPECT_LE(out->canvas.x, 450);
  }
}

TEST(DesktopPointer, OnlyTheLeftButtonDrivesThePointer) {
  const qf::Letterbox box = qf::Letterbox::fit(gameConfig().stage, 450, 800, 450, 800);
  qf::PointerInput in;
  EXPECT_FALSE(in.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, 0, SDL_BUTTON_RIGHT), box));
  EXPECT_FALSE(in.translate(mouseMotion(20, 20), box));  // hovering is not a drag
  ASSERT_TRUE(in.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), box));
  EXPECT_FALSE(in.translate(mouseButton(SDL_MOUSEBUTTONUP, 10, 10, 0, SDL_BUTTON_RIGHT), box));
  EXPECT_TRUE(in.held());
  // Reset forgets the held press, so the left button's late release has nothing to end and gives
  // no event.
  in.reset();
  EXPECT_FALSE(in.translate(mouseButton(SDL_MOUSEBUTTONUP, 10, 10), box));
}

TEST(DesktopPointer, EscapeAndTheAndroidBackKeyAreTheBackKey) {
  auto key = [](SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
  };
  EXPECT_TRUE(qf::PointerInput::isBackKey(key(SDLK_ESCAPE)));
  EXPECT_TRUE(qf::PointerInput::isBackKey(key(SDLK_AC_BACK)));
  EXPECT_FALSE(qf::PointerInput::isBackKey(key(SDLK_ESCAPE, 1)));  // held down: once
  EXPECT_FALSE(qf::PointerInput::isBackKey(key(SDLK_SPACE)));
}

}  // namespace
