// The sprite catalogue, the sound backend and the clip synthesizer, on their own.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "game/game_config.h"
#include "platform/desktop/desktop_services.h"
#include "platform/desktop/painter.h"
#include "platform/desktop/sdl_audio.h"
#include "platform/engine_types.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/sprite_catalogue.h"
#include "platform/shape.h"
#include "platform/world.h"
#include "tests/desktop/desktop_test_support.h"
#include "tools/synth/synth.h"

namespace {
using namespace desktop_test;

// A software renderer on a plain surface: no window, no video driver needed.
class SurfacePainting : public ::testing::Test {
 protected:
  void SetUp() override {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_RGBA32);
    renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    // This one check covers a failed surface as well, since the renderer stays null without one.
    // TearDown still runs after a skip.
    if (!renderer_) GTEST_SKIP() << "no software renderer: " << SDL_GetError();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  void TearDown() override {
    // The renderer goes first because it draws into the surface's memory. Either pointer may be
    // null when SetUp skipped.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }
  SDL_Color at(int x, int y) const {
    SDL_Color c;
    // Reads the surface's own memory, so drawing has to be finished before this is called. Rows
    // are pitch bytes apart, which may exceed width * 4. With a pitch of 400, pixel (10, 2) starts
    // at byte 2 * 400 + 10 * 4 = 840. RGBA32 names the order of the bytes, so p[0] is red on
    // either endianness.
    const uint8_t* p = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
    c.r = p[0];
    c.g = p[1];
    c.b = p[2];
    c.a = p[3];
    return c;
  }
  void draw(qf::SpriteCatalogue& sprites, const std::string& name,
            SDL_Color tint = {255, 255, 255, 255}) {
    qf::SdlPainter painter(renderer_);
    sprites.draw(painter, name, 0, 0, 100, 100, 1, qf::toRgba(tint));
    // Flushed before returning, because the tests look at the surface's bytes straight after.
    painter.flush();
  }

  // Null until SetUp fills them, which is what TearDown tests for.
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

TEST_F(SurfacePainting, PartsPaintInOrderIntoTheRectangleTintedByTheWidgetColour) {
  qf::SpriteCatalogue sprites;
  // Fractions are of the 100 x 100 target: the circle is centred on (75, 25) with radius 10, and
  // the green box spans x 0 to 50 and y 50 to 100. Its inset of 10 leaves x 10 to 40 and y 60 to
  // 90 painted.
  sprites.load(nlohmann::json::parse(R"({"sprites": {
      "sky": [ {"kind": "rect", "top": "#000000", "bottom": "#ffffff"},
               {"kind": "ellipse", "centre": [0.75, 0.25], "radius": 0.1, "color": "#ff0000"},
               {"kind": "rect", "box": [0, 0.5, 0.5, 0.5], "inset": 10, "color": "#00ff0080"} ]}})"),
               "test");
  draw(sprites, "sky");
  EXPECT_TRUE(near(at(10, 2), {0, 0, 0, 255}, 6));         // the gradient's dark top
  EXPECT_TRUE(near(at(90, 99), {255, 255, 255, 255}, 6));  // and light bottom
  EXPECT_TRUE(near(at(75, 25), {255, 0, 0, 255}, 0));      // the circle over it
  // 12 pixels below the centre, just outside the radius of 10.
  EXPECT_FALSE(near(at(75, 37), {255, 0, 0, 255}, 40));    // only within its radius
  // Half-transparent green over the gradient, inset 10 px from its box.
  const SDL_Color g = at(25, 75), under = at(25 + 50, 75);
  // Both samples lie on row 75, so the gradient beneath them has the same shade. At about 191
  // grey, half-covering green lifts the green channel to about 223 and lowers red to about 96.
  EXPECT_GT(g.g, under.g);
  EXPECT_LT(g.r, under.r);
  // Inside the box but in its 10 pixel margin, so the bare gradient must show.
  EXPECT_TRUE(near(at(5, 75), under, 2));
  // A tint multiplies every colour.
  draw(sprites, "sky", {255, 0, 0, 255});
  // The near-white bottom of the gradient times pure red keeps its red and loses its green.
  EXPECT_EQ(at(90, 99).g, 0);
  EXPECT_GT(at(90, 99).r, 240);
}

TEST_F(SurfacePainting, UnknownAndBrokenSpritesAreReportedOnceAndDrawAPlaceholder) {
  LogCapture log;
  qf::SpriteCatalogue sprites;
  sprites.load(nlohmann::json::parse(R"({"sprites": {
      "good": [ {"kind": "rect", "color": "#102030"} ],
      "bad": [ {"kind": "rect", "color": "#102030"}, {"kind": "blob", "color": "#ffffff"} ],
      "loop": [ {"kind": "sprite", "name": "loop"} ]}})"),
               "art/test.json");
  // Parts are numbered from 0, so part 1 is the second one. This fault is found while loading,
  // before anything is drawn.
  ASSERT_EQ(log.count("sprite 'bad', part 1: unknown kind 'blob'"), 1u) << log.lines.size();
  EXPECT_EQ(log.count("art/test.json"), 1u);
  EXPECT_TRUE(sprites.has("good"));
  // One bad part rejects the whole sprite, even though its first part is valid.
  EXPECT_FALSE(sprites.has("bad"));

  const SDL_Color magenta{255, 0, 255, 255}, black{0, 0, 0, 255};
  for (const char* name : {"missing", "bad", "loop"}) {
    SCOPED_TRACE(name);
    // Wipes the placeholder of the name before, so each name has to paint its own.
    SDL_RenderClear(renderer_);
    draw(sprites, name);
    draw(sprites, name);
    EXPECT_TRUE(near(at(10, 10), magenta, 0));
    EXPECT_TRUE(near(at(90, 10), black, 0));
    EXPECT_TRUE(near(at(90, 90), magenta, 0));
  }
  EXPECT_EQ(log.count("no sprite 'missing'"), 1u);  // drawn twice, said once
  EXPECT_EQ(log.count("'loop' draws itself"), 1u);
  // The single line is the one from loading; drawing the rejected sprite twice adds no other.
  EXPECT_EQ(log.count("'bad'"), 1u);
}

