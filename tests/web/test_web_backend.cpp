// The browser backend's portable parts, natively: the settings store over a storage that
// can refuse, the drawing commands the page replays, and the one-finger pointer.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/game_config.h"
#include "platform/diagnostics.h"
#include "platform/log.h"
#include "platform/render/letterbox.h"
#include "platform/web/canvas_painter.h"
#include "platform/web/frame_time.h"
#include "platform/web/web_pointer.h"
#include "platform/web/web_settings.h"
#include "tests/log_capture.h"

namespace {

// A browser's localStorage as the store sees it; it can be told to refuse.
class FakeStorage : public qf::StringStorage {
 public:
  // A missing key and a refusal both return nullopt; only the refusal fills `error`, so that text
  // is what tells an empty store from a closed one.
  std::optional<std::string> read(const std::string& key, std::string& error) override {
    ++reads;
    if (refuseReads) {
      error = "SecurityError: The operation is insecure.";
      return std::nullopt;
    }
    auto it = items.find(key);
    if (it == items.end()) return std::nullopt;
    return it->second;
  }
  // Refused attempts count in `writes` too, which is what lets a test show that the store gave up
  // after its first failure.
  bool write(const std::string& key, const std::string& value, std::string& error) override {
    ++writes;
    if (refuseWrites) {
      error = "QuotaExceededError: The quota has been exceeded.";
      return false;
    }
    items[key] = value;
    return true;
  }

  std::map<std::string, std::string> items;
  bool refuseReads = false, refuseWrites = false;
  int reads = 0, writes = 0;
};

using testlog::LogCapture;

TEST(WebSettings, KeepsEveryChangeAsOneJsonObjectAndReadsItBack) {
  FakeStorage storage;
  {
    qf::WebSettings settings(storage, gameConfig().webStorageKey);
    settings.setInt("sound", 1);
    settings.setInt("Quillfen_Level_highestScore_1", 42);
    EXPECT_TRUE(settings.persistent());
  }
  // The comparison is on exact text: no spaces, and keys in byte order rather than the order they
  // were set, so 'Q' (0x51) comes before 's' (0x73).
  EXPECT_EQ(storage.items.at("quillfen.settings"),
            R"({"Quillfen_Level_highestScore_1":42,"sound":1})");
  qf::WebSettings reloaded(storage, gameConfig().webStorageKey);
  EXPECT_EQ(reloaded.getInt("Quillfen_Level_highestScore_1", 0), 42);
  EXPECT_EQ(reloaded.getInt("sound", 0), 1);
  EXPECT_EQ(reloaded.getInt("missing", 7), 7);
}

// Private mode refuses at once, a full quota only on the first write: either way the game
// keeps its values for the session, and the log says so once.
TEST(WebSettings, RefusedStorageLeavesAMemoryStoreAndOneLogLine) {
  struct Case {
    const char* name;
    bool refuseReads, refuseWrites;
    const char* why;
  };
  // With reads refused, the expected reason is the text from `read`, so the store has to meet that
  // refusal before it tries a write. With only writes refused, the read finds no key and reports
  // nothing, and the first save brings the quota error.
  for (const Case& c : {Case{"private mode", true, true, "SecurityError"},
                        Case{"full quota", false, true, "QuotaExceededError"}}) {
    SCOPED_TRACE(c.name);
    FakeStorage storage;
    storage.refuseReads = c.refuseReads;
    storage.refuseWrites = c.refuseWrites;
    LogCapture log;
    qf::WebSettings settings(storage, gameConfig().webStorageKey);
    settings.setInt("sound", 1);
    settings.setInt("Quillfen_Level_is_Unlocked_1", 1);
    settings.setInt("sound", 0);
    EXPECT_FALSE(settings.persistent());
    EXPECT_EQ(settings.getInt("sound", 5), 0);
    EXPECT_EQ(settings.getInt("Quillfen_Level_is_Unlocked_1", 0), 1);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(c.why), std::string::npos) << log.lines[0];
    EXPECT_EQ(log.lines[0].rfind("settings: ", 0), 0u);
    // Once refused, the store stops asking the browser.
    EXPECT_LE(storage.writes, 1);
  }
}

