// The recorded simulator runs (tests/golden/runs.txt): every level held, held without
// harm through its completion (the interstitial after the win moment closed), and played by the
// bot with two seeds, and the menu with its ads. The simulator's
// whole output must stay byte for byte what was recorded; a change of behaviour that is
// meant is recorded again with tests/golden/record.sh.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kGolden = QUILLFEN_GOLDEN_DIR;

struct GoldenRun {
  std::string name;
  std::vector<std::string> options;
  std::string script;  // a file in tests/golden/, or "-" for none
  int until = 0;
};

void PrintTo(const GoldenRun& r, std::ostream* os) { *os << r.name; }

std::vector<GoldenRun> readRuns() {
  std::vector<GoldenRun> runs;
  std::ifstream in(kGolden + "/runs.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    GoldenRun r;
    words >> r.name;
    for (std::string w; words >> w;) r.options.push_back(w);
    r.script = r.options.back();
    r.options.pop_back();
    for (size_t i = 0; i + 1 < r.options.size(); ++i)
      if (r.options[i] == "--until") r.until = std::stoi(r.options[i + 1]);
    runs.push_back(r);
  }
  return runs;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The named script and a state line every second, as record.sh composes them.
std::string scriptOf(const GoldenRun& r) {
  std::string text = r.script == "-" ? "" : readFile(kGolden + "/" + r.script);
  for (int t = 1; t <= r.until; ++t) text += std::to_string(t) + " state\n";
  return text;
}

std::string shellQuoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class GoldenRuns : public testing::TestWithParam<GoldenRun> {};

TEST_P(GoldenRuns, OutputIsByteForByteAsRecorded) {
  const GoldenRun& r = GetParam();
  char scriptPath[] = "/tmp/quillfen-golden-XXXXXX";
  const int fd = mkstemp(scriptPath);
  ASSERT_GE(fd, 0);
  const std::string script = scriptOf(r);
  ASSERT_EQ(write(fd, script.data(), script.size()), static_cast<ssize_t>(script.size()));
  close(fd);
  std::string cmd = shellQuoted(QUILLFEN_SIM_BINARY);
  for (const std::string& o : r.options) cmd += " " + shellQuoted(o);
  cmd += std::string(" - < ") + scriptPath;
  std::string output;
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[65536];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) output.append(buf, n);
  const int status = pclose(p);
  unlink(scriptPath);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;

  const std::string expected = readFile(kGolden + "/out/" + r.name + ".txt");
  ASSERT_FALSE(expected.empty()) << "no recording for " << r.name;
  if (output == expected) return;
  // Say where the two part, with a little of each.
  std::istringstream a(expected), b(output);
  std::string la, lb;
  int line = 0;
  while (true) {
    const bool ha = static_cast<bool>(std::getline(a, la));
    const bool hb = static_cast<bool>(std::getline(b, lb));
    ++line;
    if (!ha && !hb) break;
    if (!ha || !hb || la != lb) {
      ADD_FAILURE() << r.name << " parts from its recording at line " << line
                    << "\nrecorded: " << (ha ? la.substr(0, 600) : "(end)")
                    << "\nnow:      " << (hb ? lb.substr(0, 600) : "(end)");
      return;
    }
  }
  ADD_FAILURE() << r.name << " differs from its recording";
}

INSTANTIATE_TEST_SUITE_P(Recorded, GoldenRuns, testing::ValuesIn(readRuns()),
                         [](const testing::TestParamInfo<GoldenRun>& p) {
                           std::string n;
                           for (char c : p.param.name) n += std::isalnum(c) ? c : '_';
                           return n;
                         });

}  // namespace
