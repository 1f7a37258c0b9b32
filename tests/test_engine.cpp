// The engine's lifecycle, timed routines, repeating calls, weak handles and scene files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/game_config.h"
#include "platform/engine_types.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace {

// Builds small qf::World instances, drives them frame by frame by hand and compares what happened
// with exact expected values. Probe and Waiter report through note() into whatever list gEvents
// points to, and the EngineTest fixture points it at its own events vector while a test runs.
// SceneFiles adds a temporary assets directory, so that scene loading runs against real JSON
// files. The order of entries in events is part of what is checked, so an extra or moved note
// breaks the expectations.
std::vector<std::string>* gEvents = nullptr;
void note(const std::string& s) {
  // The pointer is null while no EngineTest exists, and the text is then dropped.
  if (gEvents) gEvents->push_back(s);
}

class Probe : public qf::Behaviour {
 public:
  std::string tag;
  // Held as a handle, so it can read empty; a scene file fills it with an object path such as
  // "B/Box/Lid".
  qf::ObjectRef other;
  int updates = 0;
  std::string me() const { return object().name(); }
  void awake() override { note("awake " + me()); }
  void start() override {
    // The suffix appears only when the handle resolves at start time, which lets a test prove that
    // references were linked before start ran.
    note("start " + me() + (other.get() ? " sees " + other.get()->name() : ""));
  }
  void update() override {
    ++updates;
    note("update " + me());
  }
  void ping() { note("ping " + me()); }
  void pingWith(int n) { note("ping " + me() + " " + std::to_string(n)); }
};

// Steps through waits given in seconds, noting the frame of each resumption.
class Waiter : public qf::Routine {
 public:
  explicit Waiter(std::vector<double> waits) : waits_(std::move(waits)) {}
  // Notes the frame before looking at the waits, so the call that finishes is noted too: three
  // waits give four entries.
  qf::Wait step(qf::World& w) override {
    note("step " + std::to_string(w.clock().frameIndex()));
    if (next_ >= waits_.size()) return qf::Wait::finished();
    return qf::Wait::forSeconds(waits_[next_++]);
  }

 private:
  std::vector<double> waits_;
  size_t next_ = 0;
};

struct EngineTest : ::testing::Test {
  EngineTest() {
    // The Button components in the scene files need the engine's own types; only Probe is added by
    // hand here.
    qf::registerEngineTypes(types);
    types.add<Probe>("Probe", [](qf::TypeBuilder<Probe>& b) {
      // These strings are the keys that scene files use, so renaming one breaks the JSON in the
      // tests below.
      b.field("tag", &Probe::tag).field("other", &Probe::other);
      b.method("ping", &Probe::ping).method("pingWith", &Probe::pingWith);
    });
    // The members are already constructed when this body runs, so the address is that of a live
    // vector.
    gEvents = &events;
  }
  ~EngineTest() override { gEvents = nullptr; }

  // The object gets its name before the component is added, because Probe's notes read the name
  // from the object. The world owns the result, so the reference is good only while that object
  // exists.
  Probe& probe(qf::World& w, const std::string& name, qf::SceneObject* parent = nullptr) {
    auto& o = w.createObject(name, parent);
    auto& p = o.add<Probe>("Probe");
    p.tag = name;
    return p;
  }

  // As a fixture member, the registry outlives the worlds, which are locals of the test bodies.
  qf::TypeRegistry types;
  std::vector<std::string> events;
};

