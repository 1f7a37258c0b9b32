// The splash, the menu (level select, lock markers, sound switch, back key), rate and
// share: through simulator scripts, and through a session whose services the test holds
// where the outcome is sound, a share request or an opened address.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "apps/host/session.h"
#include "game/ads/ad_demo_script.h"
#include "game/frontend/click_sound.h"
#include "game/frontend/sharing_control.h"
#include "game/frontend/store_page.h"
#include "game/frontend/ui_manager.h"
#include "game/state/game_manager.h"
#include "game/state/game_state.h"
#include "platform/diagnostics.h"
#include "platform/headless_services.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "platform/ui.h"
#include "tests/log_capture.h"
#include "tests/sim_run.h"

namespace {

using nlohmann::json;
using simtest::run;

// The address the menu starts with. The share test compares the whole text against it, so a change
// to the default address must be made here too.
const std::string kStorePage = "https://play.google.com/store/apps/details?id=com.quillfen.game";
// The message popup's exact text when a video is asked for and none has loaded.
const std::string kNoVideo = "Failed To Load Reward Based Video! please try again later...";

// A run from the splash whose services the test holds. Events go in one frame at a time.
class Menu {
 public:
  // The session is made but not started, so a test can still store settings before open() has the
  // menu read them. Services not set here are left as qf::Services has them.
  explicit Menu(host::Options options = {}) {
    services_.settings = &settings;
    services_.audio = &audio;
    services_.share = &share;
    services_.urls = &urls;
    services_.app = &app;
    session_ = std::make_unique<host::Session>(options);
  }
  // The session goes first, while the settings, audio and other services it was given pointers to
  // still exist.
  ~Menu() { session_.reset(); }

  qf::World& world() { return session_->world(); }

  // Splash, then frames until the menu is there.
  void open() {
    // Call it once, after any settings are stored. The splash takes three seconds, about 180
    // frames, so 400 is only a bound that keeps a stuck splash from looping for ever. A failed
    // ASSERT leaves this method but not the test that called it.
    std::string error;
    ASSERT_TRUE(session_->start(services_, 0, error)) << error;
    for (int i = 0; i < 400 && world().sceneName() != "MainScene"; ++i) world().frame();
    ASSERT_EQ(world().sceneName(), "MainScene");
  }
  // One script event (without its time), then one frame.
  void input(const std::string& event) {
    // parseEvent gives an empty string on success and otherwise the problem, which the failure
    // then prints. The event is posted before the frame runs, so its effect can be checked as soon
    // as input() returns, but work that takes longer needs frames() as well.
    host::ScriptEvent e;
    ASSERT_EQ(host::parseEvent(event, false, e), "");
    session_->post(e);
    world().frame();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world().frame();
  }
  // A tap on a popup's button once the popup has been in sight long enough to take one.
  void tapOnPopup(const std::string& button) {
    // At 60 frames a second, 31 frames are just over half a second. A click sent straight after
    // the popup opens may come too early to count.
    frames(31);
    input("click " + button);
  }
  // The locked level's tile, and WATCH on the prompt that offers its video.
  void chooseVideoFor(int level) {
    // The level select must be open and the level locked. An unlocked level would start the game
    // at once, and there would be no prompt to press.
    input("click Level" + std::to_string(level));
    tapOnPopup("PromptWatch");
  }