TEST_F(SurfacePainting, TheGamesCatalogueHasEverySpriteTheScenesName) {
  LogCapture log;
  qf::SpriteCatalogue sprites;
  ASSERT_TRUE(sprites.load(std::string(QUILLFEN_ASSETS_DIR) + "/art/sprites.json"));
  // The streamed message is only evaluated when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
  // A set, so a name used by several scenes is checked once.
  std::set<std::string> named{"none", "level_open", "sound_off"};  // the code's own choices
  for (const char* scene : {"Splash", "MainScene", "GamePlay"}) {
    std::ifstream in(std::string(QUILLFEN_ASSETS_DIR) + "/scenes/" + scene + ".json");
    ASSERT_TRUE(in) << scene;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Every "sprite": "<name>" and every name in a sprite array field.
    for (size_t at = text.find("\"sprite\""); at != std::string::npos;
         at = text.find("\"sprite\"", at + 1)) {
      // Finds the colon after the key, then the quote that opens the value; the name runs to the
      // next quote. The value must therefore be a plain string. The key is searched with its
      // closing quote, so "sprites" does not match.
      const size_t open = text.find('"', text.find(':', at) + 1);
      named.insert(text.substr(open + 1, text.find('"', open + 1) - open - 1));
    }
    for (const char* field : {"\"soundButtons\""}) {
      const size_t at = text.find(field);
      if (at == std::string::npos) continue;
      const size_t close = text.find(']', at);
      // q stands on the quote that opens a name. Moving it to the closing quote at the end of the
      // body makes the next search find the following name's opening quote. When no quote is left,
      // npos is not below close and the loop ends.
      for (size_t q = text.find('"', text.find('[', at)); q < close; q = text.find('"', q + 1)) {
        const size_t end = text.find('"', q + 1);
        named.insert(text.substr(q + 1, end - q - 1));
        q = end;
      }
    }
  }
  // The bands' backgrounds, from the level catalogue.
  std::ifstream file(std::string(QUILLFEN_ASSETS_DIR) + "/levels/catalogue.json");
  const nlohmann::json catalogue = nlohmann::json::parse(file);
  for (const auto& band : catalogue.at("bands"))
    named.insert(band.at("background").get<std::string>());
  // EXPECT rather than ASSERT, so one run lists every missing name.
  for (const std::string& name : named) EXPECT_TRUE(sprites.has(name)) << name;
  // Guards the gathering itself: had it found no backgrounds, the loop above would pass without
  // checking them.
  for (const char* band : {"bg_band1", "bg_band2", "bg_band3", "bg_band4"})
    EXPECT_TRUE(named.count(band));
}