TEST(WebSettings, DamagedStoredTextIsKeptAsideAndTheGameStartsFromDefaults) {
  // Four kinds of damage: an object cut short, valid JSON that is not an object, a value that is
  // not a number, and 4294967296, which is 2^32 and so one more than 32 bits can hold. One bad
  // value is enough for the whole text to be set aside.
  for (const std::string& damaged :
       {std::string("{\"sound\": 1"), std::string("[1, 2]"), std::string("{\"sound\": \"on\"}"),
        std::string("{\"sound\": 4294967296}")}) {
    SCOPED_TRACE(damaged);
    FakeStorage storage;
    storage.items["quillfen.settings"] = damaged;
    LogCapture log;
    qf::WebSettings settings(storage, gameConfig().webStorageKey);
    EXPECT_TRUE(settings.all().empty());
    EXPECT_TRUE(settings.persistent());
    EXPECT_EQ(storage.items.at("quillfen.settings.damaged"), damaged);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("damaged"), std::string::npos) << log.lines[0];
    settings.setInt("sound", 1);
    EXPECT_EQ(storage.items.at("quillfen.settings"), R"({"sound":1})");
  }
}

// Later damage moves the earlier copies down a slot: the newest three are kept.
TEST(WebSettings, TheNewestThreeDamagedCopiesAreKept) {
  FakeStorage storage;
  LogCapture log;
  // Each turn plants text that is not JSON and opens a store, whose constructor moves it aside.
  // After three turns the slots hold 3, 2, 1; the fourth shifts them to 4, 3, 2 and "damage 1"
  // drops out.
  for (int damage = 1; damage <= 4; ++damage) {
    storage.items["quillfen.settings"] = "damage " + std::to_string(damage);
    qf::WebSettings settings(storage, gameConfig().webStorageKey);
  }
  EXPECT_EQ(storage.items.at("quillfen.settings.damaged"), "damage 4");
  EXPECT_EQ(storage.items.at("quillfen.settings.damaged-2"), "damage 3");
  EXPECT_EQ(storage.items.at("quillfen.settings.damaged-3"), "damage 2");
  EXPECT_EQ(storage.items.count("quillfen.settings.damaged-4"), 0u);
  EXPECT_EQ(log.lines.size(), 4u);
}

// Two tabs share the storage: a save merges what the other stored, and the page's storage
// event brings the other tab's values in at once.
TEST(WebSettings, TwoTabsKeepEachOthersProgress) {
  FakeStorage storage;
  qf::WebSettings a(storage, gameConfig().webStorageKey, gameConfig().settingsMerge);
  qf::WebSettings b(storage, gameConfig().webStorageKey, gameConfig().settingsMerge);
  a.setInt("Quillfen_Level_is_Unlocked_1", 1);
  a.setInt("Quillfen_Level_highestScore_1", 60);
  b.setInt("sound", 1);
  // The stored score is already 60, and the merge given to both stores must keep it over b's 12.
  b.setInt("Quillfen_Level_highestScore_1", 12);
  EXPECT_EQ(storage.items.at("quillfen.settings"),
            R"({"Quillfen_Level_highestScore_1":60,"Quillfen_Level_is_Unlocked_1":1,"sound":1})");
  // b learnt this while merging for its own saves. a has saved nothing since b set the sound, so
  // it still answers with its fallback.
  EXPECT_EQ(b.getInt("Quillfen_Level_is_Unlocked_1", 0), 1);
  EXPECT_EQ(a.getInt("sound", 0), 0) << "until the storage event";
  a.storedElsewhere();
  EXPECT_EQ(a.all(), b.all());
  // Damaged text found at a save is kept aside, and this tab's values saved.
  LogCapture log;
  // Cut-short text offers nothing to merge with, so the save falls back on what a holds: the 60
  // and the unlocked level it already knew, plus the new sound value of 0.
  storage.items["quillfen.settings"] = "{\"sound\"";
  a.setInt("sound", 0);
  EXPECT_EQ(storage.items.at("quillfen.settings.damaged"), "{\"sound\"");
  EXPECT_EQ(storage.items.at("quillfen.settings"),
            R"({"Quillfen_Level_highestScore_1":60,"Quillfen_Level_is_Unlocked_1":1,"sound":0})");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(
      log.lines[0].find("kept them as 'quillfen.settings.damaged' and saving this tab's values"),
      std::string::npos)
      << log.lines[0];
}

