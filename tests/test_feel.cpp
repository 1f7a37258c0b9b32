// How the game feels in the hand, beyond its rules: the buzzes of a hit, a let-go and a
// win (with the sound switch and the haptics setting), a notice that stays with the screen
// that asked for it, the page's own address in a share, less motion when it is asked for,
// the halo of the held character, one look for everything that hits, and a button held
// down. Sessions driven frame by frame; nothing here draws pixels (the desktop tests do).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/host/pointer_place.h"
#include "apps/host/session.h"
#include "game/play/buzz.h"
#include "game/play/spawning_objects.h"
#include "game/state/game_state.h"
#include "platform/headless_services.h"
#include "platform/settings_store.h"
#include "platform/shape.h"
#include "platform/ui.h"
#include "tests/log_capture.h"

namespace {

// A share sheet that has no sheet: it says "copied" on screen, as the desktop's does.
class NoticeShare : public qf::ShareSheet {
 public:
  void share(const std::string&, const std::string& text) override {
    texts.push_back(text);
    if (session) session->toast().show("Copied to clipboard", session->world().time());
  }
  std::string ownAddress() const override { return address; }
  host::Session* session = nullptr;
  std::string address;
  std::vector<std::string> texts;
};

class Feel {
 public:
  explicit Feel(std::optional<int> level, std::map<std::string, int32_t> stored = {},
                bool invulnerable = true) {
    for (const auto& [key, value] : stored) settings.setInt(key, value);
    host::Options o;
    o.level = level;
    o.invulnerable = invulnerable;
    o.network = qf::Reachability::NotReachable;
    o.adsFill = false;
    session = std::make_unique<host::Session>(o);
    share.session = session.get();
    qf::Services services;
    services.settings = &settings;
    services.haptics = &haptics;
    services.preferences = &preferences;
    services.share = &share;
    std::string error;
    if (!session->start(services, 0, error)) throw std::runtime_error(error);
  }
  qf::World& world() { return session->world(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) session->frame(1);
  }
  void until(double seconds) {
    while (world().time() < seconds - 1e-9) session->frame(1);
  }
  qf::SceneObject& object(const std::string& name) {
    qf::SceneObject* o = world().findByName(name);
    if (!o) throw std::runtime_error("no object " + name + " in " + world().sceneName());
    return *o;
  }
  void click(const std::string& name) {
    host::ScriptEvent e;
    e.kind = host::ScriptEvent::Kind::Click;
    e.name = name;
    session->post(e);
    frames(1);
  }
  void press(qf::Vec2 at, int id = 0) {
    world().input().pointerDown(host::pointerOnField(world().stage(), id, at));
  }
  void hold() {
    press({0, -1.83f});
    frames(1);
  }
  qf::SceneObject& at(const std::string& path) {
    qf::SceneObject* o = world().findByPath(path);
    if (!o) throw std::runtime_error("nothing at " + path + " in " + world().sceneName());
    return *o;
  }
  std::string notice() { return session->toast().text(world().time()); }

