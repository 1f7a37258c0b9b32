// The levels follow the level catalogue (levels/catalogue.json): a level added to a copy of
// the content, and nothing else, shows on the level select, opens when level 20 is done,
// and plays with its band; mistakes in the catalogue are refused, naming what is wrong.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apps/host/script.h"
#include "apps/host/session.h"
#include "game/frontend/level_grid.h"
#include "game/play/spawning_objects.h"
#include "game/state/game_state.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "tests/content_copy.h"
#include "tests/log_capture.h"

namespace {

class LevelCatalogue : public testcontent::ContentCopy {
 protected:
  // Level 21: level 1's template and script under its own number, in a band of its own
  // (band 2's background, band 3's music, only leaf 7 falling).
  void addLevel21() {
    nlohmann::ordered_json templ = read("levels/level01.json");
    templ["name"] = "level21";
    templ["components"][0]["script"] = "levels/level21.script.json";
    write("levels/level21.json", templ);
    nlohmann::ordered_json script = read("levels/level01.script.json");
    script["level"] = 21;
    write("levels/level21.script.json", script);
    nlohmann::ordered_json catalogue = read("levels/catalogue.json");
    catalogue["bands"].push_back(
        {{"background", "bg_band2"},
         {"music", "Director/Audio/MusicBand3"},
         {"leaves", {{{"leaf", "Templates/Leaves/Leaf7"}, {"gravityScale", 0.02}}}}});
    catalogue["levels"].push_back({{"band", 5}, {"template", "levels/level21.json"}});
    write("levels/catalogue.json", catalogue);
  }

  // A session on the copy from level `level`, held unharmed and without a network (each
  // level completes 59 s after its first drag), playing `script` as its times come.
  void start(int level, const std::string& script) {
    host::Options o;
    o.assetsDir = dir.string();
    o.level = level;
    o.invulnerable = true;
    o.network = qf::Reachability::NotReachable;
    session = std::make_unique<host::Session>(o);
    std::istringstream in(script);
    std::vector<host::ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(host::parseScript(in, events, error)) << error;
    session->setScript(events, o.fps);
    ASSERT_TRUE(session->start({}, 0, error)) << error;
  }
  void runUntil(double seconds) {
    while (world().time() < seconds - 1e-9) session->frame(1);
  }
  qf::World& world() { return session->world(); }
  const game::GameState& game() { return game::gameState(world()); }
  qf::SceneObject& object(const std::string& name) {
    qf::SceneObject* o = world().findByName(name);
    if (!o) throw std::runtime_error("no object " + name + " in " + world().sceneName());
    return *o;
  }
  bool playing(const std::string& source) {
    return object(source).getComponent<qf::AudioSource>()->isPlaying();
  }
  // A press and release by a finger at the middle of a button, as the device reports it.
  void tap(const std::string& name) {
    const qf::Rect r = object(name).getComponent<qf::Button>()->rect;
    const qf::Vec2 at{r.x + r.w / 2, r.y + r.h / 2};
    session->pointer({qf::PointerEvent::Kind::Down, at, 0});
    session->pointer({qf::PointerEvent::Kind::Up, at, 0});
    session->frame(1);
  }

