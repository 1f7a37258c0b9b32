// The simulator's command line: bad arguments and bad script lines stop it before anything
// runs, with a message that names what is wrong.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "apps/sim/simulator.h"

namespace {

struct Result {
  int status;
  std::string out, err;
};

Result runMain(std::vector<std::string> args, const std::string& script = "") {
  args.insert(args.begin(), "quillfen-sim");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  std::istringstream in(script);
  std::ostringstream out, err;
  const int status = sim::simulatorMain(static_cast<int>(argv.size()), argv.data(), in, out, err,
                                        /*stdinIsTerminal=*/false);
  return {status, out.str(), err.str()};
}

TEST(SimulatorCli, BadInputIsRefusedWithStatus2AndAMessage) {
  struct Case {
    std::vector<std::string> args;
    std::string script;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--fps", "0"}, "", "--fps: needs a whole number of frames per second from 1 to 1000"},
      {{"--fps"}, "", "--fps: 1 required N missing"},
      {{"--network", "wifi"}, "", "--network: needs none, carrier or lan, not 'wifi'"},
      {{"--until", "soon"}, "", "--until: needs a game time in seconds"},
      {{"--level", "2147483648"}, "", "--level: needs a level number"},
      {{"--frobnicate"}, "", "not expected: --frobnicate (see --help)"},
      {{"a.txt", "b.txt"}, "", "not expected: b.txt"},
      {{"/no/such/script.txt"}, "", "cannot read the script /no/such/script.txt"},
      {{}, "# fine\n\n1 press 0 0\n2 jump\n", "line 4: unknown event 'jump'"},
      {{}, "1 press 0\n", "line 1: 'press' needs a world point X Y"},
      {{}, "soon state\n", "line 1: expected a game time"},
      {{}, "-1 state\n", "line 1: the time must not be negative"},
      {{}, "1 call Controllers\n", "line 1: 'call' needs Class.method"},
      {{}, "1 call A.b x\n", "line 1: the argument of 'call' must be an integer"},
      {{}, "1 release now\n", "line 1: 'release' takes no arguments"},
      {{}, "1 ad skip\n", "line 1: 'ad' needs 'watch' or 'close'"},
  };
  for (const Case& c : cases) {
    const Result r = runMain(c.args, c.script);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << "nothing runs: " << r.out;
  }
}

TEST(SimulatorCli, HelpAndAGoodRun) {
  const Result help = runMain({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--invulnerable"), std::string::npos);
  const Result run = runMain({"--level", "1", "--until", "2"}, "1 state\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("{\"scene\":\"GamePlay\""), std::string::npos) << run.out;
}

TEST(SimulatorCli, TheProgramItselfExitsWith2OnABadScriptLine) {
  const std::string cmd = "echo '1 dance' | " QUILLFEN_SIM_BINARY " > /dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