TEST_F(EngineTest, StartsOnceBeforeTheFirstUpdateAndOnlyActiveObjectsGetCalls) {
  qf::World w(types, {}, gameConfig().stage);
  probe(w, "a");
  Probe& b = probe(w, "b");
  Probe& child = probe(w, "child", &b.object());
  // Switched off only after all three probes were added: the awakes of b and child are noted, but
  // their starts are held back.
  b.object().setActive(false);
  w.frame();
  w.frame();
  // child is missing from both frames although only its parent was switched off.
  EXPECT_EQ(events, (std::vector<std::string>{"awake a", "awake b", "awake child", "start a",
                                              "update a", "update a"}));
  events.clear();
  b.object().setActive(true);
  // Both held starts come ahead of all updates of this frame, including that of a, which started
  // long ago.
  w.frame();
  EXPECT_EQ(events, (std::vector<std::string>{"start b", "start child", "update a", "update b",
                                              "update child"}));
  EXPECT_EQ(child.updates, 1);
}

TEST_F(EngineTest, DestructionWaitsForTheEndOfTheFrameAndHandlesThenReadEmpty) {
  qf::World w(types, {}, gameConfig().stage);
  Probe& p = probe(w, "doomed");
  qf::SceneObject& kid = w.createObject("kid", &p.object());
  qf::ObjectRef parentRef(&p.object()), kidRef(&kid);
  qf::Handle<Probe> probeRef(&p);
  w.frame();
  // Only requests the removal; the object, its child and its component go together at the end of
  // the next frame() call.
  w.destroy(p.object());
  EXPECT_TRUE(parentRef.get());  // still there during the frame
  w.frame();
  EXPECT_FALSE(parentRef.get());
  EXPECT_FALSE(kidRef.get());
  EXPECT_FALSE(probeRef.get());
  EXPECT_TRUE(w.roots().empty());
}

TEST(World, EachWorldKeepsItsOwnStateOfTheGamesKinds) {
  struct Tally {
    int count = 0;
  };
  struct Name {
    std::string text = "none";
  };
  qf::TypeRegistry types;
  qf::World first(types, {}, gameConfig().stage);
  qf::World second(types, {}, gameConfig().stage);
  first.context<Tally>().count = 3;
  second.context<Tally>().count = 5;
  first.context<Name>().text = "first";
  // Raises the 3 set above to 4, which works only if context() hands back the same object on each
  // call.
  ++first.context<Tally>().count;
  EXPECT_EQ(first.context<Tally>().count, 4) << "made once, then the same one";
  EXPECT_EQ(second.context<Tally>().count, 5);
  // second has not been asked for a Name before, so the const read below has to create one with
  // its default text.
  const qf::World& seen = second;
  EXPECT_EQ(seen.context<Name>().text, "none") << "made on first use, also when only read";
  EXPECT_EQ(first.context<Name>().text, "first");
  first.frame();
  second.frame();
  EXPECT_EQ(first.clock().frameIndex(), 1u);
  EXPECT_EQ(second.clock().frameIndex(), 1u);
}

TEST_F(EngineTest, FindsOnlyActiveObjectsByTag) {
  qf::World w(types, {}, gameConfig().stage);
  auto& a = w.createObject("a");
  auto& b = w.createObject("b");
  auto& c = w.createObject("c", &b);
  a.setTag("obstacle");
  c.setTag("obstacle");
  EXPECT_EQ(w.findActiveWithTag("obstacle").size(), 2u);
  // c itself stays switched on, but it sits under b and so drops out of the search: two matches
  // become one.
  b.setActive(false);
  EXPECT_EQ(w.findActiveWithTag("obstacle").size(), 1u);
}

TEST_F(EngineTest, CloneKeepsScaleAndChildrenWithIdentityRotationAtTheTopLevel) {
  qf::World w(types, {}, gameConfig().stage);
  auto& holder = w.createObject("holder");
  // The template is inactive through its holder, while the clone has no parent and therefore comes
  // out active.
  holder.setActive(false);
  auto& templ = w.createObject("wave", &holder);
  templ.setLocalScale({2, 3, 1});
  // A rotation other than identity, so that the check on the clone shows it is replaced, unlike
  // the scale, which is copied.
  templ.setLocalRotation(qf::angleAxis(40, {0, 0, 1}));
  w.createObject("part0", &templ).setTag("obstacle");
  w.createObject("part1", &templ);
  qf::SceneObject& clone = w.instantiate(templ, {1, 5.7f, 0});
  EXPECT_EQ(clone.parent(), nullptr);
  EXPECT_TRUE(clone.activeInHierarchy());
  EXPECT_EQ(clone.position(), (qf::Vec3{1, 5.7f, 0}));
  EXPECT_EQ(clone.localRotation(), qf::Quat::identity());
  EXPECT_EQ(clone.localScale(), (qf::Vec3{2, 3, 1}));
  ASSERT_EQ(clone.childCount(), 2u);
  EXPECT_EQ(clone.child(0)->tag(), "obstacle");
  // The clone has two children, so index 3 is out of range and gives null.
  EXPECT_EQ(clone.child(3), nullptr);
}