  // Finds inactive objects too, which is how a hidden panel can be checked or switched on again. A
  // wrong path throws, and the test fails with the path in the message.
  qf::SceneObject& object(const std::string& path) {
    qf::SceneObject* o = world().findByPath(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  // Looks at the object's own switch only, not at whether its parents are active.
  bool active(const std::string& path) { return object(path).activeSelf(); }
  game::GameState& game() { return game::gameState(world()); }
  // Takes the first one in the world; at(0) throws if there is none, so call it only once the menu
  // is open.
  UIManager& manager() { return *world().findComponents<UIManager>().at(0); }
  AdDemoScript& adController() { return *world().findComponents<AdDemoScript>().at(0); }
  std::string switchLook() { return manager().sound.get()->sprite.name; }
  bool playing(const std::string& clip) {
    for (const std::string& c : audio.playingClips())
      if (c == clip) return true;
    return false;
  }
  // Marker of level n: true when it shows its unlocked look.
  bool markerOpen(int n) {
    // Child 0 is the locked look and child 1 the unlocked one, and exactly one of them may be
    // active. Levels count from 1 here while the stored flags count from 0, so level 5 goes with
    // the flag ending in _4.
    qf::SceneObject& m = object("Canvas/Lockscreen/Levels/Level" + std::to_string(n) + "/Marker");
    EXPECT_NE(m.child(0)->activeSelf(), m.child(1)->activeSelf()) << "level " << n;
    return m.child(1)->activeSelf();
  }
  // The log lines written since `from`.
  std::vector<std::string> logSince(size_t from) const {
    // Take `from` as log.size() before the action. The result is a copy, so lines logged later do
    // not change it.
    return {log.begin() + static_cast<std::ptrdiff_t>(from), log.end()};
  }

  qf::MemorySettings settings;
  qf::SilentAudio audio;
  qf::RecordingShareSheet share;
  qf::RecordingUrlOpener urls;
  qf::RecordingAppControl app;
  // The log lines and warnings since the menu was made.
  testlog::LogCapture capture;
  // Another name for the captured lines, not a copy, so it grows as the session logs.
  std::vector<std::string>& log = capture.lines;

 private:
  qf::Services services_;
  std::unique_ptr<host::Session> session_;
};

// Gives the first match, or lines.size() when there is none. Callers therefore test for presence
// with "less than size" and for absence with "equal to size".
size_t indexOf(const std::vector<std::string>& lines, const std::string& line) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == line) return i;
  return lines.size();
}

// ------------------------------------------------------------------ splash and menu start

TEST(Splash, TheMenuComesAtThreeSecondsWhateverThePlayerDoes) {
  host::Options o;
  // Tracing adds the "# time event" lines that the checks on the scene change and the quit look
  // for.
  o.trace = true;
  // Presses, a drag and the back key all fall within the splash, and none may shorten or lengthen
  // it. The two states sit just before and exactly on three seconds, and the one at 3.0 must
  // already show the menu.
  const auto r = run(o,
                     "0.2 press 0 0\n0.4 drag 1 1\n0.6 release\n1 back\n"
                     "2 press 0 0\n2.1 release\n2.95 state\n3.0 state\n");
  const auto s = r.states();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0]["scene"], "Splash");
  EXPECT_EQ(s[1]["scene"], "MainScene");
  EXPECT_NE(r.text().find("# 3.000 scene MainScene\n"), std::string::npos) << r.text();
  EXPECT_EQ(r.text().find("quit"), std::string::npos) << "the back key does nothing on the splash";
}

TEST(Menu, FirstRunUnlocksLevelOneAndStartsWithSoundOn) {
  Menu m;
  m.open();
  // Comparing the whole store, not one key, also catches a setting written by mistake. Flag 0
  // belongs to level 1.
  EXPECT_EQ(m.settings.all(), (std::map<std::string, int32_t>{{"Quillfen_Level_is_Unlocked_0", 1}}))
      << "only level 1's flag is written; \"sound\" is read, not written";
  EXPECT_TRUE(m.markerOpen(1));
  for (int n = 2; n <= 20; ++n) EXPECT_FALSE(m.markerOpen(n)) << "level " << n;
  EXPECT_EQ(m.switchLook(), "sound_on");
  EXPECT_FALSE(m.game().menuSoundOff);
  EXPECT_TRUE(m.playing("music_menu"));
  EXPECT_TRUE(m.active("Canvas/PlayScreen"));
  EXPECT_FALSE(m.active("Canvas/Lockscreen"));
  EXPECT_EQ(m.manager().object().name(), "UIManager");

  // The start's diagnostics: "sound" read with default 1, then the sound line, then one
  // line per marker.
  const size_t at = indexOf(m.log, " if...");
  ASSERT_LT(at, m.log.size());
  // The next check reads the line before this one, so there must be one.
  ASSERT_GE(at, 1u);
  EXPECT_EQ(m.log[at - 1], "1");
  std::vector<std::string> flags(m.log.begin() + static_cast<std::ptrdiff_t>(at) + 1, m.log.end());
  // Cuts off what is logged after the markers. With fewer than 20 lines the list stays short and
  // the comparison fails, instead of being filled up with empty strings.
  flags.resize(std::min<size_t>(flags.size(), 20));
  std::vector<std::string> expected(20, "0");
  expected[0] = "1";
  EXPECT_EQ(flags, expected);
}

