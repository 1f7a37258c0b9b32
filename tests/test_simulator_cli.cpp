// The simulator's command line: bad arguments and bad script lines stop it before anything
// runs, with a message that names what is wrong.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "apps/sim/simulator.h"

namespace {

// Calls the simulator's entry point inside the test process, with string streams for input, output
// and errors, then checks the status and the text. runMain turns a list of arguments and a script
// into one such call and hands back what came of it. The tests cover refusals before the run
// starts, refusals in the middle of a run, and plain success. The last one starts the built
// program through a shell, because runMain cannot show the exit status of a real process.
struct Result {
  int status;
  std::string out, err;
};

Result runMain(std::vector<std::string> args, const std::string& script = "") {
  args.insert(args.begin(), "quillfen-sim");
  std::vector<char*> argv;
  // These pointers lead into the strings of args, so args must not grow or change after this loop;
  // that is why the program name is inserted first.
  for (auto& a : args) argv.push_back(a.data());
  std::istringstream in(script);
  std::ostringstream out, err;
  const int status = sim::simulatorMain(static_cast<int>(argv.size()), argv.data(), in, out, err,
                                        /*stdinIsTerminal=*/false);
  return {status, out.str(), err.str()};
}

// A folder of the test's own with what may be named as a script instead of one.
struct Planted {
  std::string dir;
  Planted() {
    std::string pattern = "/tmp/quillfen-cli-XXXXXX";
    // mkdtemp writes the unique name over the XXXXXX in place, so it needs the string's own
    // writable buffer, and dir is copied only afterwards.
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here.
    mkfifo((dir + "/pipe.txt").c_str(), 0600);
    // Reading /dev/zero to its end would never finish, so the link has to be refused by what it
    // points to.
    symlink("/dev/zero", (dir + "/zero.txt").c_str());
    mkdir((dir + "/folder.txt").c_str(), 0700);
  }
  // rm removes the zero.txt link itself and does not follow it to /dev/zero.
  ~Planted() { std::system(("rm -rf " + dir).c_str()); }
};

TEST(SimulatorCli, BadInputIsRefusedWithStatus2AndAMessage) {
  struct Case {
    std::vector<std::string> args;
    std::string script;
    std::string message;
  };
  // Must be made before the table, whose last rows use its path, and must live until the loop is
  // done.
  const Planted planted;
  const std::string& d = planted.dir;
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
      {{}, "1 key press z\n", "line 1: 'key' needs 'down' or 'up' and a key's name"},
      {{}, "1 key down q\n", "line 1: a key is one of: left right up down w a s d z shift"},
      {{}, "1 pad down guide\n", "line 1: a pad button is one of: a b x y back start"},
      {{}, "1 pad stick 0 1.5\n", "line 1: 'pad stick' needs the stick's X Y, each from -1 to 1"},
      {{}, "1 pad stick 0 0 0\n", "line 1: too many arguments for 'pad stick'"},
      {{"--game-speed", "75"},
       "",
       "--game-speed: needs a game speed in percent: 100, 90, 80 or 70"},
      {{"--bot-hands", "feet"}, "", "--bot-hands: needs finger, pad or keys"},
      {{}, "1 call A.b x\n", "line 1: the argument of 'call' must be an integer"},
      {{}, "1 release now\n", "line 1: the pointer id of 'release' must be a whole number"},
      {{}, "1 press 0 0 -1\n", "line 1: the pointer id of 'press' must be a whole number"},
      {{}, "1 drag 0 0 1 2\n", "line 1: too many arguments for 'drag'"},
      {{}, "1 ad skip\n", "line 1: 'ad' needs 'watch', 'close' or 'tap'"},
      // Times past a day (which --until refuses too) would never finish, or overflow.
      {{}, "1e15 state\n", "line 1: the time must be at most 86400 s (a day)"},
      {{}, "1e19 state\n", "line 1: the time must be at most 86400 s (a day)"},
      {{}, "86400.001 state\n", "line 1: the time must be at most 86400 s (a day)"},
      // A NUL would end the number early: "1\0junk" is not 1.
      {{},
       std::string("1\0junk state\n", 13),
       "line 1: a control character (0x00) at column 2: 1?junk state"},
      {{}, "1 click Level1\x1b[2J\n", "line 1: a control character (0x1b) at column 15"},
      {{},
       "1 " + std::string(100000, 'j') + "\n",
       "line 1: unknown event 'jjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjj... (100000 bytes)': 1 "
       "jjjj"},
      {{d + "/pipe.txt"}, "", "the script " + d + "/pipe.txt is a FIFO, not a file"},
      {{d + "/zero.txt"}, "", "the script " + d + "/zero.txt is a character device, not a file"},
      {{d + "/folder.txt"}, "", "the script " + d + "/folder.txt is a folder, not a file"},

  };
  for (const Case& c : cases) {
    // Left unhandled, SIGALRM ends the whole test process, not just this case. Each case gets its
    // own 20 seconds.
    alarm(20);  // a script that blocks the start fails here instead of hanging
    const Result r = runMain(c.args, c.script);
    // Cancels the timer, which would otherwise go off during a later test.
    alarm(0);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err.substr(0, 300);
    EXPECT_LT(r.err.size(), 400u) << "a line a person can read";
    // Holds even where good lines come before the bad one, as with the press ahead of 'jump'.
    EXPECT_TRUE(r.out.empty()) << "nothing runs: " << r.out;
  }
}