// A reader for the command list, as the page walks it.
struct Reader {
  const std::vector<uint32_t>& w;
  size_t at = 0;
  // `at` throws past the end, so a list that is too short fails the test instead of reading stray
  // memory.
  uint32_t word() { return w.at(at++); }
  float number() { return qf::CanvasPainter::number(word()); }
  bool done() const { return at == w.size(); }
};

TEST(CanvasPainter, RecordsShapesTextAndClipsInTheOrderDrawn) {
  qf::CanvasPainter painter;
  painter.clear({0, 0, 0, 255});
  painter.setClip(qf::Rect{1, 2, 3, 4});
  painter.polygon({{0, 0}, {10, 0}, {10, 10}}, qf::rgba(0x11223344));
  painter.polygonGradient({{0, 0}, {4, 0}, {4, 8}, {0, 8}}, qf::rgba(0xff0000ff),
                          qf::rgba(0x0000ffff), 0, 8);
  painter.ellipse({5, 6}, 2, 3, qf::rgba(0x00ff00ff));
  painter.text("Level 1\nGo", {10, 20, 100, 40}, 28, qf::rgba(0xffffffff), qf::TextAlign::Left,
               {1, 2});
  painter.textOutlined("60", {5, 6, 70, 30}, 20, qf::rgba(0xffe066ff), qf::TextAlign::Right, {1, 1},
                       qf::rgba(0x0b1020ff), 2.5f);
  painter.setClip(std::nullopt);

  Reader r{painter.commands()};
  using P = qf::CanvasPainter;
  EXPECT_EQ(r.word(), P::kClear);
  // Colours travel as one word, red in the top byte and alpha in the lowest: {0, 0, 0, 255} is
  // 0x000000ff.
  EXPECT_EQ(r.word(), 0x000000ffu);
  EXPECT_EQ(r.word(), P::kClip);
  EXPECT_EQ(r.number(), 1);
  EXPECT_EQ(r.number(), 2);
  EXPECT_EQ(r.number(), 3);
  EXPECT_EQ(r.number(), 4);
  EXPECT_EQ(r.word(), P::kPolygon);
  // A polygon is its point count, its colour, then x and y for each point: here 3 points and so 6
  // numbers.
  EXPECT_EQ(r.word(), 3u);
  EXPECT_EQ(r.word(), 0x11223344u);
  for (float expected : {0.f, 0.f, 10.f, 0.f, 10.f, 10.f}) EXPECT_EQ(r.number(), expected);
  EXPECT_EQ(r.word(), P::kGradient);
  EXPECT_EQ(r.word(), 4u);
  EXPECT_EQ(r.word(), 0xff0000ffu);
  EXPECT_EQ(r.word(), 0x0000ffffu);
  EXPECT_EQ(r.number(), 0);
  EXPECT_EQ(r.number(), 8);
  r.at += 8;
  EXPECT_EQ(r.word(), P::kEllipse);
  for (float expected : {5.f, 6.f, 2.f, 3.f}) EXPECT_EQ(r.number(), expected);
  EXPECT_EQ(r.word(), 0x00ff00ffu);
  EXPECT_EQ(r.word(), 0x00ff00ffu);
  EXPECT_EQ(r.word(), P::kText);
  // The command holds only an index; the text itself, line break included, is in `strings()`.
  EXPECT_EQ(painter.strings().at(r.word()), "Level 1\nGo");
  for (float expected : {10.f, 20.f, 100.f, 40.f, 28.f}) EXPECT_EQ(r.number(), expected);
  EXPECT_EQ(r.word(), 0xffffffffu);
  EXPECT_EQ(r.word(), 0u);  // left, +1
  EXPECT_EQ(r.number(), 1);
  EXPECT_EQ(r.number(), 2);
  // Outlined: one command that the page strokes, not eight copies.
  EXPECT_EQ(r.word(), P::kTextOutlined);
  EXPECT_EQ(painter.strings().at(r.word()), "60");
  for (float expected : {5.f, 6.f, 70.f, 30.f, 20.f}) EXPECT_EQ(r.number(), expected);
  EXPECT_EQ(r.word(), 0xffe066ffu);
  EXPECT_EQ(r.word(), 2u);  // right, +1
  EXPECT_EQ(r.number(), 1);
  EXPECT_EQ(r.number(), 1);
  EXPECT_EQ(r.word(), 0x0b1020ffu);
  EXPECT_EQ(r.number(), 2.5f);
  EXPECT_EQ(r.word(), P::kUnclip);
  EXPECT_TRUE(r.done());
}