// One stored value of "sound" and what the menu must make of it. The value reads backwards: 0 is
// on and 1 is off. With nothing stored the diagnostic says 1, yet the sound is on, so the logged
// number alone does not tell the state.
struct StoredSound {
  std::optional<int32_t> stored;
  std::string diagnostic;           // "sound" read with default 1
  std::optional<std::string> line;  // setSprite's line
  std::string look;
  bool music;
  bool off;  // the menu's switch shows "off"
};

class MenuSound : public testing::TestWithParam<StoredSound> {};

TEST_P(MenuSound, TheStoredSettingDecidesLookMusicAndFlag) {
  const StoredSound& c = GetParam();
  Menu m;
  // This has to come before open(), because the menu reads the setting when it starts.
  if (c.stored) m.settings.setInt("sound", *c.stored);
  m.open();
  EXPECT_EQ(m.switchLook(), c.look);
  EXPECT_EQ(m.playing("music_menu"), c.music);
  EXPECT_EQ(m.game().menuSoundOff, c.off);
  EXPECT_LT(indexOf(m.log, c.diagnostic), m.log.size());
  // Each of the two lines must appear exactly when the case names it, so for the value 7 neither
  // may appear.
  for (const char* l : {" if...", "else if...."})
    EXPECT_EQ(indexOf(m.log, l) < m.log.size(), c.line && *c.line == l) << l;
  // Any value but 1 lets the click sound play.
  m.input("click PlayButton");
  // An empty optional is unequal to 1, so the case with nothing stored expects the click as well.
  EXPECT_EQ(m.playing("click"), c.stored != 1);
}

// The cases cover the unset key, both regular values and one outside them, because a settings
// store can hold any integer.
INSTANTIATE_TEST_SUITE_P(
    Values, MenuSound,
    testing::Values(StoredSound{std::nullopt, "1", " if...", "sound_on", true, false},
                    StoredSound{0, "0", " if...", "sound_on", true, false},
                    StoredSound{1, "1", "else if....", "sound_off", false, true},
                    // Neither on nor off: the scene's first look stays, no music.
                    StoredSound{7, "7", std::nullopt, "sound_on", false, false}));

TEST(Menu, StoredFlagsOpenTheirMarkersAndOnlyAOneCounts) {
  host::Options o;
  o.adsFill = false;  // no video covers the menu
  Menu m(o);
  // Flags 4 and 19 open levels 5 and 20. Flag 7 holds 2, so level 8 stays locked, and level 1 is
  // opened by the menu itself.
  m.settings.setInt("Quillfen_Level_is_Unlocked_4", 1);
  m.settings.setInt("Quillfen_Level_is_Unlocked_7", 2);
  m.settings.setInt("Quillfen_Level_is_Unlocked_19", 1);
  m.open();
  for (int n = 1; n <= 20; ++n) EXPECT_EQ(m.markerOpen(n), n == 1 || n == 5 || n == 20) << n;

  m.input("click PlayButton");
  m.chooseVideoFor(8);  // flag 2 is not "unlocked"
  EXPECT_EQ(m.world().sceneName(), "MainScene");
  EXPECT_EQ(m.adController().UnlockLevelId, 8);
  // It must be closed before the next tap, since an open popup takes every tap and Level5 would
  // not be reached.
  m.tapOnPopup("PopupClose");  // no video to show: the popup says so
  m.input("click Level5");
  EXPECT_EQ(m.world().sceneName(), "GamePlay");
  EXPECT_EQ(m.game().level, 5);
}

// ------------------------------------------------------------------ level choice

TEST(Menu, PlayOpensTheLockScreenAndLevelOneStartsTheGame) {
  // The first click waits until 3.2 s because the menu is not there before 3.0 s.
  const auto r = run({}, "3.2 click PlayButton\n3.3 state\n3.5 click Level1\n3.6 state\n");
  const auto s = r.states();
  EXPECT_EQ(s[0]["scene"], "MainScene");
  EXPECT_EQ(s[1]["scene"], "GamePlay");
  EXPECT_EQ(s[1]["labels"]["levelText"], "LEVEL 1");
  EXPECT_FALSE(s[1].contains("popupText")) << "the menu is gone";
}

