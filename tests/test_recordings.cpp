// Recordings: a run played again from its recording does exactly what it did, to the byte
// of its output; a player's minute of dragging is small; a bad recording is refused with
// a message that says what is wrong.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/host/content_hash.h"
#include "apps/host/recording.h"
#include "apps/host/replayer.h"
#include "apps/host/session.h"
#include "apps/sim/simulator.h"
#include "game/game_interface.h"
#include "log_capture.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "sim_run.h"
#include "tests/counting_allocator.h"

namespace {

std::string tempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() /
          ("quillfen-recording-" + std::to_string(::getpid()) + "-" + name))
      .string();
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<host::ScriptEvent> parse(const std::string& script) {
  std::vector<host::ScriptEvent> events;
  std::string error;
  EXPECT_TRUE(host::parseScriptText(script, events, error)) << error;
  return events;
}

struct Output {
  std::string out, err;
  int status = 0;
};

Output simulate(const host::Options& options, const std::string& script,
                const host::Recording* replay = nullptr) {
  std::ostringstream out, err;
  Output o;
  o.status = sim::runSimulation(options, parse(script), replay, out, err);
  o.out = out.str();
  o.err = err.str();
  return o;
}

// A state line every second, as the golden runs have.
std::string everySecond(int seconds) {
  std::string s;
  for (int t = 1; t <= seconds; ++t) s += std::to_string(t) + " state\n";
  return s;
}

struct Case {
  const char* name;
  std::optional<int> level;
  bool bot;
  uint64_t seed;
  bool invulnerable;
  bool offline;  // no network: the level completes at once at 60 points
  double until;
  const char* script;
  int speed = 100;
};

// The menu's locked level 2 opened by a watched video, then played with a second finger
// on the pause button, a resume and a new hold; a bot's level; a level held until its
// hit; a level won and its whole attempt watched again from the popup.
const Case kCases[] = {
    {"rewarded unlock, two fingers, pauses", std::nullopt, false, 1, false, false, 25,
     "3.5 click PlayButton\n4 click Level2\n4.6 click PromptWatch\n5 ad watch\n6 click PopupClose\n"
     "6.5 click Level2\n"
     "7 press 0 -1.83\n7 drag 0 -1.83\n8 drag 0.4 -1.6\n9 press 2.364 3.8125 1\n9.1 release 1\n"
     "10 click Resume\n10.5 press 0.4 -1.6\n10.5 drag 0.4 -1.6\n11 drag -0.25 -2.1\n"
     "13.5 press 2.364 3.8125 1\n13.6 release 1\n14 click Resume\n14.5 press -0.25 -2.1\n"
     "14.5 drag -0.25 -2.1\n16 drag 1 -3\n19 release\n"},
    {"bot at level 5", 5, true, 3, false, false, 66, ""},
    {"level 13 held until the hit", 13, false, 1, false, false, 12,
     "0.5 press 0 -1.83\n0.5 drag 0 -1.83\n"},
    {"level 19 won and watched again", 19, false, 1, true, true, 66,
     "0.5 press 0 -1.83\n0.5 drag 0 -1.83\n62 click CompleteReplay\n"},
    {"the keys and a pad at 80 %", 3, false, 1, false, false, 14,
     "0.5 key down z\n1 key down left\n1.6 key up left\n2 key up z\n8 click GameOverRestart\n"
     "9 pad down a\n9.5 pad stick 0.7 -0.4\n10.5 pad stick 0 0\n11 pad up a\n",
     80},
};

class RecordAndReplay : public ::testing::TestWithParam<Case> {};

TEST_P(RecordAndReplay, PlaysAgainToTheByte) {
  const Case& c = GetParam();
  host::Options o;
  o.level = c.level;
  o.bot = c.bot;
  o.seed = c.seed;
  o.invulnerable = c.invulnerable;
  if (c.speed != 100) o.gameSpeed = c.speed;
  o.trace = true;
  o.until = c.until;
  if (c.offline) o.network = qf::Reachability::NotReachable;
  const std::string file = tempPath("case.txt");
  o.recordFile = file;
  const std::string states = everySecond(static_cast<int>(c.until));
  const Output first = simulate(o, std::string(c.script) + states);
  ASSERT_EQ(first.status, 0) << first.err;

  host::Recording recording;
  std::string error;
  ASSERT_TRUE(host::readRecordingFile(file, recording, error)) << error;
  host::Options again;
  again.trace = true;
  again.until = c.until;
  again.recordFile = file + ".again";
  const Output second = simulate(again, states, &recording);
  ASSERT_EQ(second.status, 0) << second.err;
  // (Compared whole, shown only where they part: the outputs are long.)
  auto firstDifference = [](const std::string& a, const std::string& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return a == b ? std::string("none") : a.substr(i, 120) + " | " + b.substr(i, 120);
  };
  EXPECT_TRUE(second.out == first.out) << firstDifference(second.out, first.out);
  EXPECT_TRUE(second.err == first.err) << firstDifference(second.err, first.err);
  // Played again, it records the same recording.
  const std::string recorded = readAll(file), rerecorded = readAll(file + ".again");
  EXPECT_TRUE(rerecorded == recorded) << firstDifference(rerecorded, recorded);
  std::filesystem::remove(file);
  std::filesystem::remove(file + ".again");
}