TEST(DesktopAudio, WithoutADeviceTheGameRunsSilentAndSaysSoOnce) {
  const char* before = std::getenv("SDL_AUDIODRIVER");
  // Copied before setenv, which may invalidate the pointer getenv gave.
  const std::string saved = before ? before : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  LogCapture log;
  {
    // The scope ends the audio object before the driver is put back, so anything it logs on
    // destruction is counted below too.
    qf::SdlAudio audio(QUILLFEN_AUDIO_DIR);
    EXPECT_FALSE(audio.hasDevice());
    audio.play(1, "music_band1", true, 1);
    EXPECT_TRUE(audio.isPlaying(1));  // as the headless stand-in: until stopped
    audio.stop(1);
    EXPECT_FALSE(audio.isPlaying(1));
  }
  setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  // With one line in all, both phrases below must be in that same line.
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.count("no audio device"), 1u);
  EXPECT_EQ(log.count("runs silent"), 1u);
}

TEST(DesktopAudio, SourcesPlayTheGeneratedClipsAndStop) {
  LogCapture log;
  qf::SdlAudio audio(QUILLFEN_AUDIO_DIR);
  if (!audio.hasDevice()) GTEST_SKIP() << "no audio device, not even the dummy one";
  audio.play(1, "music_band1", true, 0.8f);
  audio.play(2, "music_menu", true, 0.8f);
  EXPECT_TRUE(audio.isPlaying(1));
  EXPECT_TRUE(audio.isPlaying(2));
  // Source 1 changes clip without a stop in between, and source 2 must play on through this and
  // through the stop of source 1.
  audio.play(1, "music_band2", true, 0.8f);  // a source plays one clip at a time
  EXPECT_TRUE(audio.isPlaying(1));
  audio.stop(1);
  EXPECT_FALSE(audio.isPlaying(1));
  EXPECT_TRUE(audio.isPlaying(2));
  // A clip that cannot be found leaves its source idle, and asking again is not logged again.
  audio.play(3, "no_such_clip", false, 1);
  audio.play(3, "no_such_clip", false, 1);
  EXPECT_FALSE(audio.isPlaying(3));
  EXPECT_EQ(log.count("no_such_clip"), 1u);
  // That line is the only one, so the three music clips were played without complaint.
  EXPECT_EQ(log.lines.size(), 1u) << log.lines.front();
}

TEST(Synth, NoteNamesGiveEqualTemperedFrequencies) {
  struct Case {
    const char* name;
    double hz;
  };
  // Each semitone is a factor of 2^(1/12) from A4 = 440. C4 lies 9 below, so 440 * 2^(-9/12) =
  // 261.6256. Octave numbers change at C, which puts B3 just one semitone under C4, and C# and Db
  // are the same pitch.
  for (const Case c :
       {Case{"A4", 440}, Case{"A3", 220}, Case{"C4", 261.6256}, Case{"C#4", 277.1826},
        Case{"Db4", 277.1826}, Case{"B3", 246.9417}, Case{"G#2", 103.8262}})
    EXPECT_NEAR(synth::noteFrequency(c.name), c.hz, 1e-3) << c.name;
  // The octave is required and is a single digit, after at most a sharp or flat.
  for (const char* bad : {"H4", "A", "A#", "Ax4", "A10", ""})
    EXPECT_THROW(synth::noteFrequency(bad), std::runtime_error) << bad;
}