TEST(Menu, ALockedLevelWithNoVideoLoadedTellsThePlayerSo) {
  host::Options o;
  o.adsFill = false;  // no video ever loads
  const auto r = run(o,
                     "3.2 click PlayButton\n3.5 click Level5\n4 click PromptWatch\n4.1 state\n"
                     "5 click PopupClose\n5.1 state\n");
  const auto s = r.states();
  EXPECT_EQ(s[0]["scene"], "MainScene") << "a locked level does not start";
  EXPECT_EQ(s[0]["popups"], json::array({"PopUp"}));
  EXPECT_EQ(s[0]["popupText"], kNoVideo);
  EXPECT_FALSE(s[0]["settings"].contains("Quillfen_Level_is_Unlocked_4"));
  // Both lines carry the time of the WATCH click itself: the missing video is reported at once,
  // without waiting for one to load.
  EXPECT_DOUBLE_EQ(r.timeOf("Show video ad call..."), 4.0);
  EXPECT_DOUBLE_EQ(r.timeOf("Ad not Loaded..."), 4.0);
  EXPECT_EQ(s[1]["popups"], json::array()) << "the popup's OK closes it";
}

TEST(Menu, ALockedLevelIsRememberedForTheVideo) {
  host::Options o;
  o.adsFill = false;
  Menu m(o);
  m.open();
  m.input("click PlayButton");
  m.chooseVideoFor(5);
  EXPECT_EQ(m.world().sceneName(), "MainScene");
  // The controller keeps the level's own number, 5, not the index 4 used in the stored flag's
  // name.
  EXPECT_EQ(m.adController().UnlockLevelId, 5);
  // The level to play is still 0, so asking for a video does not also choose the level.
  EXPECT_EQ(m.game().level, 0);
}

TEST(Menu, AWatchedVideoUnlocksTheChosenLevel) {
  // The reward at 4.5 s stores flag 4 and opens a message popup but stays in the menu. The popup
  // is closed at 5.6 s so that the second click on Level5 gets through and starts the level.
  const auto r = run({},
                     "3.2 click PlayButton\n3.5 click Level5\n4 click PromptWatch\n4.5 ad watch\n"
                     "5 state\n5.6 click PopupClose\n6 click Level5\n6.1 state\n");
  const auto s = r.states();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0]["scene"], "MainScene") << "the reward does not start the level";
  EXPECT_EQ(s[0]["settings"]["Quillfen_Level_is_Unlocked_4"], 1);
  EXPECT_EQ(s[0]["popups"], json::array({"PopUp"}));
  EXPECT_EQ(s[0]["popupText"], "Level is Unlocked Successfully...");
  EXPECT_EQ(s[1]["scene"], "GamePlay") << "pressed again, the level starts";
  EXPECT_EQ(s[1]["labels"]["levelText"], "LEVEL 5");
}

TEST(Menu, AfterTheRewardTheMarkerShowsItsUnlockedLook) {
  Menu m;
  m.open();
  m.input("click PlayButton");
  m.chooseVideoFor(5);
  ASSERT_EQ(m.adController().UnlockLevelId, 5);
  EXPECT_FALSE(m.markerOpen(5));
  // Needs the default options, under which a video has loaded by now; with adsFill off there would
  // be nothing to watch.
  m.input("ad watch");
  m.frames(2);
  EXPECT_TRUE(m.markerOpen(5));
  // Level 4 shares its number with level 5's flag, so this catches a mix-up between counting from
  // 0 and from 1.
  EXPECT_FALSE(m.markerOpen(4));
}

// ------------------------------------------------------------------ sound switch

TEST(Menu, TheSoundSwitchTwiceComesBackToWhereItWas) {
  Menu m;
  m.open();
  // Leaves out the start's own lines, so the exact list below holds only what the switch logs.
  size_t from = m.log.size();
  m.input("click SoundButton");
  EXPECT_EQ(m.logSince(from), (std::vector<std::string>{"Sound", "false", "1", "....1"}));
  EXPECT_EQ(m.switchLook(), "sound_off");
  EXPECT_FALSE(m.playing("music_menu"));
  EXPECT_FALSE(m.playing("click")) << "the click comes after the switch, so it is silent";
  EXPECT_TRUE(m.game().menuSoundOff);
  // The default of -1 is neither on nor off, so this proves that 1 was really stored. The same
  // read at the end must give 0.
  EXPECT_EQ(m.settings.getInt("sound", -1), 1);

  from = m.log.size();
  m.input("click SoundButton");
  EXPECT_EQ(m.logSince(from), (std::vector<std::string>{"Sound", "true", "0", "0"}));
  EXPECT_EQ(m.switchLook(), "sound_on");
  EXPECT_TRUE(m.playing("music_menu"));
  EXPECT_TRUE(m.playing("click"));
  EXPECT_FALSE(m.game().menuSoundOff);
  EXPECT_EQ(m.settings.getInt("sound", -1), 0);
}