  testlog::LogCapture quiet;
  std::unique_ptr<host::Session> session;
};

TEST_F(LevelCatalogue, ATwentyFirstLevelIsContentOnly) {
  addLevel21();
  start(20,
        "0.5 press 0 -1.83\n0.5 drag 0 -1.83\n61.1 call Controllers.nextLevel\n"
        "62.5 press 0 -1.83\n62.5 drag 0 -1.83\n125 back\n");

  runUntil(61);  // level 20 is no longer the last: it completes as any other level
  EXPECT_TRUE(game().completed);
  EXPECT_TRUE(object("LevelCompletePopUp").activeSelf());
  EXPECT_FALSE(object("AllLevelCompletePopUp").activeSelf());
  EXPECT_EQ(world().settings().getInt("Quillfen_Level_is_Unlocked_20", 0), 1);

  runUntil(62);  // level 21, in its own band
  EXPECT_EQ(game().level, 21);
  EXPECT_EQ(object("LevelText").getComponent<qf::Label>()->text, "LEVEL 21");
  EXPECT_EQ(object("Background").getComponent<qf::Image>()->sprite.name, "bg_band2");
  EXPECT_TRUE(playing("MusicBand3"));
  EXPECT_FALSE(playing("MusicBand4"));

  runUntil(70);
  const std::vector<qf::SceneObject*> leaves = world().findActiveWithTag("leaves");
  EXPECT_FALSE(leaves.empty());
  for (const qf::SceneObject* leaf : leaves) {
    EXPECT_EQ(leaf->name(), "Leaf7(Clone)");
    EXPECT_FLOAT_EQ(leaf->getComponent<qf::Body>()->gravityScale, 0.02f);
  }
  EXPECT_FALSE(world().findActiveWithTag("obstacle").empty()) << "level 21's waves";

  runUntil(123);  // the last level now
  EXPECT_TRUE(object("AllLevelCompletePopUp").activeSelf());
  EXPECT_EQ(world().settings().getInt("Quillfen_Level_highestScore_21", 0), 60);
  EXPECT_EQ(world().settings().all().count("Quillfen_Level_is_Unlocked_21"), 0u);

  runUntil(126);  // home: the level select has a 21st tile, open, within the screen
  ASSERT_EQ(world().sceneName(), "MainScene");
  qf::SceneObject& tile = object("Level21");
  EXPECT_TRUE(tile.findChild("Marker")->child(1)->activeSelf());
  EXPECT_EQ(tile.findChild("Marker")
                ->child(0)
                ->findChild("LockedNumber")
                ->getComponent<qf::Label>()
                ->text,
            "21");
  const qf::Rect r = tile.getComponent<qf::Button>()->rect;
  EXPECT_LE(r.y + r.h, object("LockBack").getComponent<qf::Button>()->rect.y)
      << "the rows drew closer to stay above the BACK button";
  tap("PlayButton");
  tap("Level21");
  runUntil(world().time() + 0.1);
  EXPECT_EQ(world().sceneName(), "GamePlay");
  EXPECT_EQ(game().level, 21);
}

TEST_F(LevelCatalogue, MistakesAreRefusedNamingWhatIsWrong) {
  struct Case {
    std::string what;
    std::string from, to;  // a change to levels/catalogue.json
    std::string expected;
    bool menuToo;  // the menu, which reads only the levels, refuses it as well
  };
  const std::vector<Case> cases = {
      {"a band that is not there", "{\"band\": 1, \"template\": \"levels/level03.json\"}",
       "{\"band\": 9, \"template\": \"levels/level03.json\"}",
       "levels/catalogue.json: level 3 \"band\" must be a band from 1 to 4, got 9", true},
      {"an unknown key", "\"music\": \"Director/Audio/MusicBand2\"",
       "\"musik\": \"Director/Audio/MusicBand2\"",
       "levels/catalogue.json: band 2: unknown key 'musik'", true},
      {"music that is not in the play scene", "Director/Audio/MusicBand1", "Director/Audio/Nope",
       "SpawningObjects: levels/catalogue.json band 1 music: no object has the path "
       "'Director/Audio/Nope'",
       false},
      {"a template file that is not there", "levels/level07.json", "levels/level77.json",
       "levels/level77.json: cannot be read", false},
      {"a key the catalogue does not know", "\"levels\": [", "\"levels\": [], \"unused\": [",
       "levels/catalogue.json: the catalogue: unknown key 'unused'", true},
      {"not JSON", "\"bands\": [", "\"bands\": [[", "levels/catalogue.json: not valid JSON", true},
  };
  const std::string original = text("levels/catalogue.json");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(writeChanged("levels/catalogue.json", original, c.from, c.to)) << c.from;
    const std::string play = load("GamePlay");
    EXPECT_NE(play.find(c.expected), std::string::npos) << play;
    const std::string menu = load("MainScene");
    if (c.menuToo)
      EXPECT_NE(menu.find(c.expected), std::string::npos) << menu;
    else
      EXPECT_EQ(menu, "");
  }
  write("levels/catalogue.json", original);
  EXPECT_EQ(load("GamePlay"), "");
  EXPECT_EQ(load("MainScene"), "");
}

TEST_F(LevelCatalogue, MoreLevelsThanTheGridCanShowAreAnErrorNotAnOverlap) {
  nlohmann::ordered_json catalogue = read("levels/catalogue.json");
  for (int n = 21; n <= 25; ++n)
    catalogue["levels"].push_back({{"band", 4}, {"template", "levels/level20.json"}});
  write("levels/catalogue.json", catalogue);
  const std::string error = load("MainScene");
  EXPECT_NE(error.find("scenes/MainScene.json: object 'Canvas/Lockscreen/Levels': LevelGrid: "
                       "the catalogue's 25 levels take 7 rows of tiles 80 px tall, more than fit "
                       "above y 650: give the grid more columns or more room"),
            std::string::npos)
      << error;
}

TEST_F(LevelCatalogue, WhatComponentsBuildFromFilesCannotBuildMoreOrWithoutLimit) {
  const auto grid = [](const std::string& tile, const std::string& catalogue) {
    return R"({"type": "LevelGrid", "catalogue": ")" + catalogue + R"(", "tile": ")" + tile +
           R"(", "tileName": "T", "columns": 1, "step": [0, 0], "marker": "", "best": ""})";
  };
  // A tile whose own grid would build tiles again, and again.
  write("scenes/looping_tile.json", R"({"name": "Loop", "components": [)" +
                                        grid("scenes/looping_tile.json", "levels/catalogue.json") +
                                        "]}");
  write("scenes/Loop.json", R"({"objects": [{"name": "Grid", "components": [)" +
                                grid("scenes/looping_tile.json", "levels/catalogue.json") + "]}]}");
  EXPECT_NE(load("Loop").find("an object built from scenes/looping_tile.json would be built by "
                              "an object that was itself built from a file"),
            std::string::npos);

  // Five grids of 999 levels each.
  write("scenes/plain_tile.json", std::string(R"({"name": "Plain"})"));
  nlohmann::ordered_json many = read("levels/catalogue.json");
  while (many["levels"].size() < 999) many["levels"].push_back(many["levels"][0]);
  write("levels/many.json", many);
  std::string grids;
  for (int i = 0; i < 5; ++i)
    grids += std::string(i ? ", " : "") + R"({"name": "G)" + std::to_string(i) +
             R"(", "components": [)" + grid("scenes/plain_tile.json", "levels/many.json") + "]}";
  write("scenes/Many.json", R"({"objects": [)" + grids + "]}");
  const std::string manyError = load("Many");
  EXPECT_NE(manyError.find("more than 4096 objects built from files in one scene"),
            std::string::npos)
      << manyError;
}

}  // namespace