TEST_F(EngineTest, RoutineRunsItsFirstStepInsideTheStartCallAndWaitsLandOnExactFrames) {
  for (int fps : {30, 60, 120}) {
    events.clear();
    qf::World w(types, {}, gameConfig().stage, fps);
    auto& host = w.createObject("host");
    w.frame();  // frame 1
    w.startRoutine(host, std::make_unique<Waiter>(std::vector<double>{0.5, 1.7, 5.0}));
    ASSERT_EQ(events, std::vector<std::string>{"step 1"}) << fps;
    // Eight seconds of frames cover the 7.2 seconds of waits, leaving time for the routine to
    // finish and be removed.
    for (int i = 0; i < 8 * fps; ++i) w.frame();
    const int f = fps;
    // Each wait counts from the frame of the step that asked for it. At 60 fps the steps fall on
    // frames 1, 31, 133 and 433. Multiplying by 17 before dividing by 10 keeps the integers exact
    // at all three rates.
    EXPECT_EQ(events,
              (std::vector<std::string>{"step 1", "step " + std::to_string(1 + f / 2),
                                        "step " + std::to_string(1 + f / 2 + f * 17 / 10),
                                        "step " + std::to_string(1 + f / 2 + f * 17 / 10 + 5 * f)}))
        << fps;
    EXPECT_EQ(w.routineCount(), 0u);
  }
}

TEST_F(EngineTest, AWaitEndsInTheFirstFrameAtOrAfterItsTime) {
  struct Case {
    int fps;
    double wait;
    int frames;  // after the frame that asked
  };
  // 4.6 s at 144 fps is 662.4 frames, so the wait ends in the 663rd; the other products are whole
  // and must not slip by a frame through rounding.
  const Case cases[] = {
      {144, 4.6, 663}, {60, 1.7, 102}, {60, 0.5, 30}, {144, 1.0, 144}, {1'000'000, 1.7, 1'700'000}};
  for (const Case& c : cases) {
    events.clear();
    qf::World w(types, {}, gameConfig().stage, c.fps);
    auto& host = w.createObject("host");
    w.frame();  // frame 1
    w.startRoutine(host, std::make_unique<Waiter>(std::vector<double>{c.wait}));
    if (c.fps > 1000) {
      // Advances many ticks in one call that counts as a single frame. The calls here are frames
      // 1, 2 and 3, hence the expected "step 3" at this rate.
      w.frame(c.frames - 1);
      EXPECT_EQ(events.size(), 1u) << "one tick early";
      w.frame(1);
    } else {
      for (int i = 0; i < c.frames; ++i) w.frame();
    }
    EXPECT_EQ(events.back(), "step " + std::to_string(c.fps > 1000 ? 3 : 1 + c.frames))
        << c.fps << " fps, " << c.wait << " s";
  }
}