// Leaving for the game and coming back builds the menu scene anew, so its look, music and flag
// have to come from what was kept, not from the old objects.
TEST(Menu, TheSwitchSurvivesAReturnToTheMenu) {
  Menu m;
  m.open();
  m.input("click SoundButton");
  m.input("click PlayButton");
  m.input("click Level1");
  ASSERT_EQ(m.world().sceneName(), "GamePlay");
  // Calls the method directly, so no home button has to be found or pressed in the game.
  m.input("call GameController.home");
  ASSERT_EQ(m.world().sceneName(), "MainScene");
  EXPECT_EQ(m.switchLook(), "sound_off");
  EXPECT_FALSE(m.playing("music_menu"));
  EXPECT_TRUE(m.game().menuSoundOff);
}

// ------------------------------------------------------------------ back key and panels

TEST(Menu, BackOnTheLockScreenReturnsAndBackOnThePlayScreenQuits) {
  host::Options o;
  o.trace = true;
  // The first back press closes the level select and the second, now on the play screen, quits.
  // Had the first run both branches, "app" would be logged twice.
  const auto r = run(o, "3.2 click PlayButton\n3.5 back\n4 back\n4.5 state\n");
  EXPECT_DOUBLE_EQ(r.timeOf("lock"), 3.5);
  EXPECT_DOUBLE_EQ(r.timeOf("app"), 4.0);
  EXPECT_EQ(r.count("app"), 1u) << "one back press runs one branch";
  EXPECT_NE(r.text().find("# 4.000 quit\n"), std::string::npos);
  EXPECT_TRUE(r.states().empty()) << "the run ends with the quit";

  // Runs the same steps through the simulator directly, to check that a run ended by the quit
  // returns 0.
  std::istringstream in("3.2 click PlayButton\n3.5 back\n4 back\n");
  std::vector<host::ScriptEvent> events;
  std::string error;
  ASSERT_TRUE(host::parseScript(in, events, error));
  std::ostringstream out, err;
  EXPECT_EQ(sim::runSimulation({}, events, out, err), 0);
}

TEST(Menu, PanelsFollowTheButtonsAndTheBackKey) {
  Menu m;
  m.open();
  m.input("click PlayButton");
  EXPECT_FALSE(m.active("Canvas/PlayScreen"));
  EXPECT_TRUE(m.active("Canvas/Lockscreen"));

  m.input("back");
  EXPECT_TRUE(m.active("Canvas/PlayScreen"));
  EXPECT_FALSE(m.active("Canvas/Lockscreen"));
  EXPECT_EQ(m.app.quitRequests, 0);

  // The lock screen's own BACK button closes it and shows the play screen again.
  m.input("click PlayButton");
  m.input("click LockBack");
  // Both panels are checked after each step, because a button that shows one without hiding the
  // other would pass a check of one alone.
  EXPECT_TRUE(m.active("Canvas/PlayScreen"));
  EXPECT_FALSE(m.active("Canvas/Lockscreen"));

  // OpenLockScreen only shows the play screen.
  m.input("click PlayButton");
  m.input("call UIManager.OpenLockScreen");
  EXPECT_TRUE(m.active("Canvas/PlayScreen"));
  EXPECT_TRUE(m.active("Canvas/Lockscreen"));

  // With neither panel showing, the back key does nothing.
  m.object("Canvas/PlayScreen").setActive(false);
  m.object("Canvas/Lockscreen").setActive(false);
  const size_t from = m.log.size();
  m.input("back");
  EXPECT_EQ(m.logSince(from), std::vector<std::string>{});
  EXPECT_EQ(m.app.quitRequests, 0);

  m.object("Canvas/PlayScreen").setActive(true);
  // With the play screen back, the same key quits again. The recording service only counts the
  // request, so the session and the test go on.
  m.input("back");
  EXPECT_EQ(m.app.quitRequests, 1);
}

