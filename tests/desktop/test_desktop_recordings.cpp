// The desktop game's recordings: the last ten attempts kept beside the settings, one of
// them watched again with --replay to the same end, and a watched one not kept again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "apps/host/kept_recordings.h"
#include "apps/host/recording.h"
#include "tests/desktop/desktop_test_support.h"

namespace {
using namespace desktop_test;
namespace fs = std::filesystem;

// A folder of the test's own, gone at the end.
struct Folder {
  fs::path path = fs::path(tempPath("recordings-test"));
  Folder() {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() { fs::remove_all(path); }
};

host::Recording someAttempt(int level) {
  host::Recording r;
  r.content = "0123456789abcdef";
  r.level = level;
  r.frames = 3;
  r.lengths.push_back({1, 1});
  return r;
}

TEST(KeptRecordings, OnlyTheNewestTenStayAndAFolderThatCannotBeMadeIsAWarning) {
  Folder folder;
  host::KeptRecordings kept((folder.path / "recordings").string());
  std::vector<std::string> paths;
  for (int i = 1; i <= 12; ++i) paths.push_back(kept.keep(someAttempt(i), "20270101-000000"));
  const std::vector<std::string> files = kept.files();
  ASSERT_EQ(files.size(), host::KeptRecordings::kKept);
  EXPECT_EQ(files.front(), paths[2]);
  EXPECT_EQ(files.back(), paths[11]);
  EXPECT_FALSE(fs::exists(paths[0]));
  host::Recording back;
  std::string error;
  ASSERT_TRUE(host::readRecordingFile(files.back(), back, error)) << error;
  EXPECT_EQ(back.level, 12);

  // A file where the folder should be: said so, nothing kept, nothing thrown.
  std::ofstream(folder.path / "blocked") << "x";
  LogCapture log;
  host::KeptRecordings blocked((folder.path / "blocked").string());
  EXPECT_EQ(blocked.keep(someAttempt(1), "20270101-000000"), "");
  EXPECT_EQ(log.count("recordings: "), 1u);
}

// Level 1: the character taken, moved, and let go, the attempt over.
void letGo(desktop::DesktopGame& game) {
  frames(game, 2);
  game.session().post(event("press 0 -1.83"));
  game.session().post(event("drag 0.3 -1.5"));
  frames(game, 90);
  game.session().post(event("release"));
  frames(game, 30);
}

TEST(DesktopRecordings, AnAttemptIsKeptAndWatchedAgainToTheSameEndWithoutAnotherCopy) {
  Folder folder;
  const fs::path recordings = folder.path / "recordings";
  std::string why;
  host::Options o;
  o.fast = true;
  o.level = 1;
  o.settingsFile = (folder.path / "settings.json").string();
  auto game = std::make_unique<desktop::DesktopGame>(o, std::vector<host::ScriptEvent>{});
  OPEN_GAME_OR_SKIP(game);
  letGo(*game);
  ASSERT_TRUE(game->session().lastAttempt());
  const std::vector<std::string> kept = game->kept()->files();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(fs::path(kept[0]).parent_path(), recordings);
  game.reset();

  host::Recording recorded;
  ASSERT_TRUE(host::readRecordingFile(kept[0], recorded, why)) << why;
  ASSERT_TRUE(recorded.outcome);
  EXPECT_EQ(recorded.outcome->cause, host::RecordedOutcome::Cause::LetGo);

  host::Options watch = o;
  watch.replayFile = kept[0];
  auto again =
      std::make_unique<desktop::DesktopGame>(watch, std::vector<host::ScriptEvent>{}, recorded);
  OPEN_GAME_OR_SKIP(again);
  for (int i = 0; i < 1000 && again->replaying(); ++i) again->frame();
  EXPECT_FALSE(again->replaying());
  frames(*again, 5);
  ASSERT_TRUE(again->session().lastAttempt());
  EXPECT_EQ(again->session().lastAttempt()->outcome, recorded.outcome);
  EXPECT_EQ(again->kept()->files(), kept) << "the watched attempt is not kept again";
}

}  // namespace
