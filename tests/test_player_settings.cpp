// The settings panel: every setting it changes is saved with the progress and is there
// after a restart; the volumes reach the sounds at once; a damaged value counts as its
// default with one warning; reduced motion follows the system until the player chooses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "game/game_config.h"
#include "game/game_interface.h"
#include "game/state/player_settings.h"
#include "game/state/settings_keys.h"
#include "platform/audio.h"
#include "platform/settings_store.h"
#include "platform/ui.h"
#include "tests/game_session.h"
#include "tests/log_capture.h"

namespace fs = std::filesystem;

namespace {

// Drives the game's settings panel with named clicks and checks each result from up to three
// sides: the labels on the panel, the JSON file on disk, and what the game reads back through its
// world. The fixture gives every test its own temporary directory, so no saved value passes from
// one test to the next. Where a file is used, a FileSettings is opened on it and handed by pointer
// to a GameSession; the store is declared first, so it outlives the session. A second session on
// that file or store plays the part of a restart.
class PlayerSettings : public ::testing::Test {
 protected:
  // mkdtemp writes the real directory name over the X's in `pattern`, so `dir` is taken from it
  // only afterwards. settings.json is named here but not created: a test that does not call
  // write() starts as a fresh install.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quillfen-player-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    file = (dir / "settings.json").string();
  }
  // With an error_code, remove_all reports a failed removal there instead of throwing out of the
  // teardown.
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Reads the file itself, past any open FileSettings, so it shows what was really saved. A
  // missing or broken file makes the parse throw, which fails the test.
  std::map<std::string, int32_t> onDisk() const {
    std::ifstream in(file);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return nlohmann::json::parse(text).get<std::map<std::string, int32_t>>();
  }
  // The temporary stream closes at the end of the statement, so the text is complete on disk
  // before a store opens the file.
  void write(const std::string& json) { std::ofstream(file) << json; }

  // The menu, and the settings panel opened from it.
  static void openPanel(testgame::GameSession& g) {
    g.until("MainScene");
    g.input("click SettingsButton");
    // A failed ASSERT returns from this helper only; the calling test runs on.
    ASSERT_TRUE(g.object("Canvas/SettingsPanel").activeSelf());
  }
  // A missing object gives a text such as "no SoundValue", so the comparison fails with the name
  // in it instead of following a null pointer.
  static std::string shown(testgame::GameSession& g, const std::string& label) {
    qf::SceneObject* o = g.world().findByName(label);
    return o ? o->getComponent<qf::Label>()->text : "no " + label;
  }
  // Gathers the six labels into one map, so a single comparison covers the panel and a failure
  // prints all of it.
  static std::map<std::string, std::string> panel(testgame::GameSession& g) {
    std::map<std::string, std::string> out;
    for (const char* l :
         {"SoundValue", "MusicValue", "EffectsValue", "HapticsValue", "SpeedValue", "MotionValue"})
      out[l] = shown(g, l);
    return out;
  }

  fs::path dir;
  std::string file;
};

using Shown = std::map<std::string, std::string>;

