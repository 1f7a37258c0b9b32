// Two copies of the game saving to one settings file: each save merges what the other saved,
// so unlocks only open and bests only rise, and the sound switch is as the copy that set it
// last left it. Checked by the merge rule's table, by two windows in one process, and by two
// writing processes with a third reading the file all the while.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "game/game_config.h"
#include "game/state/settings_keys.h"
#include "platform/diagnostics.h"
#include "platform/settings_merge.h"
#include "platform/settings_store.h"

namespace fs = std::filesystem;

namespace {

using Values = std::map<std::string, int32_t>;

TEST(ProgressMerge, UnlocksOnlyOpenBestsOnlyRiseAndTheSoundIsTheLastWritersValue) {
  const std::string best = keys::highestScore(3), unlock = keys::unlocked(2);
  const std::string slower = keys::slowerHighestScore(3);
  struct Case {
    const char* what;
    Values stored, ours;
    std::set<std::string> written;
    Values merged;
  };
  const std::vector<Case> cases = {
      {"a lower best of ours", {{best, 40}}, {{best, 30}}, {best}, {{best, 40}}},
      {"a higher best of ours", {{best, 30}}, {{best, 41}}, {best}, {{best, 41}}},
      {"a lower slower best of ours", {{slower, 60}}, {{slower, 20}}, {slower}, {{slower, 60}}},
      {"a game speed set later",
       {{keys::kGameSpeed, 70}},
       {{keys::kGameSpeed, 100}},
       {keys::kGameSpeed},
       {{keys::kGameSpeed, 100}}},
      {"their unlock, ours unread", {{unlock, 1}}, {}, {}, {{unlock, 1}}},
      {"their unlock, ours locked", {{unlock, 1}}, {{unlock, 0}}, {unlock}, {{unlock, 1}}},
      {"our unlock over another value", {{unlock, 5}}, {{unlock, 1}}, {unlock}, {{unlock, 1}}},
      {"their sound, we set ours later",
       {{keys::kSound, 1}},
       {{keys::kSound, 0}},
       {keys::kSound},
       {{keys::kSound, 0}}},
      {"their sound, ours only read",
       {{keys::kSound, 1}},
       {{keys::kSound, 0}},
       {},
       {{keys::kSound, 1}}},
      {"keys of one side only",
       {{"theirs", 3}},
       {{"ours", 4}},
       {"ours"},
       {{"ours", 4}, {"theirs", 3}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qf::mergeSettings(c.stored, c.ours, c.written, gameConfig().settingsMerge), c.merged)
        << c.what;
}

class SharedSettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quillfen-merge-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    file = (dir / "settings.json").string();
    previous = qf::setDiagnosticSink(
        [this](qf::Severity, const std::string& message) { warnings.push_back(message); });
  }
  void TearDown() override {
    qf::setDiagnosticSink(previous);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  Values onDisk() const {
    std::ifstream in(file);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return nlohmann::json::parse(text).get<Values>();
  }

  fs::path dir;
  std::string file;
  std::vector<std::string> warnings;
  qf::DiagnosticSink previous;
};

// The lost save that was seen: copy A wins level 1 while copy B, open all along, switches
// the sound off and saves from its own memory.
TEST_F(SharedSettingsFile, TwoWindowsKeepEachOthersProgress) {
  qf::FileSettings a(file, gameConfig().settingsMerge);
  qf::FileSettings b(file, gameConfig().settingsMerge);
  a.setInt(keys::unlocked(0), 1);
  a.setInt(keys::unlocked(1), 1);
  a.setInt(keys::highestScore(1), 60);
  b.setInt(keys::kSound, 1);
  EXPECT_EQ(onDisk(), (Values{{keys::highestScore(1), 60},
                              {keys::unlocked(0), 1},
                              {keys::unlocked(1), 1},
                              {keys::kSound, 1}}));
  // Each sees what the other saved, at its next read.
  EXPECT_EQ(b.getInt(keys::unlocked(1), 0), 1);
  EXPECT_EQ(b.getInt(keys::highestScore(1), 0), 60);
  EXPECT_EQ(a.getInt(keys::kSound, 0), 1);
  // A lower best of B's own does not undo A's.
  b.setInt(keys::highestScore(1), 12);
  EXPECT_EQ(onDisk().at(keys::highestScore(1)), 60);
  EXPECT_TRUE(warnings.empty()) << warnings[0];
}

// Two games saving side by side, a third reading the file as fast as it can: every read is
// whole, no best ever falls and no unlock closes between two reads, and the file ends with
// the union of both games' progress and the sound of the one that set it last.
TEST_F(SharedSettingsFile, TwoWritingProcessesAndAReaderSeeProgressOnlyGrow) {
  { qf::FileSettings first(file, gameConfig().settingsMerge); }
  constexpr int kRounds = 150;
  int handOver[2];
  ASSERT_EQ(pipe(handOver), 0);
  // Game `which` (0 or 1) raises the best of level 1 to 2 * kRounds + which, raises the
  // best of level 2 + which, unlocks levels of its own parity and switches the sound.
  auto play = [&](int which) {
    int failed = 0;
    qf::setDiagnosticSink([&](qf::Severity, const std::string&) { ++failed; });
    qf::FileSettings game(file, gameConfig().settingsMerge);
    for (int i = 1; i <= kRounds; ++i) {
      game.setInt(keys::highestScore(1), 2 * i + which);
      game.setInt(keys::highestScore(2 + which), i);
      if (i % 15 == 0) game.setInt(keys::unlocked(2 * (i / 15 - 1) + which), 1);
      game.setInt(keys::kSound, (i + which) % 2);
    }
    // The first to finish switches the sound on; the other then switches it off, last.
    char token = 0;
    if (which == 0) {
      game.setInt(keys::kSound, 0);
      if (write(handOver[1], &token, 1) != 1) failed = 1;
    } else {
      if (read(handOver[0], &token, 1) != 1) failed = 1;
      game.setInt(keys::kSound, 1);
    }
    _exit(failed == 0 ? 0 : 3);
  };
  std::vector<pid_t> games;
  for (int which = 0; which < 2; ++which) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) play(which);
    games.push_back(child);
  }