TEST(Menu, TheBannerShowsOnTheLockScreenOnly) {
  // Menu at 3.0 s; its banner has loaded by 4.0 s.
  const auto r = run({},
                     "4.5 state\n5 click PlayButton\n5.1 state\n5.5 back\n5.6 state\n"
                     "6 click PlayButton\n6.5 click Level1\n6.6 state\n");
  const auto s = r.states();
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0]["banner"], false) << "the menu starts on the play screen, banner hidden";
  EXPECT_EQ(s[1]["banner"], true);
  EXPECT_EQ(s[2]["banner"], false) << "the back key leaves the lock screen and hides it";
  EXPECT_EQ(s[3]["scene"], "GamePlay");
  EXPECT_EQ(s[3]["banner"], false);
}

// ------------------------------------------------------------------ rate and share

TEST(Share, TheTextIsExactAndGoesOutAtTheEndOfTheClicksFrame) {
  {
    // The inner block ends this session and its log capture before the simulator run below starts
    // its own.
    Menu m;
    m.open();
    m.input("click ShareButton");
    ASSERT_EQ(m.share.requests.size(), 1u);
    EXPECT_EQ(m.share.requests[0].subject, "Check out this game!");
    EXPECT_EQ(m.share.requests[0].text,
              "Check this out!\nI have found this exciting game\n\n" + kStorePage);
    EXPECT_EQ(m.log.back(), "Shared...");

    // Not at the press itself: only when that frame ends, once per press.
    auto* sharing = m.world().findComponents<SharingControl>().at(0);
    // Calling the handler directly, without running a frame, is what shows the delay: the count
    // stays at 1 after two calls and becomes 3 when the frame ends. The two requests are not
    // merged into one.
    sharing->ClickShare();
    sharing->ClickShare();
    EXPECT_EQ(m.share.requests.size(), 1u);
    m.frames(1);
    EXPECT_EQ(m.share.requests.size(), 3u);
  }
  // The simulator's own session, once the test's has ended.
  const auto r = run({}, "3.5 click ShareButton\n");
  EXPECT_DOUBLE_EQ(r.timeOf("Shared..."), 3.5);
  EXPECT_EQ(r.count("Shared..."), 1u);
}

TEST(Rate, RateAndShareUseTheOneStorePageSetting) {
  Menu m;
  m.open();
  m.input("click RateButton");
  EXPECT_EQ(m.urls.opened, std::vector<std::string>{kStorePage});

  const std::string other = "https://store.example.org/store/apps/details?id=org.example.other_1";
  // The address is changed while the menu is running. Both buttons must read it when pressed, so a
  // copy taken at the start would fail here.
  m.object("Settings").getComponent<StorePage>()->address = other;
  m.input("click RateButton");
  m.input("click ShareButton");
  EXPECT_EQ(m.urls.opened.back(), other);
  ASSERT_EQ(m.share.requests.size(), 1u);
  // Compares the end of the text with the address. A text shorter than the address makes substr
  // throw, which also fails the test.
  EXPECT_EQ(m.share.requests[0].text.substr(m.share.requests[0].text.size() - other.size()), other);
}

TEST(Rate, ARefusedAddressIsNeitherOpenedNorShared) {
  Menu m;
  m.open();
  // The plain http scheme alone is enough for a refusal, and the characters after it are not
  // allowed in an address either.
  m.object("Settings").getComponent<StorePage>()->address = "http://evil.example/$(rm -rf ~)";
  size_t from = m.log.size();
  m.input("click RateButton");
  m.input("click ShareButton");
  EXPECT_TRUE(m.urls.opened.empty());
  EXPECT_TRUE(m.share.requests.empty());
  const auto lines = m.logSince(from);
  // One line for each button, which shows that rate and share each run the check themselves.
  ASSERT_EQ(lines.size(), 2u);
  // Searching backwards from position 0 can match only at the start, so this asks whether the line
  // begins with that text.
  for (const std::string& l : lines) EXPECT_EQ(l.rfind("store page address refused: ", 0), 0u) << l;
  EXPECT_EQ(indexOf(lines, "Shared..."), lines.size());
}