// Colours whose words are NaN patterns as floats must arrive bit for bit.
TEST(CanvasPainter, ColourWordsSurviveWhateverTheyAreAsFloats) {
  qf::CanvasPainter painter;
  // As a float, 0x7f800001 is a signalling NaN; a copy through a floating-point register may
  // quieten it to 0x7fc00001, which as a colour has a different green byte.
  for (uint32_t word : {0xffc00001u, 0x7f800001u, 0xffffffffu, 0x7fc00000u}) {
    painter.reset();
    painter.clear(qf::rgba(word));
    ASSERT_EQ(painter.commands().size(), 2u);
    EXPECT_EQ(painter.commands()[1], word);
  }
}

TEST(CanvasPainter, SkipsWhatCannotBeSeenAndHandsTheListOverOnFlush) {
  std::vector<size_t> handed;
  qf::CanvasPainter painter(
      [&](const qf::CanvasPainter& p) { handed.push_back(p.commands().size()); });
  painter.polygon({{0, 0}, {1, 0}, {1, 1}}, qf::rgba(0xffffff00));  // transparent
  painter.polygon({{0, 0}, {1, 0}}, qf::rgba(0xffffffff));          // not a polygon
  painter.text("", {0, 0, 10, 10}, 12, qf::rgba(0xffffffff), qf::TextAlign::Centre, {1, 1});
  painter.ellipse({0, 0}, 0, 4, qf::rgba(0xffffffff));
  EXPECT_TRUE(painter.commands().empty());
  painter.flush();
  EXPECT_TRUE(handed.empty()) << "nothing to hand over";
  // A gradient of one colour is an ordinary polygon.
  painter.polygonGradient({{0, 0}, {1, 0}, {1, 1}}, qf::rgba(0x123456ff), qf::rgba(0x123456ff), 0,
                          1);
  EXPECT_EQ(painter.commands().front(), qf::CanvasPainter::kPolygon);
  painter.flush();
  // Nine words: the command, the count, one colour and 3 x 2 coordinates. As a gradient it would
  // have been twelve, with a second colour and two heights.
  EXPECT_EQ(handed, std::vector<size_t>{9});
  EXPECT_TRUE(painter.commands().empty());
}

TEST(CanvasPainter, PicturesTheBrowserCannotShowAreRefused) {
  qf::CanvasPainter painter;
  EXPECT_FALSE(painter.image("/assets/art/leaf.png", {0, 0, 4, 4}, qf::rgba(0xffffffff)));
  painter.imageAvailable = [](const std::string& file) { return file == "/assets/art/leaf.png"; };
  EXPECT_FALSE(painter.image("/assets/art/none.png", {0, 0, 4, 4}, qf::rgba(0xffffffff)));
  EXPECT_TRUE(painter.commands().empty());
  EXPECT_TRUE(painter.image("/assets/art/leaf.png", {0, 0, 4, 4}, qf::rgba(0xffffffff)));
  EXPECT_EQ(painter.commands().front(), qf::CanvasPainter::kImage);
  EXPECT_EQ(painter.strings(), std::vector<std::string>{"/assets/art/leaf.png"});
}

// A phone window twice as tall as wide at pixel ratio 3: the 450 x 800 picture fills the
// width and has bars above and below.
qf::Letterbox phone() { return qf::Letterbox::fit(gameConfig().stage, 1200, 2400, 400, 800); }