INSTANTIATE_TEST_SUITE_P(Runs, RecordAndReplay, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           std::string n;
                           for (const char* p = i.param.name; *p; ++p)
                             n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return n;
                         });

TEST(RecordAndReplay, TheWatchedReplayMarksThePartThatHitAtTheContact) {
  host::Options o;
  o.level = 1;
  const Output run = simulate(o,
                              "0.5 press 0 -1.83\n0.5 drag 0 -1.83\n8 click ReplayButton\n"
                              "9 state\n18.4 state\n21 state\n");
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<nlohmann::json> states;
  std::istringstream lines(run.out);
  for (std::string l; std::getline(lines, l);)
    if (!l.empty() && l[0] == '{') states.push_back(nlohmann::json::parse(l));
  ASSERT_EQ(states.size(), 3u);
  // A second of game time showed half a second of the replay, from 5 s before the end.
  const double end = 6.867;
  EXPECT_EQ(states[0]["replay"]["phase"], "playing");
  EXPECT_NEAR(states[0]["replay"]["time"].get<double>(), end - 5 + 0.5, 0.02);
  // At the contact it holds, the character and the part that hit marked.
  EXPECT_EQ(states[1]["replay"]["phase"], "holding");
  EXPECT_NEAR(states[1]["replay"]["time"].get<double>(), end, 1e-3);
  EXPECT_EQ(states[1]["replay"]["marked"], 2);
  // Then the popup again.
  EXPECT_FALSE(states[2].contains("replay"));
  EXPECT_EQ(states[2]["popups"], nlohmann::json::array({"GameOverPopUp"}));
}

// The replay is the player's to end: a tap anywhere or the back key, and the popup is back
// as it was.
TEST(RecordAndReplay, ATapOrTheBackKeyEndsTheWatchedReplay) {
  testlog::QuietLog quiet;
  for (const bool tap : {true, false}) {
    SCOPED_TRACE(tap ? "a tap" : "the back key");
    host::Options o;
    o.level = 1;
    host::Session session(o);
    std::string error;
    ASSERT_TRUE(session.start({}, 0, error)) << error;
    auto post = [&](const std::string& text) {
      host::ScriptEvent e;
      ASSERT_EQ(host::parseEvent(text, false, e), "") << text;
      session.post(e);
    };
    post("press 0 -1.83");
    post("drag 0 -1.83");
    for (int i = 0; i < 60 * 60 && !session.lastAttempt(); ++i) session.frame(1);
    ASSERT_TRUE(session.lastAttempt());
    for (int i = 0; i < 120; ++i) session.frame(1);  // the still field, then the popup
    post("click ReplayButton");
    for (int i = 0; i < 60; ++i) session.frame(1);
    ASSERT_TRUE(session.viewing());
    if (tap)
      session.pointer({qf::PointerEvent::Kind::Down, session.stage().worldToCanvas({0, 0}), 0});
    else
      session.back();
    session.frame(1);
    EXPECT_FALSE(session.viewing());
    EXPECT_EQ(nlohmann::json::parse(session.stateJson())["popups"],
              nlohmann::json::array({"GameOverPopUp"}));
  }
}