TEST(Synth, ANoteSoundsAtItsPitchForItsLength) {
  const synth::Clip clip = synth::parseClip(nlohmann::json::parse(R"({
      "tempo": 60, "gain": 0.5,
      "instruments": {"s": {"wave": "sine", "attack": 0, "decay": 0, "sustain": 1, "release": 0}},
      "tracks": [{"instrument": "s", "notes": "r/0.5 A4/1"}]})"));
  const std::vector<float> out = synth::render(clip);
  // At tempo 60 a beat is one second, so half a beat of rest and one of note make 1.5 seconds,
  // 33075 samples at 22050 a second. Asserted, since the loop below indexes into the result.
  ASSERT_EQ(out.size(), 22050u * 3 / 2);
  float peak = 0;
  for (float s : out) peak = std::max(peak, std::abs(s));
  // A sine at full sustain with no attack reaches 1, which the gain halves.
  EXPECT_NEAR(peak, 0.5f, 1e-3);
  // Silent for the rest, then 440 cycles in the second of the note.
  for (size_t i = 0; i < 11025; ++i) ASSERT_EQ(out[i], 0.0f) << i;
  int crossings = 0;
  // Starts at 11026 so that out[i - 1] is already the note's first sample. A cycle changes sign
  // twice; the tolerance of 2 allows for the ends.
  for (size_t i = 11026; i < out.size(); ++i) crossings += (out[i - 1] < 0) != (out[i] < 0);
  EXPECT_NEAR(crossings, 2 * 440, 2);
}

TEST(Synth, ALoopIsExactlyItsLengthWithTheTailFoldedIn) {
  const synth::Clip clip = synth::parseClip(nlohmann::json::parse(R"({
      "tempo": 120, "length": 4, "loop": true, "gain": 0.5,
      "instruments": {"s": {"wave": "triangle", "attack": 0, "sustain": 1, "release": 0.4}},
      "tracks": [{"instrument": "s", "notes": "r/3.5 C4/0.5"}]})"));
  const std::vector<float> out = synth::render(clip);
  // At tempo 120 a beat lasts half a second, so 4 beats are 2 seconds. The note starts at 1.75 and
  // ends exactly at 2, leaving its 0.4 second release wholly past the end.
  ASSERT_EQ(out.size(), 22050u * 2);
  // The release that rings past the end sounds at the start.
  float start = 0;
  // The first tenth of a second falls in the opening rest, so any sound there can only be the
  // folded release.
  for (size_t i = 0; i < 2205; ++i) start = std::max(start, std::abs(out[i]));
  EXPECT_GT(start, 0.05f);
}