TEST(WebPointer, OneFingerDrivesThePointerInCanvasPixels) {
  qf::WebPointer pointer;
  const qf::Letterbox box = phone();
  using Ph = qf::WebPointer::Phase;
  using K = qf::PointerEvent::Kind;
  // The picture is 400 x 711.1 CSS pixels, 44.4 below the top.
  auto down = pointer.handle(Ph::Down, 7, {200, 400}, box);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->kind, K::Down);
  // One CSS pixel is 450 / 400 = 1.125 canvas pixels: x is 200 x 1.125 = 225 and y is (400 - 44.4)
  // x 1.125 = 400.
  EXPECT_NEAR(down->canvas.x, 225, 0.01);
  EXPECT_NEAR(down->canvas.y, 400, 0.01);
  // The page's finger number, 7, is not passed on; the events carry small numbers given out in
  // order of pressing, 0 and then 1.
  EXPECT_EQ(down->id, 0);
  auto second = pointer.handle(Ph::Down, 8, {100, 100}, box);
  ASSERT_TRUE(second) << "a second finger is a pointer of its own";
  EXPECT_EQ(second->id, 1);
  auto move = pointer.handle(Ph::Move, 7, {500, -50}, box);
  ASSERT_TRUE(move);
  EXPECT_EQ(move->id, 0);
  // Unclamped, x would be 500 x 1.125 = 562.5 and y would be negative. A finger that went down
  // inside the picture keeps reporting after it leaves it.
  EXPECT_EQ(move->canvas.x, 450) << "held at the picture's edge";
  EXPECT_EQ(move->canvas.y, 0);
  auto up = pointer.handle(Ph::Up, 7, {200, 400}, box);
  ASSERT_TRUE(up);
  EXPECT_EQ(up->kind, K::Up);
  EXPECT_EQ(up->id, 0);
  auto secondUp = pointer.handle(Ph::Up, 8, {100, 100}, box);
  ASSERT_TRUE(secondUp);
  EXPECT_EQ(secondUp->id, 1);
  EXPECT_FALSE(pointer.held());
  EXPECT_FALSE(pointer.handle(Ph::Move, 7, {200, 400}, box)) << "nothing after the release";
}

TEST(WebPointer, ACancelIsAReleaseWhereThePointerLastWas) {
  qf::WebPointer pointer;
  const qf::Letterbox box = phone();
  using Ph = qf::WebPointer::Phase;
  ASSERT_TRUE(pointer.handle(Ph::Down, 1, {200, 400}, box));
  ASSERT_TRUE(pointer.handle(Ph::Move, 1, {100, 300}, box));
  // The position sent with a cancel, {0, 0} here, is not used. The release comes at the last move
  // instead: 100 x 1.125 = 112.5 and (300 - 44.4) x 1.125 = 287.5.
  auto cancel = pointer.handle(Ph::Cancel, 1, {0, 0}, box);
  ASSERT_TRUE(cancel);
  EXPECT_EQ(cancel->kind, qf::PointerEvent::Kind::Up);
  EXPECT_NEAR(cancel->canvas.x, 112.5, 0.01);
  EXPECT_NEAR(cancel->canvas.y, 287.5, 0.01);
  EXPECT_FALSE(pointer.held());
  EXPECT_FALSE(pointer.handle(Ph::Cancel, 1, {0, 0}, box)) << "a second cancel is nothing";
}

TEST(WebPointer, APressInTheBarsIsIgnored) {
  qf::WebPointer pointer;
  const qf::Letterbox box = phone();
  // The picture spans 44.4 to 755.6 down the window: 20 falls in the upper bar and 790 in the
  // lower, while the 50 tried last is just inside. The ignored presses leave no finger held, so
  // the same finger can press again.
  EXPECT_FALSE(pointer.handle(qf::WebPointer::Phase::Down, 1, {200, 20}, box));
  EXPECT_FALSE(pointer.handle(qf::WebPointer::Phase::Down, 1, {200, 790}, box));
  EXPECT_FALSE(pointer.held());
  EXPECT_TRUE(pointer.handle(qf::WebPointer::Phase::Down, 1, {200, 50}, box));
}

}  // namespace

namespace {

TEST(FrameTime, RealTimeIsClampedSoAStallNeverThrowsTheGameAhead) {
  struct Case {
    double previous, now;
    int64_t micros;
  };
  // Times come in as milliseconds and leave as microseconds, rounded: 16.667 becomes 16667. No
  // time passed, or a clock that ran backwards, still gives 1, a whole minute is cut to 50000, and
  // an infinite time (1.0 / 0.0) gives the 16667 of one frame at 60 a second.
  for (const Case& c :
       {Case{1000, 1016.667, 16667}, Case{1000, 1008.333, 8333}, Case{1000, 1000, 1},
        Case{1000, 990, 1}, Case{1000, 61000, 50000}, Case{0, 1.0 / 0.0, 16667}}) {
    SCOPED_TRACE(c.now);
    EXPECT_EQ(qf::frameMicros(c.previous, c.now), c.micros);
  }
}

}  // namespace