TEST_F(PlayerSettings, EverySettingSurvivesARestart) {
  {
    // The inner block ends both the session and its store before the file is checked, as quitting
    // the game would.
    qf::FileSettings settings(file, gameConfig().settingsMerge);
    testgame::GameSession g({}, &settings);
    openPanel(g);
    EXPECT_EQ(panel(g), (Shown{{"SoundValue", "ON"},
                               {"MusicValue", "100"},
                               {"EffectsValue", "100"},
                               {"HapticsValue", "ON"},
                               {"SpeedValue", "100%"},
                               {"MotionValue", "OFF"}}))
        << "a fresh install";
    // Music goes 100, 90, 80 and effects 100, 90. Speed goes 100, 90, 80, 70, stays at 70 on the
    // fourth press down, and comes up to 80; without that floor it would end at 70.
    for (const char* click :
         {"SettingsSound", "MusicDown", "MusicDown", "EffectsDown", "SettingsHaptics", "SpeedDown",
          "SpeedDown", "SpeedDown", "SpeedDown", "SpeedUp", "SettingsMotion"})
      g.input(std::string("click ") + click);
    g.input("click SettingsDone");
    EXPECT_FALSE(g.object("Canvas/SettingsPanel").activeSelf());
  }
  // The stored numbers do not all point the same way: 1 means off for sound and haptics, but on
  // for reduced motion. The first level's unlock is saved by the game, with no click asking for
  // it.
  EXPECT_EQ(onDisk(), (std::map<std::string, int32_t>{{keys::unlocked(0), 1},
                                                      {"sound", 1},
                                                      {"musicVolume", 80},
                                                      {"effectsVolume", 90},
                                                      {"haptics", 1},
                                                      {"gameSpeed", 80},
                                                      {"reducedMotion", 1}}));
  // A new run of the game on the same file.
  qf::FileSettings settings(file, gameConfig().settingsMerge);
  testgame::GameSession g({}, &settings);
  openPanel(g);
  EXPECT_EQ(panel(g), (Shown{{"SoundValue", "OFF"},
                             {"MusicValue", "80"},
                             {"EffectsValue", "90"},
                             {"HapticsValue", "OFF"},
                             {"SpeedValue", "80%"},
                             {"MotionValue", "ON"}}));
  // The bus takes a fraction of the stored percentage: 80 becomes 0.8.
  EXPECT_FLOAT_EQ(g.world().busVolume(qf::AudioBus::Music), 0.8f);
  EXPECT_FLOAT_EQ(g.world().busVolume(qf::AudioBus::Effects), 0.9f);
  EXPECT_FALSE(game::hapticsOn(g.world()));
  EXPECT_TRUE(game::reducedMotion(g.world()));
  EXPECT_EQ(game::chosenGameSpeed(g.world()), 80);
  // The back key closes the panel, and the play screen stays.
  g.input("back");
  EXPECT_FALSE(g.object("Canvas/SettingsPanel").activeSelf());
  EXPECT_TRUE(g.object("Canvas/PlayScreen").activeSelf());
  // The panel uses up the back press, so it does not also count as a wish to quit.
  EXPECT_FALSE(g.session().quitRequested());
}

// The music and the effects each at their own volume, changed while they sound.
TEST_F(PlayerSettings, TheVolumesReachTheSoundsAtOnce) {
  testgame::GameSession g;
  openPanel(g);
  // Gives the volume of the first playing sound with this clip, or -1 if none plays. No expected
  // volume is negative, so a sound at volume 0 is not mistaken for one that is not playing.
  auto volumeOf = [&](const std::string& clip) {
    for (const auto& [source, sound] : g.audio.playing())
      if (sound.clip == clip) return sound.volume;
    return -1.0f;
  };
  ASSERT_FLOAT_EQ(volumeOf("music_menu"), 1);
  for (int i = 0; i < 3; ++i) g.input("click MusicDown");
  EXPECT_FLOAT_EQ(volumeOf("music_menu"), 0.7f) << "the music playing now";
  g.input("click EffectsDown");
  EXPECT_FLOAT_EQ(volumeOf("click"), 0.9f) << "the click after it";
  EXPECT_FLOAT_EQ(volumeOf("music_menu"), 0.7f);
  // From 70, seven presses reach 0; the other five would go to -50 if nothing stopped them.
  for (int i = 0; i < 12; ++i) g.input("click MusicDown");
  EXPECT_EQ(shown(g, "MusicValue"), "0");
  EXPECT_FLOAT_EQ(volumeOf("music_menu"), 0) << "silent, and no lower";
  // The play scene's band music is music too, at the same volume.
  g.input("click SettingsDone");
  g.input("click PlayButton");
  g.input("click Level1");
  g.frames(2);
  ASSERT_EQ(g.world().sceneName(), "GamePlay");
  EXPECT_FLOAT_EQ(volumeOf("music_band1"), 0);
}

