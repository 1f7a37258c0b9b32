// Where a program finds its content: the installed tree beside its bin folder, else the
// build folder's links, with the environment's overrides.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "apps/host/install_paths.h"

namespace fs = std::filesystem;

namespace {

// Builds throwaway folder trees under the system's temporary directory and compares the paths
// host::findContent returns for a program folder inside them. The fixture clears two environment
// variables before each test and puts earlier values back afterwards, so results depend on the
// folders and overrides a test sets up itself. Folders made and paths expected are both relative
// to the same root. The last test does without the fixture and checks the real folder of the
// running program.
class ContentLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X's in place, so it needs a writable string;
    // root takes the name only once the folder exists.
    std::string pattern = (fs::temp_directory_path() / "quillfen-paths-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    for (const char* name : {"QUILLFEN_AUDIO_DIR", "QUILLFEN_FONT"}) {
      // The value is copied into a string before unsetenv, which may invalidate the pointer from
      // getenv. A variable that was not set is not saved and so stays unset after the test.
      if (const char* v = std::getenv(name)) saved.push_back({name, v});
      unsetenv(name);
    }
  }
  void TearDown() override {
    // Cleared first, so that an override set by a test does not outlive it when there was no
    // earlier value to restore.
    unsetenv("QUILLFEN_AUDIO_DIR");
    unsetenv("QUILLFEN_FONT");
    for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
    fs::remove_all(root);
  }
  void make(const std::vector<std::string>& folders) {
    for (const std::string& f : folders) fs::create_directories(root / f);
  }
  std::string at(const std::string& relative) const { return (root / relative).string(); }

  fs::path root;
  std::vector<std::pair<std::string, std::string>> saved;
};

TEST_F(ContentLookup, EachLayoutFindsItsOwnContent) {
  struct Case {
    const char* what;
    std::vector<std::string> folders;
    const char* program;
    const char* assets;
    const char* audio;
  };
  const Case cases[] = {
      {"installed",
       {"p/bin", "p/share/quillfen/scenes", "p/share/quillfen/audio"},
       "p/bin",
       "p/share/quillfen",
       "p/share/quillfen/audio"},
      {"build folder", {"b/assets/scenes", "b/audio"}, "b", "b/assets", "b/audio"},
      {"both: the installed one wins",
       {"p/bin/assets/scenes", "p/bin/audio", "p/share/quillfen/scenes", "p/share/quillfen/audio"},
       "p/bin",
       "p/share/quillfen",
       "p/share/quillfen/audio"},
      {"nothing: the installed place, for the message",
       {"p/bin"},
       "p/bin",
       "p/share/quillfen",
       "p/share/quillfen/audio"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one root. Without emptying it, the folders of the third case would still be
    // there for the fourth, which is about finding none.
    fs::remove_all(root);
    fs::create_directories(root);
    make(c.folders);
    const host::ContentPaths found = host::findContent(at(c.program));
    EXPECT_EQ(found.assets, at(c.assets));
    EXPECT_EQ(found.audio, at(c.audio));
    EXPECT_EQ(found.font, "");  // the system's
  }
}

TEST_F(ContentLookup, AFontInstalledWithTheGameAndTheEnvironmentsOverrides) {
  make({"p/bin", "p/share/quillfen/scenes", "p/share/quillfen/fonts"});
  // The unnamed stream is closed at the end of the statement, so the file is complete before the
  // lookup.
  std::ofstream(root / "p/share/quillfen/fonts/DejaVuSans-Bold.ttf") << "font";
  EXPECT_EQ(host::findContent(at("p/bin")).font, at("p/share/quillfen/fonts/DejaVuSans-Bold.ttf"));

  setenv("QUILLFEN_FONT", "/elsewhere/font.ttf", 1);
  setenv("QUILLFEN_AUDIO_DIR", "/elsewhere/clips", 1);
  const host::ContentPaths found = host::findContent(at("p/bin"));
  EXPECT_EQ(found.font, "/elsewhere/font.ttf");
  EXPECT_EQ(found.audio, "/elsewhere/clips");
  EXPECT_EQ(found.assets, at("p/share/quillfen"));
}

TEST_F(ContentLookup, TheWindowIconInstalledElseTheBuildFolders) {
  const std::string icon = "icons/hicolor/128x128/apps/quillfen.png";
  auto touch = [&](const std::string& relative) {
    fs::create_directories((root / relative).parent_path());
    std::ofstream(root / relative) << "png";
  };
  touch("p/bin/" + icon);
  EXPECT_EQ(host::findContent(at("p/bin")).windowIcon, at("p/bin/" + icon)) << "build folder";
  touch("p/share/" + icon);
  EXPECT_EQ(host::findContent(at("p/bin")).windowIcon, at("p/share/" + icon)) << "installed wins";
  // Takes both icons away, so the path expected next names a file that does not exist.
  fs::remove_all(root / "p");
  EXPECT_EQ(host::findContent(at("p/bin")).windowIcon, at("p/share/" + icon))
      << "neither: the installed place, for the message";
}

TEST(ProgramFolder, IsTheFolderOfTheRunningTestProgram) {
  const std::string folder = host::programFolder();
  ASSERT_FALSE(folder.empty());
  // Ties the test to the executable's file name: renaming the test program means changing it here
  // too.
  EXPECT_TRUE(fs::exists(fs::path(folder) / "quillfen_tests")) << folder;
  // And the build folder's content is found from there.
  EXPECT_TRUE(fs::is_directory(fs::path(host::assetsDir()) / "scenes")) << host::assetsDir();
}

}  // namespace
