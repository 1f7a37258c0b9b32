// Keys and a gamepad: they take hold of the character and steer it through the finger's
// own way into the game, so a level played by them survives exactly as by a finger; and
// they walk the menus, the level select and the popups with a focus that a modal panel
// keeps to itself.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "apps/host/controls.h"
#include "game/game_interface.h"
#include "game/state/settings_keys.h"
#include "platform/ui.h"
#include "tests/game_session.h"
#include "tests/sim_run.h"

namespace {

// A run's output less the state lines' "focus" (what only keys and pads show).
std::string withoutFocus(const simtest::Run& r) {
  static const std::string key = R"(,"focus":")";
  std::string text = r.text();
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
    const size_t end = text.find('"', at + key.size());
    text.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
  }
  return text;
}

std::string withStates(const std::string& script, int seconds) {
  std::string s = script;
  for (int t = 1; t <= seconds; ++t) s += std::to_string(t) + " state\n";
  return s;
}

// The bot steering with the pad's stick and a shoulder button gives the very run it gives
// with a finger: every wave, every contact, every state, byte for byte.
TEST(Controls, ALevelPlayedByThePadIsTheRunAFingerPlays) {
  for (int level : {2, 17}) {
    host::Options o = simtest::level(level);
    o.bot = true;
    o.trace = true;
    const simtest::Run finger = simtest::run(o, withStates("", 63));
    o.botHands = "pad";
    const simtest::Run pad = simtest::run(o, withStates("", 63));
    EXPECT_EQ(finger.lines.back(), "bot level " + std::to_string(level) + " seed 1 survived 60");
    EXPECT_EQ(withoutFocus(pad), finger.text()) << "level " << level;
  }
}

// With the arrows alone (eight ways at the keys' speed) the bot wins a level: the next
// one opens as after a finger's win.
TEST(Controls, ALevelPlayedByTheKeysIsWon) {
  host::Options o = simtest::level(5);
  o.bot = true;
  o.botHands = "keys";
  o.network = qf::Reachability::NotReachable;
  const simtest::Run keys = simtest::run(o, "63 state\n");
  EXPECT_EQ(keys.lines.back(), "bot level 5 seed 1 survived 60");
  EXPECT_GT(keys.timeOf("In 60 seconds......"), 59);
  EXPECT_EQ(keys.lastState()["settings"][keys::unlocked(5)], 1);
}

// Holding a key (or a pad button) is a finger pressed where the character is; letting go
// is lifting it: the runs are the same to the byte, the ending included.
TEST(Controls, HoldingAndLettingGoAreAFingersPressAndRelease) {
  host::Options o = simtest::level(3);
  o.trace = true;
  const std::string finger = "0.5 press 0 -1.83\n0.5 drag 0 -1.83\n3.2 release\n";
  const simtest::Run byFinger = simtest::run(o, withStates(finger, 6));
  ASSERT_EQ(byFinger.lastState()["popups"], nlohmann::json::array({"GameOverPopUp"}));
  for (const char* hold :
       {"key down z\n3.2 key up z\n", "key down shift\n3.2 key up shift\n",
        "pad down a\n3.2 pad up a\n", "pad down righttrigger\n3.2 pad up righttrigger\n"}) {
    const simtest::Run byKey = simtest::run(o, withStates(std::string("0.5 ") + hold, 6));
    EXPECT_EQ(withoutFocus(byKey), byFinger.text()) << hold;
  }
}

const qf::SceneObject& character(testgame::GameSession& g) {
  const qf::SceneObject* c = game::character(g.world());
  if (!c) throw std::runtime_error("no character");
  return *c;
}