TEST_F(EngineTest, RoutinesEndWhenTheHostIsDeactivatedStoppedOrRemoved) {
  qf::World w(types, {}, gameConfig().stage);
  auto& parent = w.createObject("parent");
  auto& host = w.createObject("host", &parent);
  auto& other = w.createObject("other");
  auto start = [&](qf::SceneObject& h) {
    // Three waits of a second each keep the routine unfinished while the counts just after it are
    // checked.
    w.startRoutine(h, std::make_unique<Waiter>(std::vector<double>{1, 1, 1}));
  };
  start(host);
  start(other);
  EXPECT_EQ(w.routineCount(), 2u);
  parent.setActive(false);  // deactivating a parent ends the child's routines
  EXPECT_EQ(w.routineCount(&host), 0u);
  parent.setActive(true);
  start(host);
  w.stopAllRoutines(host);
  EXPECT_EQ(w.routineCount(&host), 0u);
  w.destroy(other);
  for (int i = 0; i < 200; ++i) w.frame();
  EXPECT_EQ(w.routineCount(), 0u);
  // A routine cannot start on an inactive host.
  events.clear();
  // Only the parent is switched off, and that is enough to make the host inactive; even the
  // immediate first step must not run.
  parent.setActive(false);
  start(host);
  EXPECT_TRUE(events.empty());
}

TEST_F(EngineTest, RepeatingCallsKeepTheirScheduleUntilCancelled) {
  qf::World w(types, {}, gameConfig().stage);
  Probe& p = probe(w, "p");
  std::vector<uint64_t> frames;
  // Scheduled before any frame has run, so one second is frame 60 and each repeat comes 360 frames
  // later: 60, 420, 780.
  w.invokeRepeating(p, "tick", 1.0, 6.0, [&] { frames.push_back(w.clock().frameIndex()); });
  for (int i = 0; i < 60 * 14; ++i) w.frame();
  EXPECT_EQ(frames, (std::vector<uint64_t>{60, 420, 780}));
  w.cancelInvoke(p, "tick");
  EXPECT_FALSE(w.isInvoking(p, "tick"));
  // Runs on to frame 1260, past frame 1140, where a fourth call would have fallen.
  for (int i = 0; i < 60 * 7; ++i) w.frame();
  EXPECT_EQ(frames.size(), 3u);
}

// ---- scene files

struct SceneFiles : EngineTest {
  SceneFiles() {
    // The test's name in the path keeps the tests of this fixture out of each other's files.
    dir = std::filesystem::temp_directory_path() /
          ("quillfen-scenes-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "parts");
  }
  ~SceneFiles() override { std::filesystem::remove_all(dir); }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before a load reads it. The subdirectory must already exist.
  void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
  std::filesystem::path dir;
};

TEST_F(SceneFiles, LoadsObjectsFieldsIncludesAndButtonsThenStartsEverything) {
  write("parts/box.json", R"({"name": "Box", "tag": "obstacle", "children": [{"name": "Lid"}]})");
  // A refers to an object that is listed after it and comes from an included file, so paths can
  // only be resolved once the whole scene is built.
  write("scenes/Main.json", R"({"objects": [
    {"name": "A", "components": [{"type": "Probe", "tag": "a", "other": "B/Box/Lid"}]},
    {"name": "B", "position": [1, 2], "children": [{"include": "parts/box.json", "position": [0, 1, 0]}]},
    {"name": "Btn", "components": [{"type": "Button", "rect": [0, 0, 10, 10],
       "onClick": [{"target": "A", "call": "Probe.pingWith", "arg": 7}, {"target": "A", "call": "Probe.ping"}]}]}
  ]})");
  qf::World w(types, {}, gameConfig().stage);
  w.setAssetsDir(dir.string());
  std::string error;
  ASSERT_TRUE(w.loadSceneNow("Main", &error)) << error;
  // No frame has run yet: loading alone wakes and starts the probe.
  EXPECT_EQ(events, (std::vector<std::string>{"awake A", "start A sees Lid"}));
  EXPECT_EQ(w.findByName("A")->getComponent<Probe>()->tag, "a");
  qf::SceneObject* box = w.findByPath("B/Box");
  ASSERT_TRUE(box);
  EXPECT_EQ(box->tag(), "obstacle");
  // B stands at (1, 2) with z left at 0, and the include entry adds the local offset (0, 1, 0).
  EXPECT_EQ(box->position(), (qf::Vec3{1, 3, 0}));
  events.clear();
  w.click(*w.findByName("Btn")->getComponent<qf::Button>());
  // The actions run in the order listed, with 7 from the file passed as the int argument.
  EXPECT_EQ(events, (std::vector<std::string>{"ping A 7", "ping A"}));
}

