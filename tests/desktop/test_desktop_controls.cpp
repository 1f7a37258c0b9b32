// The keyboard's movement keys and game controllers in the desktop window: SDL's events
// as the session's key and pad events, and a (virtual) pad plugged in, played with and
// pulled out through SDL's own game controller API.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/desktop/desktop_controls.h"
#include "game/game_interface.h"
#include "game/state/game_state.h"
#include "tests/desktop/desktop_test_support.h"

namespace {

using desktop_test::frames;
using desktop_test::makeGame;

SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

SDL_Event button(Uint32 type, SDL_GameControllerButton b) {
  SDL_Event e{};
  e.type = type;
  e.cbutton.button = static_cast<Uint8>(b);
  return e;
}

SDL_Event axis(SDL_GameControllerAxis a, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = static_cast<Uint8>(a);
  e.caxis.value = value;
  return e;
}

// The events as script lines: "key down z", "pad stick 1 0".
std::vector<std::string> lines(desktop::DesktopControls& c, const SDL_Event& e) {
  std::vector<std::string> out;
  for (const host::ScriptEvent& s : c.translate(e)) {
    using K = host::ScriptEvent::Kind;
    switch (s.kind) {
      case K::KeyDown:
        out.push_back("key down " + s.name);
        break;
      case K::KeyUp:
        out.push_back("key up " + s.name);
        break;
      case K::PadDown:
        out.push_back("pad down " + s.name);
        break;
      case K::PadUp:
        out.push_back("pad up " + s.name);
        break;
      case K::PadStick: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "pad stick %.2f %.2f", s.x, s.y);
        out.push_back(buf);
        break;
      }
      default:
        out.push_back("?");
    }
  }
  return out;
}

using Lines = std::vector<std::string>;

TEST(DesktopControls, KeysAndPadEventsBecomeTheGamesKeyAndPadEvents) {
  desktop::DesktopControls c;
  EXPECT_EQ(lines(c, key(SDL_KEYDOWN, SDLK_LEFT)), Lines{"key down left"});
  EXPECT_EQ(lines(c, key(SDL_KEYDOWN, SDLK_LEFT, true)), Lines{}) << "the system's repeats";
  EXPECT_EQ(lines(c, key(SDL_KEYUP, SDLK_LEFT)), Lines{"key up left"});
  EXPECT_EQ(lines(c, key(SDL_KEYDOWN, SDLK_RSHIFT)), Lines{"key down shift"});
  EXPECT_EQ(lines(c, key(SDL_KEYDOWN, SDLK_KP_ENTER)), Lines{"key down enter"});
  EXPECT_EQ(lines(c, key(SDL_KEYDOWN, SDLK_w)), Lines{"key down w"});
  EXPECT_EQ(lines(c, key(SDL_KEYDOWN, SDLK_q)), Lines{}) << "not the game's";
  EXPECT_EQ(lines(c, button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A)),
            Lines{"pad down a"});
  EXPECT_EQ(lines(c, button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_LEFT)),
            Lines{"pad up dpleft"});
  EXPECT_EQ(lines(c, button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_GUIDE)), Lines{})
      << "the system's button";
  EXPECT_EQ(lines(c, axis(SDL_CONTROLLER_AXIS_LEFTX, 32767)), Lines{"pad stick 1.00 0.00"});
  EXPECT_EQ(lines(c, axis(SDL_CONTROLLER_AXIS_LEFTY, -32768)), Lines{"pad stick 1.00 1.00"})
      << "SDL's y runs down, the game's up";
  // A trigger is a button once pulled half way, and lets go only nearly back.
  EXPECT_EQ(lines(c, axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 12000)), Lines{});
  EXPECT_EQ(lines(c, axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 20000)),
            Lines{"pad down righttrigger"});
  EXPECT_EQ(lines(c, axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 12000)), Lines{});
  EXPECT_EQ(lines(c, axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 3000)), Lines{"pad up righttrigger"});
}

bool active(desktop::DesktopGame& game, const std::string& name) {
  const qf::SceneObject* o = game.world().findByName(name);
  return o && o->activeInHierarchy();
}

// Z held and the right arrow in the window: the character goes right; Z let go ends the
// attempt as a lifted finger does, and Enter restarts from the popup.
TEST(DesktopControls, TheKeyboardPlaysInTheWindow) {
  auto game = makeGame(1);
  OPEN_GAME_OR_SKIP(game);
  frames(*game, 2);
  game->handleEvent(key(SDL_KEYDOWN, SDLK_z));
  frames(*game, 2);
  game->handleEvent(key(SDL_KEYDOWN, SDLK_RIGHT));
  frames(*game, 20);
  game->handleEvent(key(SDL_KEYUP, SDLK_RIGHT));
  const qf::SceneObject* character = game::character(game->world());
  ASSERT_TRUE(character);
  EXPECT_GT(character->position().x, 1.0f);
  EXPECT_TRUE(game::attemptUnderWay(game->world()));
  game->handleEvent(key(SDL_KEYUP, SDLK_z));
  frames(*game, 2);
  EXPECT_TRUE(game::attemptLost(game->world()));
  // The popup comes in after a look at the still field, and takes presses a moment later.
  frames(*game, 45);
  ASSERT_TRUE(active(*game, "GameOverPopUp"));
  frames(*game, 35);
  game->handleEvent(key(SDL_KEYDOWN, SDLK_RETURN));
  frames(*game, 3);
  EXPECT_FALSE(active(*game, "GameOverPopUp"));
  EXPECT_TRUE(game::running(game->world())) << "the level again";
}

// A pad plugged in (SDL's virtual game controller) is opened; its A holds, its stick
// steers; pulled out during the attempt, it pauses it.
TEST(DesktopControls, APluggedInPadPlaysAndPullingItOutPauses) {
  // The hidden test window never has the focus that SDL otherwise wants for pad events.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  auto game = makeGame(1, 450, 800, true);
  OPEN_GAME_OR_SKIP(game);
  const int index = SDL_JoystickAttachVirtual(
      SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  if (index < 0) GTEST_SKIP() << "no virtual joystick: " << SDL_GetError();
  frames(*game, 2);
  ASSERT_EQ(game->controls().padsOpen(), 1u) << "opened when it came";
  SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  ASSERT_TRUE(stick);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
  frames(*game, 3);
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -32767);
  frames(*game, 20);
  const qf::SceneObject* character = game::character(game->world());
  ASSERT_TRUE(character);
  EXPECT_LT(character->position().x, -1.0f) << "steered left";
  EXPECT_TRUE(game::attemptUnderWay(game->world()));
  SDL_JoystickDetachVirtual(index);
  frames(*game, 3);
  EXPECT_EQ(game->controls().padsOpen(), 0u);
  EXPECT_TRUE(active(*game, "PausePanel")) << "pulled out mid-attempt";
  EXPECT_FALSE(active(*game, "GameOverPopUp"));
}

}  // namespace
