#pragma once
// A copy of the game's content in a folder of the test's own, to spoil or extend at will.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "game/game_config.h"
#include "game/game_types.h"
#include "platform/type_registry.h"
#include "platform/world.h"

namespace testcontent {

namespace fs = std::filesystem;

// A copy of the game's content in a folder of the test's own, to spoil at will.
class ContentCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / ("quillfen-content-" + std::to_string(::getpid()) + "-" +
                                       test->test_suite_name() + "-" + test->name());
    fs::remove_all(dir);
    fs::copy(QUILLFEN_ASSETS_DIR, dir, fs::copy_options::recursive);
    registerGameTypes(types);
  }
  void TearDown() override { fs::remove_all(dir); }
  nlohmann::ordered_json read(const std::string& rel) {
    std::ifstream in(dir / rel);
    return nlohmann::ordered_json::parse(in);
  }
  void write(const std::string& rel, const nlohmann::ordered_json& j) {
    std::ofstream(dir / rel) << j.dump(1);
  }
  void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
  // The file's text as it is now.
  std::string text(const std::string& rel) const {
    std::ifstream in(dir / rel);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Writes `original` to `rel` with its first `from` made `to`; false when it has no `from`.
  bool writeChanged(const std::string& rel, std::string original, const std::string& from,
                    const std::string& to) {
    const size_t at = original.find(from);
    if (at == std::string::npos) return false;
    write(rel, original.replace(at, from.size(), to));
    return true;
  }
  // Loads `scene` after a scene that loads; the error, empty when it loaded.
  std::string load(const std::string& scene) {
    write("scenes/Kept.json", std::string(R"({"objects": [{"name": "Kept"}]})"));
    qf::World w(types, {}, gameConfig().stage);
    w.setAssetsDir(dir.string());
    std::string error;
    EXPECT_TRUE(w.loadSceneNow("Kept", &error)) << error;
    if (w.loadSceneNow(scene, &error)) return "";
    EXPECT_TRUE(w.findByName("Kept")) << "a failed load keeps the scene that was there";
    return error;
  }
  fs::path dir;
  qf::TypeRegistry types;
};

}  // namespace testcontent