TEST(SimulatorCli, AClickAPlayerCouldNotMakeStopsTheRunWithStatus2) {
  struct Case {
    std::vector<std::string> args;
    std::string script;
    std::string message;
  };
  // The two popup rows share a script up to 1.7 s and differ only in the button: PauseButton lies
  // under the popup, GameOverHome on it.
  const Case cases[] = {
      {{"--level", "1"}, "1 click Level1\n", "at 1.000: click Level1: no button of that name"},
      {{}, "3.5 click Level1\n", "at 3.500: click Level1: the button is hidden"},
      {{"--level", "1"},
       "0.5 press 0 -1.83\n1 release\n1.7 click PauseButton\n",
       "at 1.700: click PauseButton: the button is covered by GameOverPopUp"},
      {{"--level", "1"},
       "0.5 press 0 -1.83\n1 release\n1.7 click GameOverHome\n",
       "at 1.700: click GameOverHome: the button is on GameOverPopUp, which has only just come in"},
      // The refusal shows the name cut to a readable length, not all of it.
      {{},
       "1 click " + std::string(1 << 20, 'B') + "\n",
       "at 1.000: click BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB... (1048576 "
       "bytes): no button of that name"},
  };
  for (const Case& c : cases) {
    // The added line comes later than every click in the table, the last being at 3.5 s, so a run
    // that went on past the refusal would reach it and print a state.
    const Result r = runMain(c.args, c.script + "5 state\n");
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.err.find("quillfen-sim: " + c.message), std::string::npos) << r.err.substr(0, 300);
    EXPECT_LT(r.err.size(), 400u);
    EXPECT_EQ(r.out.find("{\"scene\""), std::string::npos) << "the run stopped there";
  }
}

TEST(SimulatorCli, HelpAndAGoodRun) {
  const Result help = runMain({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--invulnerable"), std::string::npos);
  // The state line at 1 s falls before the end at 2 s, so it is printed.
  const Result run = runMain({"--level", "1", "--until", "2"}, "1 state\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("{\"scene\":\"GamePlay\""), std::string::npos) << run.out;
}

TEST(SimulatorCli, TheProgramItselfExitsWith2OnABadScriptLine) {
  // A shell pipeline returns the status of its last command, so this is the simulator's status and
  // not echo's.
  const std::string cmd = "echo '1 dance' | " QUILLFEN_SIM_BINARY " > /dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  // WEXITSTATUS means something only after a normal exit, so this has to stop the test first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
