/*
 * Checks the settings stores, mostly against real files in a temporary folder, and ends with a
 * small check of the silent audio service. Most file tests run the same course: put known bytes, a
 * link or a special file at the settings path, open a store on it, then compare the values read,
 * the log lines captured and the names left in the folder. Those three views belong together,
 * since a store can return the right value and still leave a stray file or warn twice. Child
 * processes stand in for games that die during a save or save at the same time. Two parameterised
 * suites cover damaged contents and paths that hold something other than a file.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/headless_services.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "tests/log_capture.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened comes back as an empty string, just like an empty file, so a test
// that cares about the difference has to check existence itself. Binary mode keeps the bytes exact
// for comparison.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream closes on return, so the bytes can be read by the store a test opens next. The old
// content is dropped first, and a link at the path is written through to its target.
void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A fresh folder per test and the log lines written while the test runs.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer. The
    // unique name keeps test processes that run side by side out of each other's folder.
    std::string pattern = (fs::temp_directory_path() / "quillfen-settings-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    file = dir / "settings.json";
  }
  void TearDown() override {
    // Passing an error code stops a failed removal from throwing out of TearDown. Links in the
    // folder are removed as links, so a device one of them points to is left alone.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // Every file in the folder, so a stray temporary or kept copy shows up.
  std::vector<std::string> folderContents() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    // Directory iteration has no fixed order; sorting lets the tests compare against a literal
    // list.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir, file;
  testlog::LogCapture log;
  // A reference to the capture's own list, so clearing it in the middle of a test forgets the
  // lines seen so far. It is declared after log because it binds to a member of it.
  std::vector<std::string>& logLines = log.lines;
};

TEST(MemorySettings, ReadsDefaultsUntilWrittenThenTheWrittenValue) {
  qf::MemorySettings settings;
  EXPECT_EQ(settings.getInt("sound", 0), 0);
  EXPECT_EQ(settings.getInt("sound", 7), 7);
  settings.setInt("sound", 1);
  settings.setInt("Quillfen_Level_is_Unlocked_0", 1);
  settings.setInt("sound", 0);
  // The default of 7 tells a stored 0 from a missing key; with a default of 0 both would look the
  // same.
  EXPECT_EQ(settings.getInt("sound", 7), 0);
  EXPECT_EQ(settings.getInt("Sound", 7), 7) << "keys are case-sensitive";
  EXPECT_EQ(settings.all(),
            (std::map<std::string, int32_t>{{"Quillfen_Level_is_Unlocked_0", 1}, {"sound", 0}}));
}

TEST_F(SettingsFileTest, FreshInstallReadsDefaultsAndLeavesAnEmptyStoreOnDisk) {
  qf::FileSettings settings(file.string());
  EXPECT_EQ(settings.getInt("sound", 0), 0);
  EXPECT_EQ(settings.getInt("Quillfen_Level_highestScore_1", 5), 5);
  EXPECT_TRUE(settings.all().empty());
  EXPECT_TRUE(logLines.empty());
  // Nothing has been set yet, so it is opening the store that created the file. The content is
  // parsed rather than compared as text, which leaves the layout free.
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(nlohmann::json::parse(readFile(file)), nlohmann::json::object());
}

TEST_F(SettingsFileTest, WrittenValuesSurviveReopening) {
  {
    // The inner scope destroys this store before the next one opens, so the values checked below
    // can come only from the disk.
    qf::FileSettings settings(file.string());
    settings.setInt("sound", 1);
    settings.setInt("Quillfen_Level_highestScore_7", 42);
    settings.setInt("lowest", INT32_MIN);
    settings.setInt("highest", INT32_MAX);
    settings.setInt("sound", 0);  // the last write wins
  }
  qf::FileSettings reopened(file.string());
  EXPECT_EQ(reopened.all(), (std::map<std::string, int32_t>{{"Quillfen_Level_highestScore_7", 42},
                                                            {"highest", INT32_MAX},
                                                            {"lowest", INT32_MIN},
                                                            {"sound", 0}}));
  EXPECT_TRUE(logLines.empty());
}

TEST_F(SettingsFileTest, EachWriteReplacesTheFileWholeAndLeavesNoTemporary) {
  qf::FileSettings settings(file.string());
  settings.setInt("a", 1);
  // The inode number tells a replaced file from a rewritten one. A new file prepared while the old
  // one still exists must have another number, whereas writing in place would keep it.
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  settings.setInt("b", 2);

  struct stat after {};
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino) << "the file was rewritten in place, not replaced";
  EXPECT_EQ(after.st_mode & 0777, 0600u) << "a first file is the player's alone";
  EXPECT_EQ(folderContents(), std::vector<std::string>{"settings.json"});
  EXPECT_EQ(nlohmann::json::parse(readFile(file)), (nlohmann::json{{"a", 1}, {"b", 2}}));

  // A file the player opened up keeps its permissions across saves.
  ASSERT_EQ(chmod(file.c_str(), 0644), 0);
  // Since a save puts a new file at the path, the 0644 set above survives only if the store copies
  // the old file's mode to the new one. Without that the mode would fall back to 0600.
  settings.setInt("c", 3);
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 0777, 0644u);
}

// The process id of a process that has ended.
pid_t deadProcess() {
  const pid_t child = fork();
  // _exit ends the child at once, without running the exit handlers or flushing the buffers it
  // inherited from the test process.
  if (child == 0) _exit(0);
  // Waiting also reaps the child. Until then its id would still belong to a process entry and
  // could pass for a live one.
  waitpid(child, nullptr, 0);
  return child;
}

TEST_F(SettingsFileTest, TemporariesLeftByDeadRunsGoAtTheNextStartAndNothingElseDoes) {
  const std::string dead = std::to_string(deadProcess());
  const std::string alive = std::to_string(getpid());
  writeFile(file, "{\"sound\": 1}");
  const fs::path elsewhere = dir / "elsewhere.txt";
  writeFile(elsewhere, "keep");
  struct Entry {
    std::string name;
    bool link;
    bool removed;
  };
  // The rows differ from a removable name in one respect each: a live process id, a link instead
  // of a file, no process id, seven characters at the end instead of six, a dot among those six,
  // or another base name. Only the first two rows may disappear.
  const std::vector<Entry> entries = {
      {"settings.json.tmp", false, true},                        // an earlier version's
      {"settings.json.tmp-" + dead + "-Ab3dE9", false, true},    // a run that died mid-save
      {"settings.json.tmp-" + alive + "-Ab3dE9", false, false},  // a save under way now
      {"settings.json.tmp-" + dead + "-LinkXY", true, false},    // planted: never ours
      {"settings.json.tmp-notes", false, false},
      {"settings.json.tmp-" + dead + "-Ab3dE9x", false, false},
      {"settings.json.tmp-" + dead + "-Ab.dE9", false, false},
      {"other.json.tmp-" + dead + "-Ab3dE9", false, false},  // another file's
  };
  for (const Entry& e : entries) {
    // The plain files hold text that is cut short and says 0, while the real file says 1. Reading
    // 1 below therefore also shows that no temporary was taken for the settings.
    if (e.link)
      fs::create_symlink(elsewhere, dir / e.name);
    else
      writeFile(dir / e.name, "{\"sound\": 0");
  }

  qf::FileSettings settings(file.string());
  EXPECT_TRUE(logLines.empty());
  EXPECT_EQ(settings.getInt("sound", 0), 1);
  // symlink_status looks at the link itself. A check that followed it would report on
  // elsewhere.txt instead and miss a removed link's name.
  for (const Entry& e : entries)
    EXPECT_EQ(fs::exists(fs::symlink_status(dir / e.name)), !e.removed) << e.name;
  EXPECT_EQ(readFile(elsewhere), "keep");
}

TEST_F(SettingsFileTest, AGameKilledWhileSavingLeavesAWholeFileAndNoTemporary) {
  writeFile(file, "{\"score\": 0}");
  for (int kill = 1; kill <= 5; ++kill) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      qf::setDiagnosticSink([](qf::Severity, const std::string&) {});
      qf::FileSettings settings(file.string());
      // The loop has no end: the child saves without pause until it is killed, which makes it
      // likely that the signal lands inside a save.
      for (int i = 0;; ++i) settings.setInt("score", i);
    }
    // The wait grows from 20 ms in the first round to 100 ms in the fifth, so the kills fall at
    // different moments. The call after it needs its leading colons because the loop variable
    // hides the function of the same name.
    usleep(20000 * kill);
    ::kill(child, SIGKILL);
    // The child must be reaped before the next store opens. That start clears temporaries of ended
    // processes only, and an unreaped child still holds its id.
    waitpid(child, nullptr, 0);

    qf::FileSettings next(file.string());
    EXPECT_TRUE(logLines.empty()) << logLines[0];
    // The file starts with a score of 0 and the child writes only 0 and up, so the default of -1
    // can appear only if the key was lost.
    EXPECT_GT(next.getInt("score", -1), -1);
    EXPECT_EQ(folderContents(), std::vector<std::string>{"settings.json"}) << "after kill " << kill;
  }
}

TEST_F(SettingsFileTest, ALinkPlantedAtATemporaryNameIsNeverWrittenThrough) {
  const fs::path victim = dir / "victim.txt";
  writeFile(victim, "precious");
  // A save that opened this name for writing in the ordinary way would follow the link and
  // overwrite victim.txt.
  fs::create_symlink(victim, dir / "settings.json.tmp");
  qf::FileSettings settings(file.string());
  settings.setInt("sound", 1);

  EXPECT_EQ(readFile(victim), "precious");
  // The path's own type is asked for. A check that follows links would also pass if the link had
  // been renamed onto the settings path.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << "the settings became a link";
  EXPECT_EQ(nlohmann::json::parse(readFile(file)), (nlohmann::json{{"sound", 1}}));
  EXPECT_TRUE(logLines.empty());
}

TEST_F(SettingsFileTest, ALinkToARegularFileIsReadThroughAndStaysALink) {
  const fs::path real = dir / "real.json";
  writeFile(real, "{\"sound\": 1}");
  fs::create_symlink(real, file);
  qf::FileSettings settings(file.string());
  EXPECT_TRUE(logLines.empty());
  EXPECT_EQ(settings.getInt("sound", 0), 1);
  // Renaming a new file over the settings path would replace the link with a file. The save has to
  // resolve the link and replace real.json instead, which the next checks tell apart.
  settings.setInt("sound", 0);
  EXPECT_TRUE(fs::is_symlink(file)) << "the player's link was replaced";
  EXPECT_EQ(nlohmann::json::parse(readFile(real)), (nlohmann::json{{"sound", 0}}));
  EXPECT_EQ(folderContents(), (std::vector<std::string>{"real.json", "settings.json"}));
}

// Two games saving to one file while a third reads it, as two windows of the game would.
TEST_F(SettingsFileTest, TwoWritersNeverLetAReaderSeeAnEmptyOrTornFile) {
  { qf::FileSettings first(file.string()); }
  // The store opened and closed just above has already put an empty object on disk. Without it the
  // first reads could find no file, get empty text and count it as torn.
  constexpr int kSaves = 500;
  std::vector<pid_t> writers;
  for (const char* key : {"a", "b"}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int failedSaves = 0;  // any log line here is a failed save
      qf::setDiagnosticSink([&](qf::Severity, const std::string&) { ++failedSaves; });
      qf::FileSettings settings(file.string());
      for (int i = 1; i <= kSaves; ++i) settings.setInt(key, i);
      // The child has its own copy of memory, so its failure count can reach the parent only
      // through the exit status. Leaving here also keeps the child from running the rest of the
      // test.
      _exit(failedSaves == 0 ? 0 : 3);
    }
    writers.push_back(child);
  }

  int reads = 0, bad = 0;
  std::string example;
  std::vector<int> statuses(writers.size(), -1);
  // Polls both writers without blocking. waitpid gives 0 while a child still runs, and the status
  // goes back to -1, the mark for unfinished; a finished child's real status replaces the mark, so
  // it is not waited for twice.
  auto running = [&] {
    bool any = false;
    for (size_t i = 0; i < writers.size(); ++i)
      if (statuses[i] == -1 && waitpid(writers[i], &statuses[i], WNOHANG) == 0) {
        statuses[i] = -1;
        any = true;
      }
    return any;
  };
  // The body runs before the writers are polled, so there is at least one read even if both have
  // already finished.
  do {
    const std::string text = readFile(file);
    ++reads;
    // With exceptions switched off, torn text gives a discarded value, which is not an object. The
    // loop below then does not run, because whole is already false.
    const auto parsed = nlohmann::json::parse(text, nullptr, false);
    bool whole = parsed.is_object();
    for (auto it = parsed.begin(); whole && it != parsed.end(); ++it)
      whole = (it.key() == "a" || it.key() == "b") && it->is_number_integer();
    if (!whole) {
      ++bad;
      example = text;
    }
  } while (running());
  EXPECT_EQ(bad, 0) << "in " << reads << " reads, for example \"" << example << "\"";

  for (int status : statuses)
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed to save";
  EXPECT_EQ(folderContents(), std::vector<std::string>{"settings.json"});
  // Each save merged what the other had saved: neither undid the other's keys.
  EXPECT_EQ(nlohmann::json::parse(readFile(file)), (nlohmann::json{{"a", kSaves}, {"b", kSaves}}));
}

struct DamagedCase {
  const char* name;
  // A std::string rather than a C string, as the bytes may include a zero. The garbage case passes
  // its length of 11 explicitly; otherwise it would end at the zero after eight bytes.
  std::string bytes;
  const char* problem;  // part of the log line that says what is wrong
};

// SettingsFileTest already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class DamagedSettingsFile : public SettingsFileTest,
                            public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedSettingsFile, IsKeptAsideReportedOnceAndReplacedByDefaults) {
  const DamagedCase& c = GetParam();
  writeFile(file, c.bytes);

  qf::FileSettings settings(file.string());
  ASSERT_EQ(logLines.size(), 1u);
  const std::string& line = logLines[0];
  // Searching backwards from position 0 can match only at the start, which makes this a test for a
  // prefix.
  EXPECT_EQ(line.rfind("settings: " + file.string() + " ", 0), 0u) << line;
  EXPECT_NE(line.find(c.problem), std::string::npos) << line;
  EXPECT_NE(line.find("kept as " + file.string() + ".damaged-1"), std::string::npos) << line;
  EXPECT_NE(line.find("starting from defaults"), std::string::npos) << line;
  EXPECT_EQ(line.find('\n'), std::string::npos);
  // Only printable ASCII may reach the log, even when the file holds control bytes or bytes above
  // 0x7f, as the garbage case does.
  for (unsigned char ch : line) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << line;

  EXPECT_EQ(readFile(file.string() + ".damaged-1"), c.bytes) << "the damaged file must be kept";
  EXPECT_TRUE(settings.all().empty());
  EXPECT_EQ(settings.getInt("sound", 0), 0);

  settings.setInt("sound", 1);
  // The report from the first start is dropped so that the check after reopening sees new lines
  // only. By then the save has put a valid file in place, and nothing is left to report.
  logLines.clear();
  qf::FileSettings reopened(file.string());
  EXPECT_TRUE(logLines.empty()) << logLines[0];
  EXPECT_EQ(reopened.all(), (std::map<std::string, int32_t>{{"sound", 1}}));
}

// The two-megabyte case is valid JSON and is refused for its size alone: 2 << 20 is 2,097,152
// spaces, and the two braces make the 2,097,154 bytes in the message. TooLarge and TooSmall lie
// one step outside the 32-bit range, while Huge fits only an unsigned 64-bit number.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedSettingsFile,
    ::testing::Values(
        DamagedCase{"GarbageBytes", std::string("\x89PNG\r\n\x1a\n\0\x01\xff", 11),
                    "not valid JSON"},
        DamagedCase{"Empty", "", "the file is empty"},
        DamagedCase{"CutShort", "{\"sound\": 1, \"Quillfen_Level_is", "not valid JSON"},
        DamagedCase{"TrailingText", "{\"sound\": 1} extra", "not valid JSON"},
        DamagedCase{"Array", "[1, 2, 3]", "found an array instead of an object"},
        DamagedCase{"BareNumber", "5", "found the number 5 instead of an object"},
        DamagedCase{"StringValue", "{\"sound\": 1, \"level\": \"on\"}",
                    "key \"level\" holds the text"},
        DamagedCase{"FractionValue", "{\"sound\": 0.5}", "key \"sound\" holds the number 0.5"},
        DamagedCase{"NestedObject", "{\"sound\": {\"on\": 1}}", "key \"sound\" holds an object"},
        DamagedCase{"TooLarge", "{\"sound\": 2147483648}", "outside the 32-bit range"},
        DamagedCase{"TooSmall", "{\"sound\": -2147483649}", "outside the 32-bit range"},
        DamagedCase{"Huge", "{\"sound\": 18446744073709551615}", "outside the 32-bit range"},
        DamagedCase{"NullValue", "{\"sound\": null}", "key \"sound\" holds null"},
        DamagedCase{"TwoMegabytes", "{" + std::string(2 << 20, ' ') + "}",
                    "is damaged (2097154 bytes, more than the 1048576 a settings file may have)"}),
    [](const ::testing::TestParamInfo<DamagedCase>& p) { return std::string(p.param.name); });

TEST_F(SettingsFileTest, AcceptsTheFullRangeAndIgnoresLayout) {
  writeFile(file, " {\n\t\"a\" : -2147483648 ,\"b\":2147483647, \"c\": 0}\n\n");
  qf::FileSettings settings(file.string());
  EXPECT_TRUE(logLines.empty());
  EXPECT_EQ(settings.all(),
            (std::map<std::string, int32_t>{{"a", INT32_MIN}, {"b", INT32_MAX}, {"c", 0}}));
}

TEST_F(SettingsFileTest, ALaterDamagedFileDoesNotOverwriteAnEarlierKeptOne) {
  writeFile(file, "first damage");
  { qf::FileSettings settings(file.string()); }
  writeFile(file, "[\"second damage\"]");
  { qf::FileSettings settings(file.string()); }

  // One line for each start. The second copy has to take the next free number, since reusing the
  // first would destroy what was kept before.
  ASSERT_EQ(logLines.size(), 2u);
  EXPECT_NE(logLines[1].find("kept as " + file.string() + ".damaged-2"), std::string::npos)
      << logLines[1];
  EXPECT_EQ(readFile(file.string() + ".damaged-1"), "first damage");
  EXPECT_EQ(readFile(file.string() + ".damaged-2"), "[\"second damage\"]");
}

TEST_F(SettingsFileTest, OnlyTheNewestThreeDamagedCopiesAreKept) {
  // A pile left by an earlier version, and something else that carries such a name.
  for (int n = 1; n <= 3000; ++n) writeFile(file.string() + ".damaged-" + std::to_string(n), "old");
  // Number 7 becomes a folder, so the clean-up meets a matching name that is not a file.
  fs::remove(file.string() + ".damaged-7");
  fs::create_directory(file.string() + ".damaged-7");
  // Numbering goes on from the highest copy present: the four starts make 3001 to 3004. Keeping
  // the newest three then removes 3001 along with the old pile, and leaves 3002 to 3004.
  for (int damage = 1; damage <= 4; ++damage) {
    writeFile(file, "damage " + std::to_string(damage));
    qf::FileSettings settings(file.string());
  }
  ASSERT_EQ(logLines.size(), 4u);
  EXPECT_NE(logLines[3].find("kept as " + file.string() + ".damaged-3004"), std::string::npos)
      << logLines[3];
  // The names are sorted as text, which puts 7 after 3004. The folder does not count towards the
  // three.
  EXPECT_EQ(folderContents(),
            (std::vector<std::string>{"settings.json", "settings.json.damaged-3002",
                                      "settings.json.damaged-3003", "settings.json.damaged-3004",
                                      "settings.json.damaged-7"}));
  EXPECT_EQ(readFile(file.string() + ".damaged-3004"), "damage 4");
  EXPECT_TRUE(fs::is_directory(file.string() + ".damaged-7")) << "not ours to remove";
}

// 60,000 keys: under 1 MB as the game writes them (compactly), over it one per line.
TEST_F(SettingsFileTest, WhatTheGameWritesItCanAlwaysReadBack) {
  // Written compactly, an entry takes five bytes plus its number's digits twice, which comes to
  // 877,781 bytes for the whole object. A line break, an indent and a space after the colon for
  // each key would push it past the 1,048,576 limit.
  nlohmann::json many = nlohmann::json::object();
  for (int i = 0; i < 60000; ++i) many["k" + std::to_string(i)] = i;
  writeFile(file, many.dump());
  qf::FileSettings settings(file.string());
  settings.setInt("sound", 1);
  EXPECT_LE(fs::file_size(file), qf::FileSettings::kMaxBytes);
  EXPECT_EQ(qf::FileSettings(file.string()).all().size(), 60001u);
  EXPECT_TRUE(logLines.empty()) << logLines[0];

  // A save that would not fit is not made: the file stays as it was, readable.
  const std::string before = readFile(file);
  // The key's length is the room left plus one. Added to the existing text, the key alone goes one
  // byte over the limit, even before its quotes and value are counted.
  settings.setInt(std::string(qf::FileSettings::kMaxBytes - before.size() + 1, 'x'), 1);
  ASSERT_EQ(logLines.size(), 1u);
  EXPECT_EQ(logLines[0].rfind("settings: could not save " + file.string() + " (", 0), 0u);
  EXPECT_NE(logLines[0].find("more than the 1048576 a settings file may have); keeping the "
                             "value in memory"),
            std::string::npos)
      << logLines[0].substr(0, 200);
  EXPECT_EQ(readFile(file), before);
  EXPECT_EQ(folderContents(), std::vector<std::string>{"settings.json"});
}

// What may stand at the settings path instead of a settings file: never the game's to
// open for writing, rename or replace.
struct RefusedCase {
  const char* name;
  std::function<void(const fs::path& dir, const fs::path& file)> plant;
  // Compared as part of one exact log line, so the wording must match in full, unlike the fragment
  // in DamagedCase.
  const char* problem;
  bool afterStart = false;  // put in place while the game runs, before its next save
};

class RefusedSettingsPath : public SettingsFileTest,
                            public ::testing::WithParamInterface<RefusedCase> {};

// A socket bound at `path`, left in place when the descriptor is closed.
void bindSocket(const fs::path& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path is a fixed array and strcpy does not check its size. The strict comparison leaves
  // room for the closing zero; a long temporary folder path fails here instead of overrunning the
  // array.
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);
}

// What stands at a path, followed through links, for telling whether it was touched.
std::string describePath(const fs::path& path) {
  // The text begins with the type of the entry itself, then gives a link's target. The inode and
  // mode come from stat, which follows links, so they describe the target; a dangling link has no
  // such part. Equal texts before and after mean that neither the link nor its target was swapped.
  std::error_code ec;
  std::string d = std::to_string(static_cast<int>(fs::symlink_status(path, ec).type()));
  if (fs::is_symlink(fs::symlink_status(path, ec)))
    d += " -> " + fs::read_symlink(path, ec).string();
  struct stat st {};
  if (stat(path.c_str(), &st) == 0)
    d += " ino " + std::to_string(st.st_ino) + " mode " + std::to_string(st.st_mode);
  return d;
}

TEST_P(RefusedSettingsPath, IsLeftAsItIsWithOneWarningAndTheSettingsLastInMemory) {
  const RefusedCase& c = GetParam();
  std::unique_ptr<qf::FileSettings> settings;
  // These cases need a store that has already started and saved normally. The file is then removed
  // to free its name, so the next save is the first to meet what was planted.
  if (c.afterStart) {
    settings = std::make_unique<qf::FileSettings>(file.string());
    settings->setInt("sound", 1);
    fs::remove(file);
  }
  c.plant(dir, file);
  const std::string planted = describePath(file);
  // Both snapshots are taken after planting, so helpers such as pipe or saves are already in the
  // list and only the store's own changes would show.
  const std::vector<std::string> before = folderContents();
  alarm(20);  // a start that blocks on what it opened fails here instead of hanging
  if (!settings) settings = std::make_unique<qf::FileSettings>(file.string());
  // Two saves, yet one line is expected in total. Once the path is refused, at the start or at the
  // first save, later saves stay silent and change memory only.
  settings->setInt("Quillfen_Level_is_Unlocked_1", 1);
  settings->setInt("sound", 0);
  alarm(0);

  ASSERT_EQ(logLines.size(), 1u) << logLines.back();
  EXPECT_EQ(logLines[0], "settings: " + file.string() + " is unreadable (" + c.problem +
                             "); it is left as it is, and settings last until the game is closed");
  EXPECT_FALSE(settings->persistent());
  EXPECT_EQ(describePath(file), planted) << "the path was touched";
  EXPECT_EQ(folderContents(), before) << "nothing was moved aside or made beside it";
  EXPECT_EQ(settings->getInt("sound", 7), 0);
  EXPECT_EQ(settings->getInt("Quillfen_Level_is_Unlocked_1", 0), 1);
}

// Opening a FIFO for reading can wait forever for a writer, and /dev/zero never reaches an end, so
// the kind of entry has to be known before anything is read. The same link to /dev/null is
// reported in two ways: by its target when found at the start, and as a replacement when it
// appears during play.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedSettingsPath,
    ::testing::Values(
        RefusedCase{"LinkToDevZero",
                    [](const fs::path&, const fs::path& f) { fs::create_symlink("/dev/zero", f); },
                    "a link to a character device, not a file"},
        RefusedCase{"LinkToDevNull",
                    [](const fs::path&, const fs::path& f) { fs::create_symlink("/dev/null", f); },
                    "a link to a character device, not a file"},
        RefusedCase{"Fifo", [](const fs::path&, const fs::path& f) { mkfifo(f.c_str(), 0600); },
                    "a FIFO, not a file"},
        RefusedCase{"LinkToFifo",
                    [](const fs::path& d, const fs::path& f) {
                      mkfifo((d / "pipe").c_str(), 0600);
                      fs::create_symlink(d / "pipe", f);
                    },
                    "a link to a FIFO, not a file"},
        RefusedCase{"Socket", [](const fs::path&, const fs::path& f) { bindSocket(f); },
                    "a socket, not a file"},
        RefusedCase{"Folder", [](const fs::path&, const fs::path& f) { fs::create_directory(f); },
                    "a folder, not a file"},
        RefusedCase{"LinkToFolder",
                    [](const fs::path& d, const fs::path& f) {
                      fs::create_directory(d / "saves");
                      fs::create_symlink(d / "saves", f);
                    },
                    "a link to a folder, not a file"},
        RefusedCase{"DanglingLink",
                    [](const fs::path&, const fs::path& f) { fs::create_symlink("gone", f); },
                    "a link to gone, which is not there"},
        RefusedCase{"FifoWhileTheGameRuns",
                    [](const fs::path&, const fs::path& f) { mkfifo(f.c_str(), 0600); },
                    "a FIFO, not a file", true},
        RefusedCase{"LinkWhileTheGameRuns",
                    [](const fs::path&, const fs::path& f) { fs::create_symlink("/dev/null", f); },
                    "a link put in place of the file", true}),
    [](const ::testing::TestParamInfo<RefusedCase>& p) { return std::string(p.param.name); });

TEST_F(SettingsFileTest, AFileOfExactlyTheSizeCapIsRead) {
  const std::string object = "{\"sound\": 1}";
  // The object takes 12 bytes, so 1,048,564 spaces bring the file to exactly 1,048,576. The limit
  // is inclusive, and the spaces after the object are no damage.
  writeFile(file, object + std::string((1 << 20) - object.size(), ' '));
  qf::FileSettings settings(file.string());
  EXPECT_TRUE(logLines.empty());
  EXPECT_EQ(settings.getInt("sound", 0), 1);
}

TEST_F(SettingsFileTest, FailedWritesAreLoggedOncePerWriteAndKeptInMemory) {
  qf::FileSettings settings(file.string());
  fs::remove_all(dir);  // the folder disappears under the running game

  settings.setInt("sound", 1);
  settings.setInt("Quillfen_Level_is_Unlocked_1", 1);
  // Unlike a refused path, a failed save is reported every time and does not stop the store from
  // trying again.
  ASSERT_EQ(logLines.size(), 2u);
  EXPECT_EQ(logLines[0].rfind("settings: could not save " + file.string() + " (", 0), 0u)
      << logLines[0];
  EXPECT_NE(logLines[0].find("keeping the value in memory"), std::string::npos);
  EXPECT_EQ(settings.getInt("sound", 0), 1);
  EXPECT_EQ(settings.getInt("Quillfen_Level_is_Unlocked_1", 0), 1);

  // Once the folder is back, the next write saves everything kept so far.
  fs::create_directory(dir);
  // This one call sets a single key, but the file ends up with all three: a save writes out the
  // values held in memory as well. The log stays at two lines because it succeeds.
  settings.setInt("Quillfen_Level_highestScore_2", 30);
  EXPECT_EQ(logLines.size(), 2u);
  EXPECT_EQ(qf::FileSettings(file.string()).all(),
            (std::map<std::string, int32_t>{{"Quillfen_Level_highestScore_2", 30},
                                            {"Quillfen_Level_is_Unlocked_1", 1},
                                            {"sound", 1}}));
}

TEST_F(SettingsFileTest, MissingFolderAtStartIsReportedOnceAndPlayGoesOn) {
  fs::path nowhere = dir / "gone" / "settings.json";
  qf::FileSettings settings(nowhere.string());
  // Counted before anything is set, so the line comes from the start itself, which tries to create
  // the file in a folder that does not exist.
  ASSERT_EQ(logLines.size(), 1u);
  EXPECT_NE(logLines[0].find("could not save " + nowhere.string()), std::string::npos);
  settings.setInt("sound", 1);
  EXPECT_EQ(settings.getInt("sound", 0), 1);
}

TEST(SilentAudio, TracksWhichSourcesPlayWhichClip) {
  qf::SilentAudio audio;
  audio.play(3, "music_band1", true, 0.5f);
  audio.play(1, "click", false, 1);
  audio.play(3, "music_band2", true, 1);  // a source plays one clip at a time
  EXPECT_TRUE(audio.isPlaying(1));
  // Source 3 contributes its second clip only; music_band1 was replaced, not added to.
  EXPECT_EQ(audio.playingClips(), (std::vector<std::string>{"click", "music_band2"}));
  audio.stop(1);
  audio.stop(2);  // never played: harmless
  EXPECT_FALSE(audio.isPlaying(1));
  EXPECT_TRUE(audio.isPlaying(3));
  // Stopping the other sources leaves source 3 as it was, including the loop flag from its latest
  // play call.
  EXPECT_TRUE(audio.playing().at(3).loop);
  EXPECT_EQ(audio.playingClips(), std::vector<std::string>{"music_band2"});
}

}  // namespace
