// Mistakes in content files are reported, not run: a reference the scene must set, numbers
// the engine cannot work with, objects nested without end, sprites nobody can draw. Each
// message names the file, the object and the field, and the scene that was there stays.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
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
namespace fs = std::filesystem;

// The key is erased in the first pass and set to null in the second. Assigning null puts the key
// back if it is gone, so the second pass works even on a scene the first has already changed. Both
// must give the same message.
TEST_F(ContentCopy, AReferenceTheSceneMustSetIsAnErrorWhenMissingOrNull) {
  for (const bool asNull : {false, true}) {
    nlohmann::ordered_json scene = read("scenes/GamePlay.json");
    for (auto& object : scene["objects"])
      if (object["name"] == "Director") {
        // A reference into the scene, so the change lands in what is written back. The director's
        // SpawningObjects has to be its first component.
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
  // Takes out the entry at index 6, the seventh. The expected "got 6" therefore holds as long as
  // the shipped scene lists exactly 7 sounds.
  for (auto& object : scene["objects"])
    if (object["name"] == "Director") object["components"][0]["audio"].erase(6);
  write("scenes/GamePlay.json", scene);
  const std::string error = load("GamePlay");
  EXPECT_NE(error.find("SpawningObjects field 'audio': needs at least 7 entries, got 6"),
            std::string::npos)
      << error;
}

// Most of the big values are 1e39: a double holds it, so the JSON parses, but a float ends near
// 3.4e38. Others, such as a z of 1e5 or a radius of 1e-30, fit a float and are still refused, so
// the limits are tighter than the type's own.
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
    // A search from the back that starts at 0 can match only at the start, so the message has to
    // open with the file and the object.
    EXPECT_EQ(error.rfind("scenes/Bad.json: object 'X': ", 0), 0u) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

// Each case swaps one piece of level 4's script for another and loads the whole GamePlay scene, so
// the script is reached the way the game reaches it: scene, director, level, script.
TEST_F(ContentCopy, ALevelScriptIsReadAsStrictlyAsTheScene) {
  struct Case {
    std::string from, to;  // a change to level 4's script
    std::string expected;
  };
  // The director builds the templates the level catalogue names.
  const std::string where =
      "scenes/GamePlay.json: object 'Director': SpawningObjects: levels/level04.json: object "
      "'Templates/Levels/level4': LevelChoreography field 'script': levels/level04.script.json: ";
  // Joins copies of a list entry with commas, so the result can stand where the one entry stood:
  // "a" three times gives "a, a, a". A count of 1 or less gives the text once.
  auto repeated = [](const std::string& text, int times) {
    std::string out = text;
    for (int i = 1; i < times; ++i) out += ", " + text;
    return out;
  };
  // This and the animation below are searched for in the script as text, so they must match its
  // spacing and key order exactly.
  const std::string wave = R"({"child": 0, "at": [0, 6.1, 0]})";
  const std::string animation =
      R"({"target": "child 1", "moveX": 1, "duration": 0.7, "loop": "ping-pong"})";
  // The cases sit close to the limits they test. 58 animations in place of one, with the 7 others,
  // make 65 against 64. The 201 nested arrays stay under the 256 allowed, so the reader lets them
  // by and the check of "wait" refuses them, while 60000 stop at the reader. A next of 40 is
  // within 0 to 63 and fails only because no such state is there to go on to.
  const std::vector<Case> cases = {
      {"\"wait\": 3,", "\"wiat\": 3,", "step 0: unknown key 'wiat'"},
      // Counts that would fill the memory, and nesting that would use up the stack.
      {wave, repeated(wave, 10000),
       "step 0 waves has 10000 waves, more than the 8 a step may place"},
      {animation, repeated(animation, 58),  // and the step's 7 others
       "step 0 animations has 65 animations, more than the 64 a step may start"},
      {"\"wait\": 3,", "\"wait\": " + std::string(60000, '[') + std::string(60000, ']') + ",",
       "levels/level04.script.json: nests arrays and objects more than 256 deep (at byte "},
      {"\"wait\": 3,", "\"wait\": [" + std::string(200, '[') + std::string(200, ']') + "],",
       "step 0 wait must be a number of seconds"},
      {"\"next\": 13", "\"next\": \"" + std::string(100000, 'x') + "\"",
       "next must be a whole number from 0 to 63, got \"xxx"},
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
    // Each change is made to the original text, so the cases don't pile up. Without the change the
    // load would test nothing, hence the stop.
    ASSERT_TRUE(writeChanged("levels/level04.script.json", original, c.from, c.to)) << c.from;
    const std::string error = load("GamePlay");
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    // The case that changes the script's level number is left out: its message compares the level
    // with the script and doesn't open with the path to the field.
    if (c.to.find("\"level\"") == std::string::npos) {
      EXPECT_EQ(error.rfind(where, 0), 0u) << error;
    }
  }
  // With the original back the scene must load cleanly, which shows that the errors above came
  // from the changes.
  write("levels/level04.script.json", original);
  EXPECT_EQ(load("GamePlay"), "");
}

// 2e999 is a well-formed number by JSON's grammar, but a double ends near 1.8e308, so the parser
// itself gives up, before any check of a field's range.
TEST_F(ContentCopy, ANumberTooBigForADoubleIsBadJsonNotACrash) {
  write("scenes/Huge.json", std::string(R"({"objects": [{"name": "X", "position": [2e999, 0]}]})"));
  const std::string error = load("Huge");
  EXPECT_EQ(error.rfind("scenes/Huge.json: not valid JSON: ", 0), 0u) << error;
}

// Each level opens an object and an array, and the scene around them two more. Depth 66 makes 2 *
// 66 + 2 = 134 nested brackets, under the reader's 256, so the limit of 64 on children has to
// catch it. Depth 100000 makes 200002 and is refused by the reader.
TEST_F(ContentCopy, ObjectsNestedWithoutEndAreRefusedQuickly) {
  struct Case {
    int depth;
    std::string expected;
  };
  // 100,000 levels would need all the stack (and each level once copied its subtree): the
  // file is refused before it is read into objects.
  const Case cases[] = {
      {66, "has children nested more than 64 deep"},
      {100000, "scenes/Deep.json: nests arrays and objects more than 256 deep (at byte "},
  };
  for (const Case& c : cases) {
    std::string text = R"({"objects": [)";
    for (int i = 0; i < c.depth; ++i) text += R"({"name": "n", "children": [)";
    for (int i = 0; i < c.depth; ++i) text += "]}";
    text += "]}";
    write("scenes/Deep.json", text);
    const std::string error = load("Deep");
    // The messages are cut to 200 characters so that a failure with a huge text stays readable.
    EXPECT_EQ(error.rfind("scenes/Deep.json: ", 0), 0u) << error.substr(0, 200);
    EXPECT_NE(error.find(c.expected), std::string::npos) << error.substr(0, 200);
  }
}

// What may stand where the game expects a content file, or what a content file may hold
// that the game cannot take: each is refused with the file's name and what is wrong, at
// once (nothing blocks on a FIFO or reads a device without end) and without a crash.
TEST_F(ContentCopy, AContentFileThatCannotBeOneIsRefusedWithItsName) {
  // The change to the content is a function because it has to run after the folder is made anew
  // for its case, not while the table is built.
  struct Case {
    std::string what;
    std::function<void()> plant;
    std::string expected;
  };
  const std::string deepKey =
      R"({"name": "Deep", "tag": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
  // Errors in a script come wrapped in the level file, object and field that name it, so the
  // script cases expect this in front.
  const std::string scriptOf1 =
      "levels/level01.json: object 'Templates/Levels/level1': LevelChoreography field 'script': ";
  auto setScript = [&](const std::string& file) {
    nlohmann::ordered_json level = read("levels/level01.json");
    level["components"][0]["script"] = file;
    write("levels/level01.json", level);
  };
  // The wave's own object counts as a part, so n parts are n - 1 children: 32 parts take 31
  // children and 33 take 32. It only adds children and never takes any away.
  auto partsInWave0 = [&](int n) {
    nlohmann::ordered_json level = read("levels/level01.json");
    auto& children = level["children"][0]["children"];
    while (static_cast<int>(children.size()) < n - 1) children.push_back({{"name", "Extra"}});
    write("levels/level01.json", level);
  };
  const std::vector<Case> cases = {
      {"an include that names a folder",
       [&] {
         write("scenes/Bad.json",
               std::string(R"({"objects": [{"include": "levels/", "active": false}]})"));
       },
       "levels/ is a folder, not a file"},
      {"an include with a key nested 100,000 deep",
       [&] {
         write("levels/deep.json", deepKey);
         write("scenes/Bad.json", std::string(R"({"objects": [{"include": "levels/deep.json"}]})"));
       },
       "levels/deep.json: nests arrays and objects more than 256 deep"},
      {"an include that is a FIFO",
       [&] {
         // Opening a FIFO to read waits until someone opens it to write, and nobody does here. The
         // load has to look at what kind of file it is before it opens it.
         mkfifo((dir / "levels/pipe.json").c_str(), 0600);
         write("scenes/Bad.json", std::string(R"({"objects": [{"include": "levels/pipe.json"}]})"));
       },
       "levels/pipe.json is a FIFO, not a file"},
      {"an include that is a link to /dev/zero",
       [&] {
         // A read of /dev/zero never comes to an end, so a size limit checked after reading would
         // come too late. The refusal must follow the link and judge its target.
         fs::create_symlink("/dev/zero", dir / "levels/zero.json");
         write("scenes/Bad.json", std::string(R"({"objects": [{"include": "levels/zero.json"}]})"));
       },
       "levels/zero.json is a character device, not a file"},
      {"an include of 5 MB",
       [&] {
         // The JSON is 15 bytes and the spaces after it 5 * 1048576 = 5242880, which gives the
         // 5242895 in the message. Trailing spaces are valid JSON, so the size is all that is
         // wrong.
         write("levels/big.json", "{\"name\": \"Big\"}" + std::string(5 << 20, ' '));
         write("scenes/Bad.json", std::string(R"({"objects": [{"include": "levels/big.json"}]})"));
       },
       "levels/big.json has 5242895 bytes, more than the 4194304 allowed"},
      {"a scene that is a folder", [&] { fs::create_directory(dir / "scenes/Bad.json"); },
       "scenes/Bad.json is a folder, not a file"},
      {"a level script that is a link to a FIFO",
       [&] {
         // The FIFO lies outside levels and is reached through a link. The message is to name the
         // path the level gave, not the link's target.
         mkfifo((dir / "pipe").c_str(), 0600);
         fs::create_symlink(dir / "pipe", dir / "levels/pipe.script.json");
         setScript("levels/pipe.script.json");
       },
       scriptOf1 + "levels/pipe.script.json is a FIFO, not a file"},
      {"a level script that names a folder", [&] { setScript("levels"); },
       scriptOf1 + "levels is a folder, not a file"},
      {"a wave of 33 parts", [&] { partsInWave0(33); },
       "levels/level01.json: object 'Templates/Levels/level1': LevelChoreography: wave 0 "
       "('Breathers') "
       "has 33 parts, more than the 32 a wave may have"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied first, because a recursive copy without an overwrite option fails on files that
    // already exist. Removing a link leaves its target alone.
    fs::remove_all(dir);
    fs::copy(QUILLFEN_ASSETS_DIR, dir, fs::copy_options::recursive);
    c.plant();
    // Looks at the entry itself without following a link or opening anything, and a folder of that
    // name counts too. Cases that plant a Bad scene load it; the others changed level 1 and load
    // GamePlay.
    const bool ownScene = fs::exists(fs::symlink_status(dir / "scenes/Bad.json"));
    alarm(20);  // a load that blocks on a FIFO fails here instead of hanging
    const std::string error = load(ownScene ? "Bad" : "GamePlay");
    // Calls off the alarm, whose signal would otherwise end the whole test program during some
    // later test.
    alarm(0);
    EXPECT_NE(error.find(c.expected), std::string::npos) << error.substr(0, 300);
    EXPECT_LT(error.size(), 400u) << "a message for a person to read";
  }
  // The largest wave the content may have still loads.
  fs::remove_all(dir);
  // A fresh copy is needed here: the last case left 33 parts in the wave, and partsInWave0 can't
  // bring that down to 32.
  fs::copy(QUILLFEN_ASSETS_DIR, dir, fs::copy_options::recursive);
  partsInWave0(32);
  EXPECT_EQ(load("GamePlay"), "");
}

TEST_F(ContentCopy, ASpriteNobodyCanDrawIsReportedWithItsField) {
  write("scenes/Pictures.json",
        std::string(R"({"objects": [{"name": "Logo", "components": [{"type": "Image",
          "rect": [0, 0, 10, 10], "sprite": "no_such_picture"}]}]})"));
  std::vector<std::string> warnings;
  // The sink writes into the local list above, so the previous one must be put back before the
  // test returns.
  qf::DiagnosticSink previous = qf::setDiagnosticSink(
      [&](qf::Severity, const std::string& message) { warnings.push_back(message); });
  {
    qf::World w(types, {}, gameConfig().stage);
    w.setAssetsDir(dir.string());
    // Stands in for the sprite catalogue, so the test doesn't depend on which pictures exist. It
    // is set before the load, which is when the missing sprite is to be reported.
    w.setSpriteCheck([](const std::string& name) { return name != "no_such_picture"; });
    std::string error;
    // EXPECT rather than ASSERT: an early return here would skip putting the old sink back and
    // leave one that points at a list already gone.
    EXPECT_TRUE(w.loadSceneNow("Pictures", &error))
        << "a missing picture is drawn as a placeholder";
  }
  qf::setDiagnosticSink(previous);
  // Exactly one warning, and a stop if not, since the next check reads the first entry.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0],
            "scenes/Pictures.json: object 'Logo': Image field 'sprite': no sprite "
            "'no_such_picture' in the sprite catalogue; it is drawn as a placeholder");
}

}  // namespace