TEST_F(SceneFiles, BadContentIsReportedWithFileObjectAndFieldAndTheSceneStays) {
  struct Case {
    std::string scene;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})",
       "scenes/Bad.json: object 'X': unknown component type 'Nope'"},
      {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "tga": "a"}]}]})",
       "scenes/Bad.json: object 'X': Probe field 'tga': unknown field"},
      {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "other": "Y/Z"}]}]})",
       "scenes/Bad.json: object 'X': Probe field 'other': no object has the path 'Y/Z'"},
      {R"({"objects": [{"name": "X", "components": [{"type": "Probe", "tag": 3}]}]})",
       "scenes/Bad.json: object 'X': Probe field 'tag': expected a string, got a number"},
      {R"({"objects": [{"name": "X", "postion": [0, 0]}]})",
       "scenes/Bad.json: object 'X': unknown key 'postion'"},
      {R"({"objects": [{"name": "X", "include": "../secret.json"}]})",
       "scenes/Bad.json: \"include\" must be a relative path inside assets/"},
      {R"({"objects": [ {"name": )", "scenes/Bad.json: not valid JSON"},
  };
  for (const Case& c : cases) {
    // Good is loaded first in each round, so that there is a current scene for the failed load to
    // leave in place.
    write("scenes/Good.json", R"({"objects": [{"name": "Kept"}]})");
    write("scenes/Bad.json", c.scene);
    qf::World w(types, {}, gameConfig().stage);
    w.setAssetsDir(dir.string());
    std::string error;
    ASSERT_TRUE(w.loadSceneNow("Good", &error)) << error;
    EXPECT_FALSE(w.loadSceneNow("Bad", &error));
    // Searches for the expected text within the message, which may therefore say more around it.
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_TRUE(w.findByName("Kept")) << "a failed load keeps the current scene";
    EXPECT_EQ(w.sceneName(), "Good");
  }
  qf::World w(types, {}, gameConfig().stage);
  w.setAssetsDir(dir.string());
  std::string error;
  // Good.json exists at that place from the loop above, so the refusal comes from the form of the
  // name and not from a missing file.
  EXPECT_FALSE(w.loadSceneNow("../scenes/Good", &error));
  EXPECT_FALSE(w.loadSceneNow("Missing", &error));
  EXPECT_NE(error.find("scenes/Missing.json: cannot be read"), std::string::npos) << error;
}

TEST_F(SceneFiles, ObjectsMarkedToSurviveOutliveASceneLoad) {
  write("scenes/One.json", R"({"objects": [{"name": "Keeper"}, {"name": "Gone"}]})");
  write("scenes/Two.json", R"({"objects": [{"name": "New"}]})");
  qf::World w(types, {}, gameConfig().stage);
  w.setAssetsDir(dir.string());
  ASSERT_TRUE(w.loadSceneNow("One"));
  w.findByName("Keeper")->setSurviveLoads(true);
  // Taken before the switch, because afterwards the object can no longer be looked up by name.
  qf::ObjectRef gone(w.findByName("Gone"));
  // Unlike loadSceneNow, this only queues the change, so the name still reads "One" until a frame
  // has ended.
  w.loadScene("Two");
  EXPECT_EQ(w.sceneName(), "One");  // takes effect at the end of the frame
  w.frame();
  EXPECT_EQ(w.sceneName(), "Two");
  EXPECT_TRUE(w.findByName("Keeper"));
  EXPECT_TRUE(w.findByName("New"));
  EXPECT_FALSE(gone.get());
}

}  // namespace
