// The desktop game's command line: the game's options and the window's from one table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/host/command_line.h"

namespace {

// Stands in for a real main: the program's name goes in at argv[0], and args is a copy, so the
// caller's list stays as it was. The pointers in argv reach into that copy and are good only until
// this returns. No null pointer closes the list, so the count passed along is its one bound.
host::ParseResult parse(host::Program program, std::vector<std::string> args, host::Options& o) {
  args.insert(args.begin(), "program");
  std::vector<const char*> argv;
  // Taken after the insert, because inserting into the vector moves its strings and would leave
  // earlier pointers dangling.
  for (const std::string& a : args) argv.push_back(a.c_str());
  return host::parseCommandLine(program, static_cast<int>(argv.size()), argv.data(), o);
}

TEST(CommandLine, TheDesktopTakesTheGamesOptionsAndItsWindowsFromOneTable) {
  host::Options o;
  const auto r = parse(host::Program::Desktop,
                       {"--level", "7", "--fast", "--window", "900x1600", "--script", "s.txt",
                        "--network", "none", "--invulnerable"},
                       o);
  // Stops here on an error, since the fields below mean little after a refused parse.
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(o.level, 7);
  EXPECT_TRUE(o.fast);
  EXPECT_TRUE(o.invulnerable);
  EXPECT_EQ(o.width, 900);
  EXPECT_EQ(o.height, 1600);
  EXPECT_EQ(o.scriptFile, "s.txt");
  EXPECT_EQ(o.network, qf::Reachability::NotReachable);
}

// Expected messages are matched as fragments. An empty error fails too, because a search in an
// empty string finds nothing.
TEST(CommandLine, EachProgramRefusesWhatIsNotItsOwn) {
  struct Case {
    host::Program program;
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {host::Program::Simulator, {"--window", "450x800"}, "not expected: --window"},
      {host::Program::Simulator, {"--fast"}, "not expected: --fast"},
      {host::Program::Desktop, {"--window", "10x10"}, "--window: needs a size like 450x800"},
      {host::Program::Desktop, {"--script", "a.txt", "b.txt"}, "give the script once"},
      {host::Program::Desktop, {"--font", ""}, "--font: needs a file name"},
  };
  for (const Case& c : cases) {
    // Fresh options for each case, so that nothing one parse set reaches the next.
    host::Options o;
    const auto r = parse(c.program, c.args, o);
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
  }
}

TEST(CommandLine, HelpIsMadeFromTheTable) {
  for (const host::Program p : {host::Program::Simulator, host::Program::Desktop}) {
    host::Options o;
    const auto r = parse(p, {"--help"}, o);
    EXPECT_TRUE(r.help);
    EXPECT_EQ(r.text, host::helpText(p));
    EXPECT_NE(r.text.find("--level N"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find("Exit status: 0"), std::string::npos) << r.text;
  }
  EXPECT_NE(host::helpText(host::Program::Desktop).find("--window WxH"), std::string::npos);
}

}  // namespace