  int reads = 0;
  std::vector<std::string> problems;
  Values last;
  std::vector<int> statuses(games.size(), -1);
  auto running = [&] {
    bool any = false;
    for (size_t i = 0; i < games.size(); ++i)
      if (statuses[i] == -1 && waitpid(games[i], &statuses[i], WNOHANG) == 0) {
        statuses[i] = -1;
        any = true;
      }
    return any;
  };
  do {
    std::ifstream in(file);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ++reads;
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_object()) {
      problems.push_back("a torn read: " + text);
      continue;
    }
    const Values now = parsed.get<Values>();
    for (const auto& [key, value] : last) {
      if (key == keys::kSound) continue;
      auto it = now.find(key);
      if (it == now.end() || it->second < value)
        problems.push_back(key + " went from " + std::to_string(value) + " to " +
                           (it == now.end() ? "nothing" : std::to_string(it->second)));
    }
    last = now;
  } while (running() && problems.size() < 5);
  for (pid_t g : games) waitpid(g, nullptr, 0);
  EXPECT_TRUE(problems.empty()) << "in " << reads << " reads: " << problems[0];

  for (int status : statuses)
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a game failed to save";
  Values expected = {{keys::highestScore(1), 2 * kRounds + 1},
                     {keys::highestScore(2), kRounds},
                     {keys::highestScore(3), kRounds},
                     {keys::kSound, 1}};
  for (int n = 0; n < 2 * (kRounds / 15); ++n) expected[keys::unlocked(n)] = 1;
  EXPECT_EQ(onDisk(), expected);
  close(handOver[0]);
  close(handOver[1]);
}

}  // namespace