// The arrows move the held character from a slow start (5 units a second) to the top
// speed (15) in 0.3 s; a diagonal goes as fast as a straight move; the field's edge holds
// it; the stick goes as far as it is pushed; nothing moves a character nobody holds.
TEST(Controls, TheHeldCharacterMovesAtTheKeysSpeed) {
  testgame::GameSession g(simtest::level(1));
  const float startY = -1.83f;
  g.input("key down right");  // not held yet: the arrow walks the focus instead
  g.input("key up right");
  EXPECT_EQ(character(g).position().x, 0);
  g.input("key down z");
  g.frames(1);
  ASSERT_TRUE(g.session().controls().holding());
  g.post("key down right");
  // Frame k of the move lasts 1/60 s at 5 + 10 * min(1, k / 18) units a second.
  float expected = 0;
  for (int k = 1; k <= 12; ++k) {
    g.frames(1);
    expected += (5 + 10 * std::min(1.0f, k / 18.0f)) / 60;
  }
  EXPECT_NEAR(character(g).position().x, expected, 1e-4);
  g.frames(30);
  const float edge = character(g).position().x;
  g.frames(10);
  EXPECT_EQ(character(g).position().x, edge) << "held at the field's edge";
  EXPECT_GT(edge, 2.6f);
  g.input("key up right");
  // Up and left together: as fast as one arrow, at 45 degrees, from a slow start again.
  const qf::Vec3 from = character(g).position();
  g.post("key down up");
  g.post("key down left");
  g.frames(1);
  const qf::Vec3 to = character(g).position();
  EXPECT_NEAR(to.x - from.x, -(5 + 10 / 18.0f) / 60 / std::sqrt(2.0f), 1e-5);
  EXPECT_NEAR(to.y - from.y, (5 + 10 / 18.0f) / 60 / std::sqrt(2.0f), 1e-5);
  g.post("key up up");
  g.post("key up left");
  // The stick: half way past its dead zone is a quarter of the top speed.
  g.post("pad stick 0 -0.6");
  const float y = character(g).position().y;
  g.frames(1);
  EXPECT_NEAR(character(g).position().y - y, -15 * 0.25f / 60, 1e-5);
  g.post("pad stick 0 0.1");  // inside the dead zone
  const float still = character(g).position().y;
  g.frames(3);
  EXPECT_EQ(character(g).position().y, still);
  EXPECT_NE(still, startY);
}

std::string focus(testgame::GameSession& g) {
  const qf::Button* b = g.session().controls().focusShown();
  return b ? b->object().name() : "";
}

// From the splash to level 1 and back with keys only: the arrows walk the play screen and
// the level select's grid, Enter presses, Escape goes back; the focus shows only once a
// key is used, and a mouse or finger hides it again.
TEST(Controls, TheMenusAreWalkedWithTheKeys) {
  testgame::GameSession g;
  g.until("MainScene");
  EXPECT_EQ(focus(g), "") << "nothing shows before a key is used";
  g.input("key down down");
  EXPECT_EQ(focus(g), "PlayButton") << "the first press shows where the focus is";
  g.input("key up down");
  g.input("key down down");
  g.input("key up down");
  EXPECT_EQ(focus(g), "SettingsButton");
  g.input("key down down");
  g.input("key up down");
  EXPECT_EQ(focus(g), "RateButton");
  g.input("key down left");
  g.input("key up left");
  EXPECT_EQ(focus(g), "SoundButton");
  g.input("key down tab");
  g.input("key up tab");
  EXPECT_EQ(focus(g), "RateButton") << "Tab goes on in reading order";
  for (int i = 0; i < 3; ++i) {
    g.input("key down up");
    g.input("key up up");
  }
  EXPECT_EQ(focus(g), "PlayButton");
  g.input("key down enter");
  g.input("key up enter");
  EXPECT_TRUE(g.object("Canvas/Lockscreen").activeSelf());
  g.frames(1);
  EXPECT_EQ(focus(g), "Level1") << "the new screen's first button";
  // A held arrow steps at once, again after 0.4 s, then every 0.12 s: Level1 -> 2 -> 3 -> 4.
  g.input("key down right");
  g.frames(22);
  EXPECT_EQ(focus(g), "Level2");
  g.frames(1);
  EXPECT_EQ(focus(g), "Level3") << "0.4 s";
  g.frames(7);
  EXPECT_EQ(focus(g), "Level3");
  g.frames(1);
  EXPECT_EQ(focus(g), "Level4") << "0.12 s later";
  g.input("key up right");
  g.input("key down down");
  g.input("key up down");
  EXPECT_EQ(focus(g), "Level8") << "four to a row";
  g.input("press 0 4");
  g.input("release");
  EXPECT_EQ(focus(g), "") << "a finger hides the focus";
  g.input("key down left");
  g.input("key up left");
  EXPECT_EQ(focus(g), "Level8") << "and a key shows it where it was";
  for (const char* way : {"up", "left", "left", "left"}) {
    g.input(std::string("key down ") + way);
    g.input(std::string("key up ") + way);
  }
  EXPECT_EQ(focus(g), "Level1");
  g.input("key down enter");
  g.input("key up enter");
  g.frames(1);
  ASSERT_EQ(g.world().sceneName(), "GamePlay");
  EXPECT_EQ(game::currentLevel(g.world()), 1);
  g.input("key down escape");
  g.frames(1);
  EXPECT_EQ(g.world().sceneName(), "MainScene") << "the back key goes home";
}