  testlog::LogCapture quiet;
  qf::MemorySettings settings;
  qf::RecordingHaptics haptics;
  qf::FixedPreferences preferences;  // what the device asks
  NoticeShare share;
  std::unique_ptr<host::Session> session;
};

// ------------------------------------------------------------------ buzzes

TEST(Buzz, AHitALetGoAndAWinEachBuzzTheirOwnWayWhileSoundAndHapticsAreOn) {
  EXPECT_NE(buzzPattern(Buzz::Hit), buzzPattern(Buzz::LetGo));
  EXPECT_NE(buzzPattern(Buzz::Hit), buzzPattern(Buzz::Win));
  EXPECT_NE(buzzPattern(Buzz::LetGo), buzzPattern(Buzz::Win));

  struct Case {
    std::map<std::string, int32_t> stored;
    bool buzzes;
  };
  for (const Case& c : {Case{{}, true}, Case{{{"haptics", 0}}, true}, Case{{{"haptics", 1}}, false},
                        Case{{{"sound", 1}}, false}, Case{{{"sound", 0}, {"haptics", 7}}, true}}) {
    SCOPED_TRACE(testing::PrintToString(c.stored));
    {
      Feel let(2, c.stored);  // let go after a second
      let.hold();
      let.frames(60);
      let.world().input().pointerUp();
      let.frames(2);
      EXPECT_EQ(let.haptics.patterns, c.buzzes
                                          ? std::vector<std::vector<int>>{buzzPattern(Buzz::LetGo)}
                                          : std::vector<std::vector<int>>{});
    }
    Feel won(1, c.stored);  // held to the goal, unharmed
    won.hold();
    won.until(60);
    EXPECT_TRUE(game::gameState(won.world()).won);
    EXPECT_EQ(won.haptics.patterns, c.buzzes ? std::vector<std::vector<int>>{buzzPattern(Buzz::Win)}
                                             : std::vector<std::vector<int>>{});
  }
}

TEST(Buzz, AHitBuzzesAsAHit) {
  host::Options o;
  o.level = 1;
  host::Session session(o);
  qf::RecordingHaptics haptics;
  qf::Services services;
  services.haptics = &haptics;
  std::string error;
  testlog::LogCapture quiet;
  ASSERT_TRUE(session.start(services, 0, error)) << error;
  qf::World& w = session.world();
  w.input().pointerDown(host::pointerOnField(w.stage(), 0, {0, -1.83f}));
  // Held still, level 1's waves reach the character within seconds.
  for (int i = 0; i < 60 * 20 && game::gameState(w).running(); ++i) session.frame(1);
  ASSERT_FALSE(game::gameState(w).running());
  EXPECT_EQ(haptics.patterns, std::vector<std::vector<int>>{buzzPattern(Buzz::Hit)});
}

// ------------------------------------------------------------------ the notice

TEST(Notice, ACopiedNoticeStaysWithTheScreenThatAskedForIt) {
  Feel menu(std::nullopt);
  menu.until(3.2);
  ASSERT_EQ(menu.world().sceneName(), "MainScene");
  menu.click("ShareButton");
  menu.frames(1);
  ASSERT_EQ(menu.notice(), "Copied to clipboard");
  // The level select over the play screen: the notice goes with the play screen...
  menu.click("PlayButton");
  EXPECT_EQ(menu.notice(), "");
  // ...and does not come back with it, though its two seconds are not over.
  menu.click("LockBack");
  EXPECT_TRUE(menu.object("PlayScreen").activeInHierarchy());
  EXPECT_EQ(menu.notice(), "");

  // Nor does it cross into the next scene.
  menu.click("ShareButton");
  menu.frames(1);
  ASSERT_EQ(menu.notice(), "Copied to clipboard");
  menu.click("PlayButton");
  menu.click("Level1");
  menu.frames(1);
  ASSERT_EQ(menu.world().sceneName(), "GamePlay");
  EXPECT_EQ(menu.notice(), "");

  // Left where it was asked for, it shows its two seconds and goes.
  Feel still(std::nullopt);
  still.until(3.2);
  still.click("ShareButton");
  still.frames(1);
  still.until(still.world().time() + 1.5);
  EXPECT_EQ(still.notice(), "Copied to clipboard");
  still.until(still.world().time() + 0.6);
  EXPECT_EQ(still.notice(), "");
}

// ------------------------------------------------------------------ sharing

TEST(Share, ACopyWithAnAddressOfItsOwnSharesThatAddress) {
  struct Case {
    std::string own;
    std::string shared;  // the end of the text
  };
  const std::string store = "https://play.google.com/store/apps/details?id=";
  for (const Case& c :
       {Case{"", store}, Case{"https://example.org/quillfen/", "https://example.org/quillfen/"},
        Case{"javascript:alert(1)", store}, Case{"https://a b/", store}}) {
    SCOPED_TRACE(c.own);
    Feel menu(std::nullopt);
    menu.share.address = c.own;
    menu.until(3.2);
    menu.click("ShareButton");
    menu.frames(1);
    ASSERT_EQ(menu.share.texts.size(), 1u);
    const std::string& text = menu.share.texts[0];
    EXPECT_EQ(text.rfind("Check this out!\nI have found this exciting game\n\n", 0), 0u) << text;
    EXPECT_NE(text.find(c.shared), std::string::npos) << text;
  }
}

// ------------------------------------------------------------------ less motion

TEST(LessMotion, BurstsOnlyFadeAndTheMenuKeepsStillWhenAsked) {
  struct Case {
    std::map<std::string, int32_t> stored;
    bool system;  // the device asks for less motion
    bool still;
  };
  for (const Case& c :
       {Case{{}, false, false}, Case{{}, true, true}, Case{{{"reducedMotion", 1}}, false, true},
        Case{{{"reducedMotion", 0}}, true, false}}) {
    SCOPED_TRACE(testing::PrintToString(c.stored) + (c.system ? " system" : ""));
    Feel play(2, c.stored);
    play.preferences.setReducedMotion(c.system);
    play.hold();
    play.frames(30);
    play.world().input().pointerUp();
    play.frames(1);
    qf::SceneObject& burst = play.object("LetGoBurst");
    ASSERT_TRUE(burst.activeSelf());
    const float first = burst.localScale().x;
    const qf::Shape& ring = *play.at("EndingCue/LetGoBurst/Ring").getComponent<qf::Shape>();
    const float alpha = ring.color.a;
    play.frames(10);
    ASSERT_TRUE(burst.activeSelf());
    if (c.still)
      EXPECT_FLOAT_EQ(burst.localScale().x, first) << "it does not grow";
    else
      EXPECT_GT(burst.localScale().x, first);
    EXPECT_LT(ring.color.a, alpha) << "it fades";

    Feel menu(std::nullopt, c.stored);
    menu.preferences.setReducedMotion(c.system);
    menu.until(3.2);
    const qf::Vec3 a = menu.object("MenuCharacter").localPosition();
    const qf::Vec3 leaf = menu.object("Leaf0").localPosition();
    menu.until(4.0);
    const qf::Vec3 b = menu.object("MenuCharacter").localPosition();
    const qf::Vec3 leafLater = menu.object("Leaf0").localPosition();
    EXPECT_EQ(c.still, a.y == b.y && leaf.y == leafLater.y) << a.y << " " << b.y;
  }
}

// ------------------------------------------------------------------ the character held

TEST(Thumb, TheHaloShowsOnlyWhileAFingerHoldsTheCharacter) {
  Feel play(1);
  play.frames(2);
  qf::SceneObject& halo = play.object("Halo");
  const qf::Shape& body = *game::gameState(play.world()).character.get()->getComponent<qf::Shape>();
  const qf::Color idle = body.outline;
  EXPECT_FALSE(halo.activeSelf());
  play.hold();
  EXPECT_TRUE(halo.activeSelf());
  EXPECT_NE(body.outline.r + body.outline.g + body.outline.b, idle.r + idle.g + idle.b)
      << "its rim lit while held";
  // A second finger taps pause: the character goes away with its halo, and after RESUME
  // it waits, idle, for the finger to take hold again.
  play.press({2.19f, 3.69f}, 1);
  play.world().input().pointerUp(1);
  play.frames(1);
  ASSERT_TRUE(play.object("PausePanel").activeSelf());
  play.world().input().pointerUp(0);
  play.click("Resume");
  play.frames(1);
  EXPECT_FALSE(halo.activeSelf());
  EXPECT_EQ(body.outline.r, idle.r);
  play.hold();
  EXPECT_TRUE(halo.activeSelf());
  // The goal reached with the finger still on: the attempt is over, and so is the halo
  // (the win's own burst shows).
  play.until(play.world().time() + 61);
  ASSERT_EQ(game::gameState(play.world()).phase, game::AttemptPhase::Over);
  EXPECT_FALSE(halo.activeSelf());

  // A hit with the finger still on: the field stands still, and the halo is gone from it.
  Feel hit(1, {}, false);
  hit.frames(2);
  hit.hold();
  for (int i = 0; i < 60 * 12 && !game::gameState(hit.world()).lost; ++i) hit.frames(1);
  ASSERT_TRUE(game::gameState(hit.world()).lost);
  hit.frames(2);
  EXPECT_FALSE(hit.object("Halo").activeSelf());
}

// ------------------------------------------------------------------ danger

TEST(Danger, EverythingThatHitsHasOneLookThatNeitherTheLeavesNorTheCharacterHave) {
  Feel play(6);
  play.hold();
  play.until(12);
  const std::vector<qf::SceneObject*> hits = play.world().findActiveWithTag("obstacle");
  const std::vector<qf::SceneObject*> leaves = play.world().findActiveWithTag("leaves");
  ASSERT_FALSE(hits.empty());
  ASSERT_FALSE(leaves.empty());
  const qf::Shape& first = *hits.front()->getComponent<qf::Shape>();
  auto same = [](const qf::Color& a, const qf::Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
  };
  EXPECT_GT(first.stripes.a, 0) << "a pattern, not a colour alone";
  for (const qf::SceneObject* o : hits) {
    const qf::Shape& s = *o->getComponent<qf::Shape>();
    EXPECT_TRUE(same(s.color, first.color) && same(s.outline, first.outline) &&
                same(s.stripes, first.stripes))
        << o->path();
  }
  for (const qf::SceneObject* o : leaves) {
    const qf::Shape& s = *o->getComponent<qf::Shape>();
    EXPECT_LT(s.color.a, 1) << o->path() << ": softer, seen through";
    EXPECT_EQ(s.stripes.a, 0) << o->path();
    EXPECT_EQ(s.outlineWidth, 0) << o->path();
    EXPECT_LT(s.layer, first.layer) << o->path() << ": behind what hits";
  }
  const qf::Shape& body = *game::gameState(play.world()).character.get()->getComponent<qf::Shape>();
  EXPECT_FALSE(same(body.color, first.color));
  EXPECT_EQ(body.stripes.a, 0);
}

// ------------------------------------------------------------------ a button held down

TEST(Buttons, AButtonIsHeldWhileTheFingerIsOnItAndNoLongerWhenItSlidesOff) {
  Feel menu(std::nullopt);
  menu.until(3.2);
  const qf::Button& play = *menu.object("PlayButton").getComponent<qf::Button>();
  const qf::Rect r = play.rect;
  const qf::Pointer on =
      host::pointerOnCanvas(menu.world().stage(), 0, {r.x + r.w / 2, r.y + r.h / 2});
  const qf::Pointer off = host::pointerOnCanvas(menu.world().stage(), 0, {r.x + r.w / 2, r.y - 40});
  EXPECT_FALSE(menu.world().held(play));
  menu.world().input().pointerDown(on);
  menu.frames(1);
  EXPECT_TRUE(menu.world().held(play));
  menu.world().input().pointerMove(off);
  menu.frames(1);
  EXPECT_FALSE(menu.world().held(play)) << "slid off: a release there clicks nothing";
  menu.world().input().pointerMove(on);
  menu.frames(1);
  EXPECT_TRUE(menu.world().held(play));
  menu.world().input().pointerUp(0);
  menu.frames(1);
  EXPECT_FALSE(menu.world().held(play));
  EXPECT_TRUE(menu.object("Lockscreen").activeSelf()) << "and the release clicked it";
}

}  // namespace
