// The desktop game keeps its log lines to itself unless asked with --log; warnings and
// errors show either way.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/desktop/desktop_test_support.h"

namespace {
using desktop_test::tempPath;

struct Output {
  int status = -1;
  std::string out;
};
Output runGame(const std::vector<std::string>& args) {
  std::string command = "SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy '" +
                        std::string(QUILLFEN_DESKTOP_BINARY) + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  command += " 2>&1";
  Output o;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, p)) o.out.append(buffer, n);
    o.status = pclose(p);
  }
  return o;
}

TEST(Quiet, TheDesktopGamePrintsItsLogLinesOnlyWithLog) {
  const std::string script = tempPath("quiet.txt"), settings = tempPath("quiet.json");
  if (std::FILE* f = std::fopen(script.c_str(), "w")) {
    std::fputs("3.5 click SoundButton\n4 state\n", f);
    std::fclose(f);
  }
  for (const bool log : {false, true}) {
    SCOPED_TRACE(log ? "--log" : "quiet");
    // A damaged settings file: its warning shows either way.
    if (std::FILE* f = std::fopen(settings.c_str(), "w")) {
      std::fputs("{not json", f);
      std::fclose(f);
    }
    std::vector<std::string> args{"--fast", "--settings", settings, "--script", script};
    if (log) args.push_back("--log");
    const Output o = runGame(args);
    ASSERT_TRUE(WIFEXITED(o.status) && WEXITSTATUS(o.status) == 0) << o.out;
    EXPECT_NE(o.out.find("\"scene\":\"MainScene\""), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("warning:"), std::string::npos) << o.out;
    // The menu's own lines: " if..." at its start, "Sound" from the switch.
    EXPECT_EQ(o.out.find(" if...") != std::string::npos, log) << o.out;
    EXPECT_EQ(o.out.find("\nSound\n") != std::string::npos, log) << o.out;
  }
}

}  // namespace