// The pad walks as the keys do (the d-pad, the stick pushed well over), A presses where no
// character can be held, B is the back key; a popup's buttons are the only ones its focus
// reaches, and a showing ad takes A until B closes it.
TEST(Controls, ThePadWalksTheMenusAndAPopupKeepsTheFocus) {
  testgame::GameSession g;
  g.until("MainScene");
  g.input("pad down dpdown");
  g.input("pad up dpdown");
  g.input("pad stick 0 -0.9");
  g.input("pad stick 0 0");
  EXPECT_EQ(focus(g), "SettingsButton");
  g.input("pad down a");
  g.input("pad up a");
  ASSERT_TRUE(g.object("Canvas/SettingsPanel").activeSelf());
  g.frames(1);
  EXPECT_EQ(focus(g), "SettingsSound");
  g.input("pad down dpup");
  g.input("pad up dpup");
  EXPECT_EQ(focus(g), "SettingsSound") << "nothing above it on the panel, nothing of the menu";
  for (int i = 0; i < 8; ++i) {
    g.input("pad down dpdown");
    g.input("pad up dpdown");
  }
  EXPECT_EQ(focus(g), "SettingsDone");
  g.input("pad down b");
  g.input("pad up b");
  EXPECT_FALSE(g.object("Canvas/SettingsPanel").activeSelf()) << "B closes the panel";
  g.frames(1);
  EXPECT_EQ(focus(g), "SettingsButton") << "the focus is back on the button that opened it";
  g.input("pad down dpup");
  g.input("pad up dpup");
  EXPECT_EQ(focus(g), "PlayButton");
  // A locked level's rewarded video: A does nothing under it, B closes it.
  g.input("pad down a");
  g.input("pad up a");
  ASSERT_TRUE(g.object("Canvas/Lockscreen").activeSelf());
  for (const char* way : {"dpright", "dpright"}) {
    g.input(std::string("pad down ") + way);
    g.input(std::string("pad up ") + way);
  }
  EXPECT_EQ(focus(g), "Level3");
  g.input("pad down a");
  g.input("pad up a");
  ASSERT_TRUE(g.object("Canvas/VideoPrompt").activeSelf()) << "the offer of a video";
  g.frames(31);
  EXPECT_EQ(focus(g), "PromptWatch") << "once the prompt takes presses";
  g.input("pad down dpright");
  g.input("pad up dpright");
  EXPECT_EQ(focus(g), "PromptNotNow");
  g.input("pad down a");
  g.input("pad up a");
  g.frames(1);
  EXPECT_EQ(focus(g), "Level3") << "back where it was once the prompt is gone";
  g.input("pad down a");
  g.input("pad up a");
  g.frames(31);
  g.input("pad down a");
  g.input("pad up a");
  g.frames(90);
  ASSERT_TRUE(g.session().ads()->covering()) << "the video for level 3";
  g.input("pad down a");
  g.input("pad up a");
  EXPECT_TRUE(g.session().ads()->covering());
  g.input("pad down b");
  g.frames(1);
  EXPECT_FALSE(g.session().ads()->covering());
}

// A popup after the attempt: once it has come in and its buttons take presses, the focus
// is on its first button (restart) and A presses it, since no character can be held there.
TEST(Controls, APopupsFirstButtonIsAPressAway) {
  testgame::GameSession g(simtest::level(2));
  g.input("pad down a");  // holds the character
  g.frames(10);
  g.input("pad up a");  // lets go: game over
  ASSERT_TRUE(game::attemptLost(g.world()));
  for (int i = 0; i < 600 && focus(g) != "GameOverRestart"; ++i) g.frames(1);
  ASSERT_TRUE(g.world().findByName("GameOverPopUp")->activeSelf());
  EXPECT_EQ(focus(g), "GameOverRestart");
  g.input("pad down a");
  g.input("pad up a");
  g.frames(1);
  EXPECT_EQ(g.world().sceneName(), "GamePlay");
  EXPECT_FALSE(g.world().findByName("GameOverPopUp")->activeSelf()) << "the level again";
  EXPECT_TRUE(game::running(g.world()));
}

}  // namespace