TEST(Synth, BadDescriptionsSayWhereTheyAreWrong) {
  struct Case {
    const char* json;
    const char* message;
  };
  const Case cases[] = {
      {R"({"tracks": [{"instrument": "x", "notes": "A4"}]})", "track 0: no instrument 'x'"},
      {R"({"instruments": {"s": {"wave": "organ"}}, "tracks": []})",
       "instrument 's': unknown wave 'organ'"},
      {R"({"instruments": {"s": {}}, "tracks": [{"instrument": "s", "notes": "A4/1 Q4"}]})",
       "track 0: note 'Q4'"},
      {R"({"instruments": {"s": {}}, "tracks": [{"instrument": "s", "notes": "A4/-1"}]})",
       "the length after '/' must be a positive number"},
      {R"({"loop": true, "tracks": []})", "a looping clip needs its 'length'"},
  };
  for (const Case& c : cases) {
    try {
      synth::parseClip(nlohmann::json::parse(c.json));
      // Reached only when the bad description was accepted without throwing.
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const std::runtime_error& e) {
      // Only part of the message has to match. A JSON library exception is not a runtime_error, so
      // it would escape this catch and fail the test.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(Synth, EveryGameClipIsDescribedAndParses) {
  for (const char* clip : {"music_menu", "music_band1", "music_band2", "music_band3", "music_band4",
                           "click", "level_complete", "game_over", "all_levels_complete"}) {
    // Reads the descriptions in the assets folder, not the generated sound files the audio tests
    // play.
    std::ifstream in(std::string(QUILLFEN_ASSETS_DIR) + "/audio/" + clip + ".json");
    ASSERT_TRUE(in) << clip;
    nlohmann::json j;
    in >> j;
    // Parsed but not rendered, so this checks the description and not how it sounds.
    EXPECT_NO_THROW(synth::parseClip(j)) << clip;
  }
}

}  // namespace

namespace {

// Two shapes and an image on one spot: the layers decide what is on top, not the order
// the objects were made in.
TEST_F(SurfacePainting, LayersDecideTheDrawOrderOfShapesAndWidgets) {
  qf::TypeRegistry types;
  qf::registerEngineTypes(types);
  qf::World world(types, {}, gameConfig().stage);
  qf::SpriteCatalogue sprites;
  sprites.load(
      nlohmann::json::parse(R"({"sprites": {"green": [{"kind": "rect", "color": "#00ff00"}]}})"),
      "test");
  qf::TextCache text(renderer_, "/nonexistent-font.ttf");
  qf::SceneRenderer scene(sprites, gameConfig().stage);

  auto square = [&](const std::string& name, int layer, const char* colour, qf::Vec3 at) {
    qf::SceneObject& o = world.createObject(name);
    o.setPosition(at);
    auto& s = o.add<qf::Shape>("Shape");
    s.editGeometry().kind = qf::Geometry::Kind::Box;
    s.editGeometry().size = {5.6f, 10};
    s.color = qf::Color::parse(colour);
    s.layer = layer;
    return &o;
  };
  // The layers are 7, 2 and -3, and all three objects cover the sampled pixel (50, 50), so its
  // colour tells which was drawn last.
  square("top", 7, "#ff0000", {0, 0, 0});  // made first, drawn last
  square("bottom", -3, "#0000ff", {0, 0, 0});
  qf::SceneObject& middle = world.createObject("middle");
  auto& image = middle.add<qf::Image>("Image");
  image.rect = {0, 0, 450, 400};  // the upper half of the canvas
  image.sprite = {"green"};
  image.layer = 2;

  // The 100 x 100 surface shows the canvas's top left corner.
  const qf::Letterbox box = qf::Letterbox::fit(gameConfig().stage, 450, 800, 450, 800);
  qf::SdlPainter painter(renderer_, &text);
  // The test does not flush this painter, so draw must itself bring the pixels to the surface
  // before they are read.
  scene.draw(world, box, painter);
  EXPECT_TRUE(near(at(50, 50), {255, 0, 0, 255}, 0)) << show(at(50, 50));
  // Without layer 7, the image on layer 2 is the highest and hides the blue square on -3.
  world.findByName("top")->setActive(false);
  scene.draw(world, box, painter);
  EXPECT_TRUE(near(at(50, 50), {0, 255, 0, 255}, 0)) << show(at(50, 50));
  // Now below -3, so the blue square covers the image; the new layer has to take effect on the
  // next draw.
  image.layer = -5;
  scene.draw(world, box, painter);
  EXPECT_TRUE(near(at(50, 50), {0, 0, 255, 255}, 0)) << show(at(50, 50));
  ASSERT_EQ(scene.lastItems().size(), 2u);  // the inactive object is not drawn at all
  // Items are listed in drawing order, lowest layer first, so the image on -5 leads.
  EXPECT_EQ(scene.lastItems().front().component, &image);
}

TEST(DesktopSettings, TheSettingsFileLivesInTheUsersDataFolder) {
  const std::string home = tempPath("data-home");
  const char* before = std::getenv("XDG_DATA_HOME");
  const std::string saved = before ? before : "";
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  const std::string path =
      qf::defaultSettingsPath(gameConfig().organisation, gameConfig().application);
  // A variable that was unset is unset again rather than left empty, so later tests see the
  // environment they started with.
  if (before)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(path, home + "/Quillfen/Quillfen/settings.json");
  // Innermost folder first, because remove only deletes a directory that is empty.
  std::remove((home + "/Quillfen/Quillfen").c_str());
  std::remove((home + "/Quillfen").c_str());
  std::remove(home.c_str());
}

}  // namespace
