/*
 * Runs one game: it owns the World, fills in the services the caller leaves out, and passes input
 * on to the game. start() is prepare() then begin(); prepareReplay() stands in for prepare() when
 * a recording is to be played. Input from a device, a script or a recording is noted for the
 * recorder before a showing ad or the world gets it. frame() ties this together: due script
 * events, bot and controls, the world's frame, then the bookkeeping that opens and closes attempts
 * and shows replays.
 */
#include "apps/host/session.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "apps/host/content_hash.h"
#include "apps/host/install_paths.h"
#include "apps/host/pointer_place.h"
#include "game/game_config.h"
#include "game/game_interface.h"
#include "game/game_types.h"
#include "platform/ads.h"
#include "platform/content_file.h"
#include "platform/diagnostics.h"
#include "platform/render/focus_ring.h"
#include "platform/settings_store.h"
#include "platform/ui.h"

namespace host {
namespace {
// With the fixed step, a frame at full speed lasts this many units of the player's time;
// at 90, 80 and 70 % it lasts 280, 315 and 360: whole numbers, so the time never drifts.
constexpr int64_t kPlayUnitsPerFrame = 252;

std::string escapeNewlines(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}
}  // namespace

// Stand-ins that show in the trace what a device would have done.
class Session::TracingShare : public qf::ShareSheet {
 public:
  // Reaches the world through the session at the time of the call, because prepare() makes this
  // object before the World exists.
  explicit TracingShare(Session& s) : session_(s) {}
  void share(const std::string& subject, const std::string& text) override {
    session_.world().trace("share " + subject + " | " + escapeNewlines(text));
  }

 private:
  Session& session_;
};

class Session::TracingUrls : public qf::UrlOpener {
 public:
  explicit TracingUrls(Session& s) : session_(s) {}
  void open(const std::string& url) override { session_.world().trace("open " + url); }

 private:
  Session& session_;
};

class Session::QuitControl : public qf::AppControl {
 public:
  explicit QuitControl(Session& s) : session_(s) {}
  void quit() override {
    session_.world().trace("quit");
    session_.quit_ = true;
  }

 private:
  Session& session_;
};

// What the popups' REPLAY and SAVE buttons reach.
class Session::Replays final : public game::Replays {
 public:
  explicit Replays(Session& s) : session_(s) {}
  // Only notes the wish: frame() starts the view after the world's frame, and a second request in
  // the same frame replaces the first.
  void watchEnding() override { session_.asked_ = ReplayView::Kind::Ending; }
  void watchWhole() override { session_.asked_ = ReplayView::Kind::Whole; }
  bool canSave() const override { return static_cast<bool>(session_.save_); }
  void save() override {
    if (session_.save_ && session_.lastAttempt_) session_.save_(*session_.lastAttempt_);
  }