// A player's finger on the desktop or a phone: device moves every frame along a smooth
// path, in real time, for a whole minute.
TEST(RecordingSize, AMinuteOfSteadyDraggingTakesAtMostFourKilobytes) {
  testlog::QuietLog quiet;
  host::Options o;
  o.level = 1;
  o.invulnerable = true;
  o.network = qf::Reachability::NotReachable;
  host::Session session(o);
  std::string error;
  session.prepare({}, qf::kMicrosPerSecond);
  ASSERT_TRUE(session.begin(error)) << error;
  const qf::Vec2 start = session.stage().worldToCanvas({0, -1.83f});
  session.pointer({qf::PointerEvent::Kind::Down, start, 0});
  session.frame(16'667);
  double t = 0;
  while (!session.lastAttempt() && t < 70) {
    t += 1.0 / 60;
    // Side to side and a little up and down, as a player weaves.
    const qf::Vec2 at{start.x + 120 * static_cast<float>(std::sin(t * 1.3)),
                      start.y - 60 * static_cast<float>(std::sin(t * 0.7))};
    session.pointer({qf::PointerEvent::Kind::Move, at, 0});
    session.frame(16'667);
  }
  ASSERT_TRUE(session.lastAttempt());
  const host::Recording& r = *session.lastAttempt();
  ASSERT_TRUE(r.outcome);
  EXPECT_EQ(r.outcome->cause, host::RecordedOutcome::Cause::Won);
  const std::string text = host::writeRecording(r);
  std::printf("a minute of steady dragging: %zu bytes in %u frames\n", text.size(), r.frames);
  EXPECT_LE(text.size(), 4096u);

  // And it plays again to the same end, to the bit.
  host::Recording read;
  ASSERT_TRUE(host::readRecording(text, read, error)) << error;
  host::Session again(host::Session::optionsFor(read, o));
  again.prepareReplay(read, {});
  ASSERT_TRUE(again.begin(error)) << error;
  host::Replayer replayer(read);
  while (!replayer.finished()) replayer.step(again);
  ASSERT_TRUE(again.lastAttempt());
  EXPECT_EQ(again.lastAttempt()->outcome, r.outcome);
  EXPECT_EQ(host::writeRecording(*again.lastAttempt()), text);
}

// Recording costs a steady frame nothing but the amortised growth of its lists: over the
// second half of a level 19 attempt (to a second before the win) on the real clock, its
// frames of 16,666 and 16,667 us by turns (their lengths change every frame, as on a
// device), the finger moving every frame, a frame that creates nothing (no object placed,
// no point scored, no log line) allocates only when a list doubles.
TEST(RecordingSize, RecordingASteadyDragAllocatesOnlyAsItsListsDouble) {
  size_t logged = 0;
  const qf::LogSink previous = qf::setLogSink([&](const std::string&) { ++logged; });
  {
    host::Options o;
    o.level = 19;
    o.invulnerable = true;
    host::Session session(o);
    std::string error;
    session.prepare({}, qf::kMicrosPerSecond);
    ASSERT_TRUE(session.begin(error)) << error;
    const qf::World& w = session.world();
    const qf::Vec2 start = session.stage().worldToCanvas({0, -1.83f});
    session.pointer({qf::PointerEvent::Kind::Down, start, 0});
    session.frame(16'667);
    auto newestObject = [&w] {
      uint64_t id = 0;
      for (const auto& root : w.roots()) id = std::max(id, root->entityId());
      return id;
    };
    const qf::SceneObject* scoreObject = w.findByName("Score");
    ASSERT_NE(scoreObject, nullptr);
    const qf::Label* score = scoreObject->getComponent<qf::Label>();
    ASSERT_NE(score, nullptr);

    constexpr int kHalf = 30 * 60;
    int frame = 0;
    auto step = [&] {
      ++frame;
      const double t = frame / 60.0;
      const qf::Vec2 at{start.x + 120 * static_cast<float>(std::sin(t * 1.3)),
                        start.y - 60 * static_cast<float>(std::sin(t * 0.7))};
      session.pointer({qf::PointerEvent::Kind::Move, at, 0});
      session.frame(frame % 2 ? 16'667 : 16'666);
    };
    while (frame < kHalf) step();
    int quiet = 0, allocating = 0;
    uint64_t most = 0;
    for (int i = 0; i < kHalf - 60; ++i) {  // a second short of the win
      const uint64_t newest = newestObject();
      const std::string points = score->text;
      const size_t lines = logged;
      const uint64_t before = counting::allocations();
      step();
      const uint64_t made = counting::allocations() - before;
      if (newestObject() != newest || score->text != points || logged != lines) continue;
      ++quiet;
      if (made != 0) ++allocating;
      most = std::max(most, made);
    }
    ASSERT_FALSE(session.lastAttempt()) << "the attempt is still under way";
    std::printf("recording a steady drag: %d of %d quiet frames allocated (a list doubling)\n",
                allocating, quiet);
    EXPECT_GE(quiet, kHalf - 180);
    // Two lists (the input and the frame lengths) in two recordings (the attempt's and
    // the run's) double at most a dozen times each from here.
    EXPECT_LE(allocating, 4 * 12);
    EXPECT_LE(most, 4u);
  }
  qf::setLogSink(previous);
}

// ---------------------------------------------------------------- bad recordings

std::string goodRecording() {
  host::Options o;
  o.level = 3;
  const std::string file = tempPath("good.txt");
  o.recordFile = file;
  simulate(o, "0.5 press 0 -1.83\n0.5 drag 0 -1.83\n1 drag 0.5 -1.5\n2 release\n");
  std::string text = readAll(file);
  std::filesystem::remove(file);
  return text;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

struct Bad {
  const char* what;
  std::function<std::string(const std::string&)> damage;
  const char* says;
};

TEST(BadRecordings, EachKindIsRefusedSayingWhatIsWrongAndTheSimulatorGoesOn) {
  const std::string good = goodRecording();
  const std::string header = good.substr(0, good.find("content "));
  const std::vector<Bad> cases = {
      {"cut short", [](const std::string& t) { return t.substr(0, t.size() - 30); }, "cut short"},
      {"a damaged token", [](const std::string& t) { return replaced(t, "input\n", "input\nQ7 "); },
       "'Q7' is not an input the game knows"},
      {"not a recording", [](const std::string&) { return std::string("{\"level\": 3}\n"); },
       "not a recording"},
      {"a future format",
       [](const std::string& t) {
         return replaced(t, "quillfen-recording 1", "quillfen-recording 2");
       },
       "format version 2, newer than this game's (1)"},
      {"a speed the game does not have",
       [](const std::string& t) { return replaced(t, "speed 100", "speed 75"); },
       "played at speed 75 %, not one of the game's speeds"},
      {"a frame of more than a second",
       [](const std::string& t) { return replaced(t, "input\nt1 ", "input\nt61 "); },
       "a frame lasts 1 to 60 ticks"},
      {"an absurd frame count",
       [](const std::string& t) {
         const size_t at = t.find("frames ");
         return t.substr(0, at) + "frames 99999999999" + t.substr(t.find('\n', at));
       },
       "the frame count must be a whole number up to"},
      {"input past its frames",
       [](const std::string& t) { return replaced(t, "input\n", "input\nw99999 "); },
       "goes on past the"},
      {"a start beyond a day",
       [](const std::string& t) { return replaced(t, "clock 60 at 0", "clock 60 at 999999999"); },
       "within a day of game time"},
      {"too big",
       [](const std::string& t) { return t + std::string(host::kMaxRecordingBytes, ' '); },
       "more than the 16777216 a recording may have"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.what);
    host::Recording r;
    std::string error;
    EXPECT_FALSE(host::readRecording(c.damage(good), r, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }

  // Other content: read fine, refused before it is played.
  host::Recording other;
  std::string error;
  ASSERT_TRUE(host::readRecording(good, other, error)) << error;
  other.content = "0123456789abcdef";
  EXPECT_NE(
      host::replayRefusal(other, host::contentHash(QUILLFEN_ASSETS_DIR)).find("other content"),
      std::string::npos);

  // The simulator says which file and what, with status 1.
  const std::string file = tempPath("bad.txt");
  std::ofstream(file) << replaced(good, "speed 100", "speed 85");
  const char* argv[] = {"quillfen-sim", "--replay", file.c_str()};
  std::istringstream in;
  std::ostringstream out, err;
  EXPECT_EQ(sim::simulatorMain(3, argv, in, out, err, true), 1);
  EXPECT_NE(err.str().find(file + ": line 2: it was played at speed 85 %"), std::string::npos)
      << err.str();
  std::ofstream(file) << writeRecording(other);
  std::ostringstream out2, err2;
  EXPECT_EQ(sim::simulatorMain(3, argv, in, out2, err2, true), 1);
  EXPECT_NE(err2.str().find("made with other content"), std::string::npos) << err2.str();
  std::filesystem::remove(file);
}

TEST(BadRecordings, AReplayTakesNoInputButStateLinesAndNoOptionItSets) {
  const std::string file = tempPath("replay-args.txt");
  std::ofstream(file) << goodRecording();
  const std::string script = tempPath("replay-script.txt");
  std::ofstream(script) << "1 state\n2 press 0 0\n";
  std::istringstream in;
  {
    const char* argv[] = {"quillfen-sim", "--replay", file.c_str(), script.c_str()};
    std::ostringstream out, err;
    EXPECT_EQ(sim::simulatorMain(4, argv, in, out, err, true), 2);
    EXPECT_NE(err.str().find("a script may add only 'state' events"), std::string::npos)
        << err.str();
  }
  {
    const char* argv[] = {"quillfen-sim", "--replay", file.c_str(), "--seed", "2"};
    std::ostringstream out, err;
    EXPECT_EQ(sim::simulatorMain(5, argv, in, out, err, true), 2);
    EXPECT_NE(err.str().find("--replay takes no --seed"), std::string::npos) << err.str();
  }
  std::filesystem::remove(file);
  std::filesystem::remove(script);
}

}  // namespace
