// Mistakes in content files are reported, not run: a reference the scene must set, numbers
// the engine cannot work with, objects nested without end, sprites nobody can draw. Each
// message names the file, the object and the field, and the scene that was there stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_config.h"
#include "platform/diagnostics.h"
#include "platform/world.h"
#include "tests/content_copy.h"

namespace {

using testcontent::ContentCopy;

TEST_F(ContentCopy, AReferenceTheSceneMustSetIsAnErrorWhenMissingOrNull) {
  for (const bool asNull : {false, true}) {
    nlohmann::ordered_json scene = read("scenes/GamePlay.json");
    for (auto& object : scene["objects"])
      if (object["name"] == "Director") {
        auto& director = object["components"][0];
        if (asNull)
          director["levelTemplates"] = nullptr;
        else
          director.erase("levelTemplates");
      }
    write("scenes/GamePlay.json", scene);
    EXPECT_EQ(load("GamePlay"),
              "scenes/GamePlay.json: object 'Director': SpawningObjects field 'levelTemplates' "
              "is missing; the scene must set it");
  }
}

TEST_F(ContentCopy, AnArrayWithFixedRolesNeedsAllOfThem) {
  nlohmann::ordered_json scene = read("scenes/GamePlay.json");
  for (auto& object : scene["objects"])
    if (object["name"] == "Director") object["components"][0]["audio"].erase(6);
  write("scenes/GamePlay.json", scene);
  const std::string error = load("GamePlay");
  EXPECT_NE(error.find("SpawningObjects field 'audio': needs at least 7 entries, got 6"),
            std::string::npos)
      << error;
}

TEST_F(ContentCopy, NumbersTheEngineCannotWorkWithAreRefused) {
  struct Case {
    std::string object;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {R"({"name": "X", "position": [1e39, 0]})", "object 'X': \"position\" x must be from"},
      {R"({"name": "X", "position": [0, 0, 1e5]})", "\"position\" z must be from"},
      {R"({"name": "X", "scale": 0})", "object 'X': \"scale\" must be at least 0.001 across"},
      {R"({"name": "X", "scale": [1, 1e39]})", "\"scale\" y must be from"},
      {R"({"name": "X", "rotation": 1e300})", "\"rotation\" must be from"},
      {R"({"name": "X", "components": [{"type": "Shape", "geometry": {"kind": "circle",
           "radius": 1e-30}}]})",
       "object 'X': Shape field 'geometry': geometry: 'radius' must be at least 0.001"},
      {R"({"name": "X", "components": [{"type": "Shape", "geometry": {"kind": "polygon",
           "vertices": [[0, 0], [1e9, 0], [0, 1]]}}]})",
       "Shape field 'geometry': geometry: vertex 1 x must be from"},
      {R"({"name": "X", "components": [{"type": "Drift", "velocity": [0, -1e39]}]})",
       "object 'X': Drift field 'velocity': vy must be from"},
      {R"({"name": "X", "components": [{"type": "Body", "gravityScale": 1e39}]})",
       "Body field 'gravityScale': the gravity scale must be from"},
      {R"({"name": "X", "components": [{"type": "Label", "fontSize": 1e39}]})",
       "Label field 'fontSize': expected a number that fits"},
  };
  for (const Case& c : cases) {
    write("scenes/Bad.json", R"({"objects": [)" + c.object + "]}");
    const std::string error = load("Bad");
    EXPECT_EQ(error.rfind("scenes/Bad.json: object 'X': ", 0), 0u) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

TEST_F(ContentCopy, ALevelScriptIsReadAsStrictlyAsTheScene) {
  struct Case {
    std::string from, to;  // a change to level 4's script
    std::string expected;
  };
  // The director builds the templates the level catalogue names.
  const std::string where =
      "scenes/GamePlay.json: object 'Director': SpawningObjects: levels/level04.json: object "
      "'Templates/Levels/level4': LevelChoreography field 'script': levels/level04.script.json: ";
  const std::vector<Case> cases = {
      {"\"wait\": 3,", "\"wiat\": 3,", "step 0: unknown key 'wiat'"},
      {"\"loop\": \"ping-pong\"", "\"loop\": \"pingpong\"",
       "step 0 animation 0 loop must be \"ping-pong\" or \"restart\", got 'pingpong'"},
      {"\"target\": \"child 0\"", "\"target\": \"kid 0\"",
       "step 0 animation 2 target: 'kid 0' is not a target"},
      {"\"next\": 13", "\"next\": 40", "state 0 goes on to state 40, which is neither"},
      {"\"duration\": 0.7", "\"duration\": -0.7", "duration must be from 0 to 3600 seconds"},
      {"\"level\": 4", "\"level\": 5",
       "level4 ('Templates/Levels/level4') plays levels/level04.script.json, the script of level "
       "5"},
  };
  const std::string original = text("levels/level04.script.json");
  for (const Case& c : cases) {
    ASSERT_TRUE(writeChanged("levels/level04.script.json", original, c.from, c.to)) << c.from;
    const std::string error = load("GamePlay");
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    if (c.to.find("\"level\"") == std::string::npos) {
      EXPECT_EQ(error.rfind(where, 0), 0u) << error;
    }
  }
  write("levels/level04.script.json", original);
  EXPECT_EQ(load("GamePlay"), "");
}

TEST_F(ContentCopy, ANumberTooBigForADoubleIsBadJsonNotACrash) {
  write("scenes/Huge.json", std::string(R"({"objects": [{"name": "X", "position": [2e999, 0]}]})"));
  const std::string error = load("Huge");
  EXPECT_EQ(error.rfind("scenes/Huge.json: not valid JSON: ", 0), 0u) << error;
}

TEST_F(ContentCopy, ObjectsNestedWithoutEndAreRefusedQuickly) {
  // 100,000 levels would need all the stack (and each level once copied its subtree).
  const int depth = 100000;
  std::string text = R"({"objects": [)";
  for (int i = 0; i < depth; ++i) text += R"({"name": "n", "children": [)";
  for (int i = 0; i < depth; ++i) text += "]}";
  text += "]}";
  write("scenes/Deep.json", text);
  const std::string error = load("Deep");
  EXPECT_NE(error.find("scenes/Deep.json: object 'n/n/n"), std::string::npos)
      << error.substr(0, 200);
  EXPECT_NE(error.find("has children nested more than 64 deep"), std::string::npos);
}

TEST_F(ContentCopy, ASpriteNobodyCanDrawIsReportedWithItsField) {
  write("scenes/Pictures.json",
        std::string(R"({"objects": [{"name": "Logo", "components": [{"type": "Image",
          "rect": [0, 0, 10, 10], "sprite": "no_such_picture"}]}]})"));
  std::vector<std::string> warnings;
  qf::DiagnosticSink previous = qf::setDiagnosticSink(
      [&](qf::Severity, const std::string& message) { warnings.push_back(message); });
  {
    qf::World w(types, {}, gameConfig().stage);
    w.setAssetsDir(dir.string());
    w.setSpriteCheck([](const std::string& name) { return name != "no_such_picture"; });
    std::string error;
    EXPECT_TRUE(w.loadSceneNow("Pictures", &error))
        << "a missing picture is drawn as a placeholder";
  }
  qf::setDiagnosticSink(previous);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0],
            "scenes/Pictures.json: object 'Logo': Image field 'sprite': no sprite "
            "'no_such_picture' in the sprite catalogue; it is drawn as a placeholder");
}

}  // namespace