 private:
  Session& session_;
};

// `options` has been moved from by the time network_ is set, so network_ reads the member;
// options_ must therefore be declared before network_.
Session::Session(Options options) : options_(std::move(options)), network_(options_.network) {
  registerGameTypes(types_);
}

Session::~Session() {
  // Released by hand so that the world is gone before the member destructors run: it was given
  // pointers to services this session owns, such as settings_ and ownAds_, and must not outlive
  // them.
  view_.reset();
  autoPlayer_.reset();
  overlay_.reset();
  world_.reset();
}

const qf::Stage& Session::stage() const { return gameConfig().stage; }

bool Session::start(qf::Services services, int64_t ticksPerSecond, std::string& error) {
  prepare(services, ticksPerSecond);
  return begin(error);
}

void Session::prepare(qf::Services services, int64_t ticksPerSecond) {
  // A service the caller supplies is used as it is; a missing one gets a substitute owned by the
  // session. All of them must be in place before the World is made from `services` below.
  if (!services.settings) {
    if (options_.settingsFile)
      settings_ =
          std::make_unique<qf::FileSettings>(*options_.settingsFile, gameConfig().settingsMerge);
    else
      settings_ = std::make_unique<qf::MemorySettings>();
    services.settings = settings_.get();
  }
  if (!services.audio) services.audio = &silentAudio_;
  if (!services.network) services.network = &network_;
  if (!services.preferences) {
    preferences_.setReducedMotion(options_.reducedMotion);
    services.preferences = &preferences_;
  }
  if (!services.ads) {
    qf::SimulatedAdService::Settings ad;
    ad.fill = options_.adsFill;
    ad.latencySeconds = options_.adLatency;
    ownAds_ = std::make_unique<qf::SimulatedAdService>(*services.network, ad);
    services.ads = ownAds_.get();
  }
  // Null when the caller's ad service is not the simulated one; post() and stateJson() test it
  // before use.
  simAds_ = dynamic_cast<qf::SimulatedAdService*>(services.ads);
  if (!services.share) {
    share_ = std::make_unique<TracingShare>(*this);
    services.share = share_.get();
  }
  if (!services.urls) {
    urls_ = std::make_unique<TracingUrls>(*this);
    services.urls = urls_.get();
  }
  if (!services.app) {
    app_ = std::make_unique<QuitControl>(*this);
    services.app = app_.get();
  }
  fixedStep_ = ticksPerSecond <= 0;
  world_ = std::make_unique<qf::World>(
      types_, services, stage(), ticksPerSecond > 0 ? ticksPerSecond : options_.fps, options_.seed);
  controls_ = std::make_unique<Controls>(*world_, stage());
  world_->setAssetsDir(options_.assetsDir.empty() ? assetsDir() : options_.assetsDir);
  if (!clipLengths_.empty()) silentAudio_.setClipLengths(clipLengths_, world_->clock());
  if (trace_) world_->setTrace(trace_);
  world_->setCollisionEvents(!options_.invulnerable);
  replays_ = std::make_unique<Replays>(*this);
  game::offerReplays(*world_, replays_.get());
  // A message belongs to what asked for it: the button clicked last while it shows, else
  // the scene.
  toast_.setAnchorSource([this]() -> qf::ObjectRef {
    const qf::World& w = *world_;
    if (qf::SceneObject* o = w.lastClicked().get(); o && o->activeInHierarchy()) return o;
    for (const auto& root : w.roots())
      if (!root->surviveLoads() && !root->pendingDestroy()) return root.get();
    return {};
  });
  // The ad service had to exist before the world that needs it, so it gets the world's clock and
  // trace only now. A service from the caller is left alone.
  if (ownAds_) {
    ownAds_->attachClock(world_->clock());
    ownAds_->setTrace([this](const std::string& line) { world_->trace(line); });
  }
  sprites_.load(world_->assetsDir() + "/art/sprites.json");
  world_->setSpriteCheck([this](const std::string& name) { return sprites_.has(name); });
  renderer_ = std::make_unique<qf::SceneRenderer>(sprites_, stage());
  overlay_ = std::make_unique<qf::AdOverlay>(simAds_, stage());
}

void Session::prepareReplay(const Recording& r, qf::Services services) {
  if (!services.settings) {
    auto memory = std::make_unique<qf::MemorySettings>();
    for (const auto& [key, value] : r.settings) memory->setInt(key, value);
    settings_ = std::move(memory);
    services.settings = settings_.get();
  }
  // Lets header() mark the recording as a bot's even with no auto player set.
  botInput_ = r.bot;
  // A run at a fixed step (a frame is one tick) plays again at that step, so that the
  // player's time its lines are stamped with passes as it did.
  prepare(services, r.fixedStep() ? 0 : r.ticksPerSecond);
  // The clock and the random generator are moved to where the recording began, the generator by
  // skipping the `drawn` numbers header() counted, so the same draws follow. The seed itself comes
  // from the options, see optionsFor().
  world_->clock().startAt(r.startTick, r.startFrame);
  world_->random().skip(r.drawn);
}

Options Session::optionsFor(const Recording& r, Options o) {
  // Starts from the current options, so what is not set here, such as the assets directory,
  // carries over. The rest is what would make the run differ, and the settings file is dropped to
  // keep the player's own out of it.
  o.level = r.level;
  o.seed = r.seed;
  if (r.fixedStep()) o.fps = static_cast<int>(r.ticksPerSecond);
  o.network = r.network;
  o.adsFill = r.adsFill;
  o.adLatency = r.adLatency;
  o.invulnerable = r.invulnerable;
  o.settingsFile.reset();
  o.gameSpeed.reset();  // the recording's settings hold the speed it was played at
  o.bot = false;
  return o;
}

bool Session::begin(std::string& error) {
  if (options_.gameSpeed) game::chooseGameSpeed(*world_, *options_.gameSpeed);
  if (content_.empty()) content_ = contentHash(world_->assetsDir());
  // The whole run's recording only when it is to be written (a long session's would grow
  // all along); every attempt keeps its own.
  if (options_.recordFile) recorder_.beginRun(header(options_.level));
  // The run's header is taken before this load, so its tick and count of random draws are those
  // before the first scene.
  if (!world_->loadSceneNow(gameConfig().firstScene, &error)) return false;
  if (options_.level && !game::startLevel(*world_, *options_.level, error)) return false;
  // Opens the attempt now if a play scene is already loaded, so input before the first frame is
  // part of it.
  followAttempt();
  return true;
}

// A snapshot of what a replay must start from. It has to be taken at the moment the recording
// begins, as the clock, the random count and the settings can move on afterwards.
Recording Session::header(std::optional<int> level) const {
  const qf::World& w = *world_;
  Recording r;
  r.content = content_;
  r.level = level;
  r.seed = options_.seed;
  r.speed = game::chosenGameSpeed(w);
  r.drawn = world_->random().drawn();
  r.ticksPerSecond = w.clock().ticksPerSecond();
  r.startTick = w.clock().now();
  r.startFrame = w.clock().frameIndex();
  r.network = world_->network().reachability();
  r.adsFill = options_.adsFill;
  r.adLatency = options_.adLatency;
  r.invulnerable = options_.invulnerable;
  r.bot = autoPlayer_ != nullptr || botInput_;
  for (const auto& [key, value] : w.settings().all()) r.settings.emplace_back(key, value);
  return r;
}

void Session::followAttempt() {
  qf::World& w = *world_;
  // The load counter, not the scene's name, is compared, so a restart of the same scene is also
  // seen as a new attempt.
  if (w.sceneLoads() != seenLoads_) {
    seenLoads_ = w.sceneLoads();
    if (recorder_.attemptOpen()) closeAttempt(std::nullopt);
    if (game::inPlayScene(w)) {
      recorder_.beginAttempt(header(game::currentLevel(w)));
      attemptBegun_ = false;
    }
  }
  if (!recorder_.attemptOpen()) return;
  if (game::attemptUnderWay(w)) attemptBegun_ = true;
  if (const std::optional<game::AttemptEnding> end = game::attemptEnding(w)) {
    RecordedOutcome o;
    using C = game::AttemptEnding::Cause;
    o.cause = end->cause == C::Hit     ? RecordedOutcome::Cause::Hit
              : end->cause == C::LetGo ? RecordedOutcome::Cause::LetGo
                                       : RecordedOutcome::Cause::Won;
    o.tick = w.clock().now();
    o.score = end->score;
    o.x = end->character.x;
    o.y = end->character.y;
    closeAttempt(o);
  }
}

void Session::closeAttempt(std::optional<RecordedOutcome> outcome) {
  // The recorder is closed first, even when the result is then dropped; lastAttempt_ keeps the
  // previous attempt in that case.
  Recording done = recorder_.finishAttempt(outcome);
  // A play scene left before its first drag held no attempt.
  if (!outcome && !attemptBegun_) return;
  lastAttempt_ = std::move(done);
  if (keep_) keep_(*lastAttempt_);
}

void Session::setTrace(std::function<void(const std::string&)> sink) {
  trace_ = std::move(sink);
  if (world_) world_->setTrace(trace_);
}

void Session::setScript(std::vector<ScriptEvent> events, int fixedFps) {
  script_ = ScriptPlayer(std::move(events), fixedFps);
}

// Records the event first, then acts. Field presses go to the input at once, while back, calls,
// clicks and ad actions are queued with input().post() and judge the scene and the ad when they
// run, not now.
void Session::post(const ScriptEvent& e) {
  qf::World& w = *world_;
  using K = ScriptEvent::Kind;
  {
    using R = RecordedInput::Kind;
    RecordedInput r;
    r.pointer = static_cast<uint8_t>(e.pointer);
    r.x = e.x;
    r.y = e.y;
    r.arg = e.arg;
    bool taken = true;
    switch (e.kind) {
      case K::Press:
        r.kind = R::FieldPress;
        break;
      case K::Drag:
        r.kind = R::FieldDrag;
        break;
      case K::Release:
        r.kind = R::FieldRelease;
        break;
      case K::Back:
        r.kind = R::ScriptBack;
        break;
      case K::Call:
        r.kind = R::Call;
        break;
      case K::Click:
        r.kind = R::Click;
        break;
      case K::AdWatch:
        r.kind = R::AdWatch;
        break;
      case K::AdClose:
        r.kind = R::AdClose;
        break;
      case K::AdTap:
        r.kind = R::AdTap;
        break;
      case K::KeyDown:
        r.kind = R::KeyDown;
        break;
      case K::KeyUp:
        r.kind = R::KeyUp;
        break;
      case K::PadDown:
        r.kind = R::PadDown;
        break;
      case K::PadUp:
        r.kind = R::PadUp;
        break;
      case K::PadStick:
        r.kind = R::PadStick;
        break;
      // Neither touches the game: frame() answers these two as requests, so a replay has no need
      // of them.
      case K::State:
      case K::Screenshot:
        taken = false;
        break;
    }
    if (taken) record(r, e.name);
  }
  // A showing interstitial or rewarded video takes the input until it closes: the game
  // does not see the pointer (judged as the frame begins), a button tap goes nowhere, and
  // the back key closes the ad as the phone's back key does.
  qf::SimulatedAdService* ads = simAds_;
  const bool covered = ads && ads->covering();
  switch (e.kind) {
    case K::Press:
      controls_->pointerUsed();
      if (!covered) w.input().pointerDown(pointerOnField(stage(), e.pointer, {e.x, e.y}));
      break;
    case K::Drag:
      if (!covered) w.input().pointerMove(pointerOnField(stage(), e.pointer, {e.x, e.y}));
      break;
    case K::Release:
      if (!covered) w.input().pointerUp(e.pointer);
      break;
    case K::Back:
      // As the device's back key: to a showing ad first.
      w.input().post([this, &w] {
        if (!overlay_->back(w.time())) w.input().setBackPressed(true);
      });
      break;
    case K::Call: {
      // Copies, because `e` is a reference and the queued function can run after the event is
      // gone.
      const std::string name = e.name;
      const std::optional<int> arg = e.arg;
      w.input().post([&w, name, arg] {
        const size_t dot = name.find('.');
        const std::string type = name.substr(0, dot), method = name.substr(dot + 1);
        qf::Component* target = w.findComponentByType(type);
        if (!target) {
          qf::warn("call " + qf::content::excerpt(name) + ": no " + qf::content::excerpt(type) +
                   " in scene " + w.sceneName());
          return;
        }
        std::string why;
        if (!w.types().invoke(*target, method, arg, &why))
          qf::warn("call " + qf::content::excerpt(name) + ": " + qf::content::excerpt(why, 200));
      });
      break;
    }
    case K::Click: {
      // A tap by a finger of its own (the others stay as they are), on a button a player
      // could tap now; anything else is a mistake in the script.
      const std::string name = e.name;
      w.input().post([this, &w, name, ads] {
        qf::SceneObject* o = w.findByName(name);
        qf::Button* b = o ? o->getComponent<qf::Button>() : nullptr;
        std::string why;
        // The first reason that applies is reported: no such button, an ad in front, then what
        // whyNotPressable() says, where an empty answer means it can be tapped.
        if (!b)
          why = "no button of that name in scene " + w.sceneName();
        else if (ads && ads->covering())
          why = "the button is covered by the showing ad";
        else if (const std::string hidden = w.whyNotPressable(*b); !hidden.empty())
          why = "the button is " + hidden;
        if (!why.empty()) {
          refuse("click " + qf::content::excerpt(name) + ": " + why);
          return;
        }
        w.click(*b);
      });
      break;
    }
    case K::AdWatch:
    case K::AdClose:
    case K::AdTap: {
      const K kind = e.kind;
      w.input().post([ads, kind] {
        const char* what = kind == K::AdWatch   ? "ad watch"
                           : kind == K::AdClose ? "ad close"
                                                : "ad tap";
        if (!ads) {
          qf::warn(std::string(what) + ": this backend's ad service cannot be driven by a script");
          return;
        }
        const bool done = kind == K::AdWatch   ? ads->watchToEnd()
                          : kind == K::AdClose ? ads->closeNow()
                                               : ads->tapAd();
        if (!done)
          qf::warn(std::string(what) +
                   (kind == K::AdTap ? ": no ad or banner is showing" : ": no ad is showing"));
      });
      break;
    }
    case K::KeyDown:
    case K::KeyUp:
    case K::PadDown:
    case K::PadUp:
    case K::PadStick:
      control(e);
      break;
    case K::State:
    case K::Screenshot:
      break;
  }
}

void Session::control(const ScriptEvent& e) {
  using K = ScriptEvent::Kind;
  const bool down = e.kind == K::KeyDown || e.kind == K::PadDown;
  const bool pad = e.kind == K::PadDown || e.kind == K::PadUp;
  // The back key and the pause keys are what they were; the rest are the keys' hands.
  if (e.kind == K::PadStick) {
    controls_->padStick({e.x, e.y});
    return;
  }
  if (e.name == "escape" || (pad && (e.name == "b" || e.name == "back"))) {
    // These act on the press alone. Without the test the release would go back a second time.
    if (down) back();
    return;
  }
  if (e.name == "p" || e.name == "space" || (pad && e.name == "start")) {
    if (down) key(pad ? "p" : e.name);
    return;
  }
  // A showing ad takes what goes down; what comes up still lets go.
  if (down && overlay_->covering()) return;
  if (pad)
    controls_->padButton(e.name, down);
  else
    controls_->key(e.name, down);
}

void Session::refuse(const std::string& why) {
  if (refusal_.empty()) refusal_ = why;
}

void Session::pointer(const qf::PointerEvent& given) {
  qf::World& w = *world_;
  // Placed on a grid of quarter canvas pixels (finer than any screen shows it), so that a
  // recording keeps exactly what the game took in a few characters.
  if (view_) {
    // The replay takes the taps: any press ends it. They are not the game's input.
    if (given.kind == qf::PointerEvent::Kind::Down) view_->skip();
    return;
  }
  qf::PointerEvent e = given;
  // Rounded to whole quarters: x 33.4 gives 133.6, then 134, then 33.5. A recorded 134 played back
  // gives 33.5 and 134 again, so both runs see the same point.
  const long qx = std::lround(e.canvas.x * 4), qy = std::lround(e.canvas.y * 4);
  e.canvas = {static_cast<float>(qx) / 4, static_cast<float>(qy) / 4};
  {
    using R = RecordedInput::Kind;
    RecordedInput r;
    r.kind = e.kind == qf::PointerEvent::Kind::Down   ? R::DeviceDown
             : e.kind == qf::PointerEvent::Kind::Move ? R::DeviceMove
                                                      : R::DeviceUp;
    r.pointer = static_cast<uint8_t>(e.id);
    r.cx = static_cast<int32_t>(qx);
    r.cy = static_cast<int32_t>(qy);
    record(r);
  }
  // A showing ad card, or the banner under the finger, takes it before the game.
  controls_->pointerUsed();
  // Comes after record(), so a tap the ad took is also in the recording and can reach the ad again
  // in a replay.
  if (overlay_->pointer(e, w.time())) return;
  const qf::Pointer p = pointerOnCanvas(stage(), e.id, e.canvas);
  switch (e.kind) {
    case qf::PointerEvent::Kind::Down:
      w.input().pointerDown(p);
      break;
    case qf::PointerEvent::Kind::Move:
      w.input().pointerMove(p);
      break;
    case qf::PointerEvent::Kind::Up:
      // pointerUp() is given the id alone, so the last position is passed as a move first.
      w.input().pointerMove(p);
      w.input().pointerUp(p.id);
      break;
  }
}

void Session::back() {
  if (view_) {
    view_->skip();
    return;
  }
  RecordedInput r;
  r.kind = RecordedInput::Kind::Back;
  record(r);
  if (!overlay_->back(world_->time())) world_->input().back();
}

void Session::key(const std::string& name) {
  if (view_) return;
  RecordedInput r;
  r.kind = RecordedInput::Kind::Key;
  record(r, name);
  if (!overlay_->covering()) world_->input().key(name);
}

void Session::pauseAttempt() {
  RecordedInput r;
  r.kind = RecordedInput::Kind::Pause;
  record(r);
  // Before the ad check, so that the controls are reset even when an ad is in front and the pause
  // itself is skipped.
  controls_->reset();
  if (overlay_->covering()) return;  // the ad is in front; the attempt waits behind it
  qf::World& w = *world_;
  w.input().post([&w] { game::pauseAttempt(w); });
}

int Session::gameSpeed() const { return game::chosenGameSpeed(*world_); }
int Session::timeScalePercent() const { return game::timeScalePercent(*world_); }

int64_t Session::playStep(int64_t ticks) const {
  // With the real clock the ticks are returned as they are, and secondsOf() counts them as
  // microseconds. With the fixed step one tick at 90 % is 25200 / 90 = 280 units; a speed of zero
  // or less counts as 100.
  if (!fixedStep_) return ticks;
  const int64_t speed = timeScalePercent();
  return ticks * (kPlayUnitsPerFrame * 100 / (speed > 0 ? speed : 100));
}

double Session::secondsOf(int64_t units) const {
  // At 60 fps a second is 252 * 60 = 15120 units, so a frame at full speed is 1/60 s and one at 90
  // %, 280 units, is 1/54 s.
  const double perSecond = fixedStep_ ? static_cast<double>(kPlayUnitsPerFrame) *
                                            static_cast<double>(world_->clock().ticksPerSecond())
                                      : static_cast<double>(qf::kMicrosPerSecond);
  return static_cast<double>(units) / perSecond;
}

double Session::playSeconds() const { return secondsOf(playUnits_); }

double Session::playFramesAfter(int64_t ticks) const {
  return static_cast<double>(playUnits_ + playStep(ticks)) /
         static_cast<double>(kPlayUnitsPerFrame);
}

FrameRequests Session::frame(int64_t ticks) {
  qf::World& w = *world_;
  FrameRequests requests;
  // What this frame gives the player's time and the game's.
  const int64_t step = playStep(ticks);
  // With the fixed step the game's ticks stay as given and playStep() stretches the player's time
  // instead.
  int64_t gameTicks = ticks;
  if (!fixedStep_) {
    // The speed scales the game's ticks, and the hundredths cut off are carried over: 16667 ticks
    // at 90 % make 1500030, so 15000 ticks now and 30 owed. A frame gets at least one tick; what
    // that overpays makes owedTicks_ negative and comes off later frames.
    const int64_t owed = ticks * timeScalePercent() + owedTicks_;
    gameTicks = std::max<int64_t>(1, owed / 100);
    owedTicks_ = owed - gameTicks * 100;
  }
  const int64_t stepped = playUnits_ + step;
  // Script, bot and controls act before w.frame(), so their input belongs to this frame. The
  // script is asked with the time this frame will end at, as playUnits_ has not yet moved on.
  for (const ScriptEvent& e : script_.due(playFramesAfter(ticks), secondsOf(stepped))) {
    if (e.kind == ScriptEvent::Kind::State)
      ++requests.states;
    else if (e.kind == ScriptEvent::Kind::Screenshot)
      requests.screenshots.push_back(e.name);
    else
      post(e);
  }
  if (autoPlayer_) autoPlayer_->think();
  if (!overlay_->covering()) controls_->think(secondsOf(step));
  // The frame's lines are stamped with its end, as the game's clock stamps them.
  playUnits_ = stepped;
  w.frame(gameTicks);
  // The unscaled ticks are recorded, because a replay passes them to frame() again, which applies
  // the speed itself; gameTicks would be scaled twice.
  recorder_.frame(ticks);
  overlay_->update(w.time());
  toast_.update();
  followAttempt();
  if (view_) {
    view_->advance(static_cast<double>(ticks) / static_cast<double>(w.clock().ticksPerSecond()));
    if (view_->finished()) view_.reset();
  }
  // Last, once an old view has advanced or ended. asked_ is cleared before watch(), so a replay
  // that cannot start is not tried again each frame.
  if (asked_) {
    const ReplayView::Kind kind = *asked_;
    asked_.reset();
    watch(kind);
  }
  return requests;
}

void Session::watch(ReplayView::Kind kind) {
  if (!lastAttempt_ || !lastAttempt_->outcome) return;
  auto view = std::make_unique<ReplayView>(*lastAttempt_, kind);
  std::string error;
  if (!view->start(options_, content_, error)) {
    qf::warn("replay: " + error);
    return;
  }
  world_->trace(std::string("replay ") + (kind == ReplayView::Kind::Ending ? "ending" : "whole"));
  view_ = std::move(view);
}

qf::Letterbox Session::fit(float outputW, float outputH, float windowW, float windowH) const {
  return qf::Letterbox::fit(stage(), outputW, outputH, windowW, windowH);
}

void Session::draw(qf::Painter& painter, const qf::Letterbox& box) {
  const double now = world_->time();
  renderer_->setReducedMotion(game::reducedMotion(*world_));
  if (view_) {
    view_->draw(painter, box);
    qf::drawToast(*renderer_, painter, box, toast_, now);
    painter.flush();
    return;
  }
  renderer_->draw(*world_, box, painter);
  // Drawn between the scene and the ad overlay, so a showing ad goes over the ring; the toast
  // comes last, above both.
  if (const qf::Button* focus = controls_->focusShown())
    qf::drawFocusRing(painter, box, qf::shownRect(*focus));
  overlay_->draw(*renderer_, painter, box, now);
  qf::drawToast(*renderer_, painter, box, toast_, now);
  painter.flush();
}

std::string Session::stateJson() const {
  using nlohmann::ordered_json;
  const qf::World& w = *world_;
  // The ordered type keeps keys in the order written here. Times are rounded to milliseconds,
  // 1.23456 to 1.235; 'ad' is null when none shows, while 'focus' and 'replay' are left out when
  // there is nothing to say.
  ordered_json j;
  j["scene"] = w.sceneName();
  j["time"] = std::round(playSeconds() * 1000.0) / 1000.0;
  game::describeState(w, j);
  // Only once keys or a pad have been used: the button they would press.
  if (const qf::Button* focus = controls_->focusShown()) j["focus"] = focus->object().name();
  if (simAds_ && simAds_->showing())
    j["ad"] = qf::adKindName(*simAds_->showing());
  else
    j["ad"] = nullptr;
  j["banner"] = simAds_ && simAds_->bannerVisible();
  if (view_)
    j["replay"] = {{"shows", view_->kind() == ReplayView::Kind::Ending ? "ending" : "whole"},
                   {"phase", view_->phaseName()},
                   {"time", std::round(view_->replayTime() * 1000.0) / 1000.0},
                   {"marked", view_->marked().size()}};
  return j.dump();
}

void Session::setClipLengths(std::map<std::string, double> seconds) {
  // Kept as well as applied: without a world there is no clock to hand over yet, and prepare()
  // does it then.
  clipLengths_ = std::move(seconds);
  if (world_) silentAudio_.setClipLengths(clipLengths_, world_->clock());
}

// Must be set before begin() for the header of the whole run's recording to be marked as a bot's.
void Session::setAutoPlayer(std::unique_ptr<AutoPlayer> player) { autoPlayer_ = std::move(player); }

}  // namespace host