TEST_F(PlayerSettings, ADamagedValueCountsAsItsDefaultWithOneWarning) {
  // Each value is wrong in its own way: 250 is above the range, -5 below it, 2 and 9 are neither 0
  // nor 1, and 75 lies between 70 and 100 but is not one of the steps. "sound" is absent, which
  // simply means its default.
  write(R"({"Quillfen_Level_is_Unlocked_0":1,"musicVolume":250,"effectsVolume":-5,"haptics":2,)"
        R"("gameSpeed":75,"reducedMotion":9})");
  // Capturing starts before the store opens the file, so a warning given while loading would be
  // counted too.
  testlog::LogCapture log;
  qf::FileSettings settings(file, gameConfig().settingsMerge);
  {
    testgame::GameSession g({}, &settings);
    openPanel(g);
    EXPECT_EQ(panel(g), (Shown{{"SoundValue", "ON"},
                               {"MusicValue", "100"},
                               {"EffectsValue", "100"},
                               {"HapticsValue", "ON"},
                               {"SpeedValue", "100%"},
                               {"MotionValue", "OFF"}}));
    // Opening the panel again and entering the play scene give the game more occasions to repeat a
    // warning; the counts below must still be 1.
    g.input("click SettingsDone");
    g.input("click SettingsButton");
    g.input("click SettingsDone");
    g.input("click PlayButton");
    g.input("click Level1");
    g.frames(2);
    ASSERT_EQ(g.world().sceneName(), "GamePlay");
    EXPECT_DOUBLE_EQ(g.session().playFramesAfter(1) - g.session().playFramesAfter(0), 1)
        << "the play scene at full speed";
    for (const char* key : {"\"musicVolume\" is 250, not a volume from 0 to 100",
                            "\"effectsVolume\" is -5, not a volume from 0 to 100",
                            "\"haptics\" is 2, not 0 (on) or 1 (off)",
                            "\"gameSpeed\" is 75, not a game speed of 100, 90, 80 or 70",
                            "\"reducedMotion\" is 9, not 0 (off) or 1 (on)"})
      EXPECT_EQ(log.count(key), 1u) << key;
    EXPECT_EQ(log.count("settings: \"musicVolume\" is 250, not a volume from 0 to 100; the game "
                        "plays it at 100"),
              1u);
  }
  // Falling back to the default does not write it to the file.
  EXPECT_EQ(onDisk().at("gameSpeed"), 75) << "kept as it was until the player chooses";
  // The next choice replaces it.
  testgame::GameSession g({}, &settings);
  openPanel(g);
  // The step starts from the speed in use, not the stored one: 100 goes to 90, where 75 would have
  // given something else.
  g.input("click SpeedDown");
  EXPECT_EQ(onDisk().at("gameSpeed"), 90);
}

TEST_F(PlayerSettings, ReducedMotionFollowsTheSystemUntilThePlayerChooses) {
  qf::FileSettings settings(file, gameConfig().settingsMerge);
  testgame::GameSession g({}, &settings);
  g.preferences.setReducedMotion(true);
  openPanel(g);
  EXPECT_EQ(shown(g, "MotionValue"), "ON") << "as the system asks";
  g.preferences.setReducedMotion(false);
  EXPECT_FALSE(game::reducedMotion(g.world()));
  // Showing the system's wish in the panel does not record it as the player's choice.
  EXPECT_FALSE(game::reducedMotionChosen(g.world()));
  g.preferences.setReducedMotion(true);
  // The system asks for reduced motion again, so the panel stands at ON and this click turns it
  // OFF. The saved 0 differs from having no key: it is a choice, and it now outranks the system.
  g.input("click SettingsMotion");
  EXPECT_EQ(shown(g, "MotionValue"), "OFF");
  EXPECT_EQ(onDisk().at("reducedMotion"), 0) << "chosen: off, whatever the system asks";
  EXPECT_FALSE(game::reducedMotion(g.world()));
}

}  // namespace