// storePageProblem gives an empty string for an accepted address and otherwise the reason. The
// host may be any well-formed name, as the second case shows, but the scheme must be lower-case
// https, the path must match exactly, and id must be the only parameter. A user name, a port, a
// fragment, an empty part between dots, or a stray space or line break is refused.
TEST(StorePageAddress, OnlyASecureStorePageWithAPackageIdPasses) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {kStorePage, true},
      {"https://store.example.org/store/apps/details?id=a", true},
      {"https://play.google.com/store/apps/details?id=com.quillfen_2.game", true},
      {"http://play.google.com/store/apps/details?id=com.quillfen.game", false},
      {"HTTPS://play.google.com/store/apps/details?id=com.quillfen.game", false},
      {"file:///store/apps/details?id=com.quillfen.game", false},
      {"https:///store/apps/details?id=com.quillfen.game", false},
      {"https://play.google.com", false},
      {"https://play.google.com/store/apps/detail?id=com.quillfen.game", false},
      {"https://play.google.com/store/apps/details/?id=com.quillfen.game", false},
      {"https://play.google.com/store/apps/details", false},
      {"https://play.google.com/store/apps/details?", false},
      {"https://play.google.com/store/apps/details?id=", false},
      {"https://play.google.com/store/apps/details?ids=com.quillfen.game", false},
      {"https://play.google.com/store/apps/details?hl=en&id=com.quillfen.game", false},
      {"https://play.google.com/store/apps/details?id=com.quillfen.game&hl=en", false},
      {"https://play.google.com/store/apps/details?id=com.quillfen.game#top", false},
      {"https://play.google.com/store/apps/details?id=com..game", false},
      {"https://play.google.com/store/apps/details?id=com.quillfen.game;reboot", false},
      {"https://play.google.com/store/apps/details?id=com.quillfen.game\n", false},
      {"https://play.google.com/store/apps/details?id=com quillfen", false},
      {"https://user@play.google.com/store/apps/details?id=com.quillfen.game", false},
      {"https://play.google.com:8443/store/apps/details?id=com.quillfen.game", false},
      {"https://play..google.com/store/apps/details?id=com.quillfen.game", false},
      {" https://play.google.com/store/apps/details?id=com.quillfen.game", false},
      {"", false},
  };
  // The reason is printed with the address, so a failure shows which rule decided.
  for (const auto& [address, ok] : cases)
    EXPECT_EQ(storePageProblem(address).empty(), ok)
        << address << ": " << storePageProblem(address);
}

// ------------------------------------------------------------------ survivors

TEST(SceneFlow, ASecondStateHolderGivesWayAndTheFirstStays) {
  // Loading the splash a second time brings another state holder and another ad controller into a
  // world that already has both. The test compares pointers from before and after, since a
  // replacement with equal values would otherwise look like a survivor.
  Menu m;
  m.open();
  GameManager* first = m.game().holder.get();
  ASSERT_NE(first, nullptr);
  AdDemoScript* ads = &m.adController();
  // A value the start never sets, so finding 7 afterwards shows that the state was kept and not
  // made again.
  m.game().level = 7;

  std::string error;
  ASSERT_TRUE(m.world().loadSceneNow("Splash", &error)) << error;
  // One frame lets the duplicates be removed before they are counted.
  m.frames(1);
  EXPECT_EQ(m.game().holder.get(), first);
  EXPECT_EQ(&m.adController(), ads);
  EXPECT_EQ(m.game().level, 7);
  int holders = 0, carriers = 0, controllers = 0;
  // Counts by name and by component separately, because the two duplicates end differently: the
  // second holder loses only its component and leaves its object behind, while the second
  // controller disappears.
  m.world().forEachObject([&](qf::SceneObject& o) {
    if (o.name() == "GameManager") ++carriers;
    if (o.getComponent<GameManager>()) ++holders;
    if (o.getComponent<AdDemoScript>()) ++controllers;
  });
  EXPECT_EQ(carriers, 2) << "the new holder's object stays";
  EXPECT_EQ(holders, 1) << "only its GameManager part goes";
  EXPECT_EQ(controllers, 1) << "a second ad controller goes whole";

  // Three seconds at 60 frames a second are 180 frames, and one more gives the scene change room
  // to happen.
  m.frames(181);
  EXPECT_EQ(m.world().sceneName(), "MainScene") << "the splash moves on again";
}

}  // namespace