#include <nlohmann/json.hpp>

#include "platform/engine_types.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/sprite_catalogue.h"
#include "platform/shape.h"
#include "platform/world.h"

namespace {

// The fill colours of the polygons in a command list, in order (and the string indices
// of the kept pictures it forgets).
std::vector<uint32_t> fills(const std::vector<uint32_t>& words,
                            std::vector<uint32_t>* forgotten = nullptr) {
  std::vector<uint32_t> out;
  // The list carries no lengths, so each case has to step over exactly the words its command owns.
  // One word too few or too many and a coordinate is taken for the next command.
  Reader r{words};
  while (!r.done()) {
    switch (r.word()) {
      case qf::CanvasPainter::kClear:
        r.at += 1;
        break;
      case qf::CanvasPainter::kClip:
        r.at += 4;
        break;
      case qf::CanvasPainter::kUnclip:
        break;
      case qf::CanvasPainter::kPolygon: {
        const uint32_t n = r.word();
        out.push_back(r.word());
        r.at += 2 * n;
        break;
      }
      case qf::CanvasPainter::kGradient: {
        const uint32_t n = r.word();
        out.push_back(r.word());
        r.at += 3 + 2 * n;  // bottom, y0, y1, the points
        break;
      }
      case qf::CanvasPainter::kEllipse:
        r.at += 6;
        break;
      case qf::CanvasPainter::kText:
        r.at += 10;
        break;
      case qf::CanvasPainter::kImage:
        r.at += 6;
        break;
      case qf::CanvasPainter::kKeptBegin:
        r.at += 3;
        break;
      case qf::CanvasPainter::kKeptEnd:
        break;
      case qf::CanvasPainter::kKeptDraw:
        r.at += 4;
        break;
      case qf::CanvasPainter::kKeptForget:
        if (forgotten) forgotten->push_back(r.w.at(r.at));
        r.at += 1;
        break;
      // The length of an unknown command is unknown too, so the walk cannot go on; what was found
      // so far is returned with the failure.
      default:
        ADD_FAILURE() << "unknown command";
        return out;
    }
  }
  return out;
}

// Backgrounds are painted once into a picture the page keeps, then only copied; one that
// covers the game's picture is marked so the page fills the screen around it. A size
// that is not a whole number of pixels is kept at the whole pixels it touches.
TEST(CanvasPainter, KeptPicturesArePaintedOnceThenCopied) {
  qf::SpriteCatalogue sprites;
  sprites.load(
      nlohmann::json::parse(
          R"({"sprites": {"bg": [{"kind": "rect", "top": "#102030", "bottom": "#405060"}]}})"),
      "test");
  std::vector<uint32_t> words;
  std::vector<std::string> strings;
  qf::CanvasPainter painter([&](const qf::CanvasPainter& p) {
    // Copied inside the callback because the painter empties its list after a flush.
    words = p.commands();
    strings = p.strings();
  });
  painter.enableKeptPictures(true);
  painter.setPictureArea(qf::Rect{10, 20.5f, 780, 1386.5f});
  using P = qf::CanvasPainter;

  sprites.draw(painter, "bg", 10, 20.5f, 780, 1386.5f, 1.7f, {255, 255, 255, 255});
  painter.flush();
  ASSERT_GE(words.size(), 10u);
  EXPECT_EQ(words[0], P::kKeptBegin);
  const std::string key = strings.at(words[1]);
  EXPECT_EQ(words[2], 780u);
  EXPECT_EQ(words[3], 1387u) << "20.5 + 1386.5 ends at 1407: whole pixels 20 to 1407";
  // Takes off the four words of the opening (command, string index, width, height) and the six at
  // the end (the closing command and the five of the copy); what is left is the painting itself.
  EXPECT_EQ(fills({words.begin() + 4, words.end() - 6}), std::vector<uint32_t>{0x102030ff});
  const std::vector<uint32_t> copy(words.end() - 6, words.end());
  EXPECT_EQ(copy[0], P::kKeptEnd);
  EXPECT_EQ(copy[1], P::kKeptDraw);
  EXPECT_EQ(P::number(copy[3]), 10);
  EXPECT_EQ(P::number(copy[4]), 20);
  EXPECT_EQ(copy[5], 1u) << "it covers the game's picture";

  sprites.draw(painter, "bg", 10, 20.5f, 780, 1386.5f, 1.7f, {255, 255, 255, 255});
  painter.flush();
  ASSERT_EQ(words.size(), 5u) << "the second time it is only copied";
  EXPECT_EQ(words[0], P::kKeptDraw);
  EXPECT_EQ(strings.at(words[1]), key);

  // Tinted, it is painted where it goes; smaller, it is not marked.
  sprites.draw(painter, "bg", 10, 20, 780, 1387, 1.7f, {200, 255, 255, 255});
  painter.flush();
  // Red is scaled by the tint: 0x10 is 16, and 16 x 200 / 255 = 12.55 rounds to 13, which is 0x0d.
  // Green and blue are tinted with 255 and stay as they were.
  EXPECT_EQ(fills(words), std::vector<uint32_t>{0x0d2030ff});
  sprites.draw(painter, "bg", 0, 0, 100, 100, 1.7f, {255, 255, 255, 255});
  painter.flush();
  EXPECT_EQ(words.back(), 0u);

  // The page holds a few: the least recently used goes first, and the page is told.
  for (int size = 1; size <= static_cast<int>(P::kMaxKept); ++size)
    sprites.draw(painter, "bg", 0, 0, static_cast<float>(size), 5, 1, {255, 255, 255, 255});
  // The loop asked for twelve new sizes on top of the two kept so far, all before this one flush,
  // so both forget commands arrive in the same list.
  painter.flush();
  std::vector<uint32_t> forgotten;
  fills(words, &forgotten);
  ASSERT_EQ(forgotten.size(), 2u) << "fourteen pictures, twelve kept";
  // The index refers to the strings of this flush, not those of the first one. The large picture
  // was last used before the 100 x 100 one, so it has to go first.
  EXPECT_EQ(strings.at(forgotten[0]), key) << "the least recently used first";
}

// The page draws the scene from the same list as the desktop: layers first, then the
// order of the scene tree; inactive objects not at all.
TEST(CanvasScene, ShapesAndWidgetsArriveInLayerOrder) {
  qf::TypeRegistry types;
  qf::registerEngineTypes(types);
  qf::World world(types, {}, gameConfig().stage);
  qf::SpriteCatalogue sprites;
  sprites.load(
      nlohmann::json::parse(R"({"sprites": {"green": [{"kind": "rect", "color": "#00ff00"}]}})"),
      "test");
  auto square = [&](const std::string& name, int layer, const char* colour) {
    qf::SceneObject& o = world.createObject(name);
    auto& s = o.add<qf::Shape>("Shape");
    s.editGeometry().kind = qf::Geometry::Kind::Box;
    s.editGeometry().size = {1, 1};
    s.color = qf::Color::parse(colour);
    s.layer = layer;
    return &o;
  };
  square("top", 7, "#ff0000");
  square("bottom", -3, "#0000ff");
  // White at layer 0 would fall between blue at -3 and green at 2, so its absence from the colours
  // shows that it was skipped, not covered up.
  square("hidden", 0, "#ffffff")->setActive(false);
  qf::SceneObject& middle = world.createObject("middle");
  auto& image = middle.add<qf::Image>("Image");
  image.rect = {0, 0, 450, 400};
  image.sprite = {"green"};
  image.layer = 2;

  std::vector<uint32_t> words;
  qf::CanvasPainter painter([&](const qf::CanvasPainter& p) {
    words.insert(words.end(), p.commands().begin(), p.commands().end());
  });
  qf::SceneRenderer scene(sprites, gameConfig().stage);
  scene.draw(world, qf::Letterbox::fit(gameConfig().stage, 900, 1600, 450, 800), painter);
  EXPECT_EQ(fills(words), (std::vector<uint32_t>{0x0000ffff, 0x00ff00ff, 0xff0000ff}));
  ASSERT_GE(words.size(), 4u);
  // The clip is lifted before the clear so that the clear reaches the whole canvas, and set again
  // after it for the picture. Word 2 is the clear's colour.
  EXPECT_EQ(words[0], qf::CanvasPainter::kUnclip);
  EXPECT_EQ(words[1], qf::CanvasPainter::kClear);
  EXPECT_EQ(words[3], qf::CanvasPainter::kClip);
  EXPECT_EQ(scene.lastItems().size(), 3u);
}

}  // namespace
