#pragma once
// One run of the game, shared by the simulator, the desktop game and the web page: it owns
// the World, the services a front end does not give, the simulated ads with their screen,
// the drawing of a frame and the script player. A front end only turns its platform's
// events into calls here and shows the frames.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/host/controls.h"
#include "apps/host/options.h"
#include "apps/host/recorder.h"
#include "apps/host/recording.h"
#include "apps/host/replay_view.h"
#include "apps/host/script.h"
#include "apps/host/script_player.h"
#include "platform/headless_services.h"
#include "platform/render/ad_overlay.h"
#include "platform/render/letterbox.h"
#include "platform/render/painter.h"
#include "platform/render/pointer_event.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/sprite_catalogue.h"
#include "platform/render/toast.h"
#include "platform/services.h"
#include "platform/simulated_ads.h"
#include "platform/stage.h"
#include "platform/type_registry.h"
#include "platform/world.h"

namespace host {

// Something that plays by itself (the bot): it moves before every frame.
class AutoPlayer {
 public:
  virtual ~AutoPlayer() = default;
  // Queues this frame's input.
  virtual void think() = 0;
  // One line on how it did.
  virtual std::string summary() const = 0;
};

// What a frame's script asked of the front end, beyond the game's input.
struct FrameRequests {
  size_t states = 0;                     // state lines to print after the frame
  std::vector<std::string> screenshots;  // files to save the frame in
};

class Session {
 public:
  explicit Session(Options options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Makes the World with the `given` services (the rest are headless stand-ins) and loads
  // the first scene, or with --level the play scene as the menu would (a --game-speed is
  // chosen first, as the settings panel would). `ticksPerSecond` 0 means the fixed step:
  // one tick per frame at the options' fps. False with a message on bad content.
  bool start(qf::Services given, int64_t ticksPerSecond, std::string& error);
  // The same in two steps, so that a page can draw between them: prepare() makes the World
  // and everything around it, begin() loads the first scene.
  void prepare(qf::Services given, int64_t ticksPerSecond);
  bool begin(std::string& error);
  // prepare() for a session that plays `recording` again (the Replayer feeds it): its
  // settings in memory, as they were (nothing is saved), its clock and random numbers
  // where they stood at its start. Its options come from options_for(recording).
  void prepareReplay(const Recording& recording, qf::Services given);
  static Options optionsFor(const Recording& recording, Options base);
  // Where engine events go ("scene MainScene", "clone 1/0 at ...", ad requests); set it
  // before start() to see the first scene's. Empty: no trace.
  void setTrace(std::function<void(const std::string&)> sink);
  bool started() const { return world_ != nullptr; }

  // ---- input
  // An input script, handed to the frames it belongs to. `fixedFps` > 0: frame k ends at
  // k / fixedFps; 0: a frame ends at the game time it reaches.
  void setScript(std::vector<ScriptEvent> events, int fixedFps);
  const ScriptPlayer& script() const { return script_; }
  // A script event into the next frame's input; state and screenshot are the caller's.
  // The device's keys and gamepad come this way too (key and pad events).
  void post(const ScriptEvent& event);
  // A device pointer, in canvas pixels: to a showing ad card or the banner, else to the
  // game, placed on the canvas and the field once.
  void pointer(const qf::PointerEvent& event);
  // The device's back key: it closes a showing ad first, as a phone's does.
  void back();
  // A key that buttons may answer to ("p", "space"); nothing while an ad covers the game.
  void key(const std::string& name);
  // The window or page went out of sight: an attempt under way pauses, as the pause
  // button would, in the next frame (unless an ad covers it; it waits behind the ad).
  // Keys and pad buttons held count as let go.
  void pauseAttempt();
  const Controls& controls() const { return *controls_; }

  // ---- time
  // One frame of `ticks`: with the fixed step a number of frames' ticks (1), each 1 / fps
  // of game time; in real time, microseconds. It runs this frame's script events, the
  // bot's move and the keys', the game's frame and the ad screen's clock.
  //
  // The game speed is applied here, and only here: while the game runs slower (at 70 %,
  // say), each frame gives the game that share of the player's time. In real time a frame
  // of 1/60 s then gives the game 0.7/60 s; with the fixed step every frame still gives
  // the game one tick and lasts 1 / (0.7 fps) s of the player's time, so a slower run is
  // the full-speed run, frame for frame, stretched.
  FrameRequests frame(int64_t ticks);
  // The player's time since the start, in seconds: what script times, --until and the
  // simulator's stamps count. It runs ahead of the game's time while the game is slower.
  double playSeconds() const;
  // With the fixed step: frames of 1 / fps of the player's time there will have been
  // after a frame of `ticks` now (a whole number while the game runs at full speed).
  double playFramesAfter(int64_t ticks) const;
  // The game speed in percent (100, 90, 80 or 70): the one the settings hold, which the
  // next attempt plays at; and how fast the game's time runs this moment (the attempt's
  // speed while one is live, else 100).
  int gameSpeed() const;
  int timeScalePercent() const;

  // ---- output
  qf::Letterbox fit(float outputW, float outputH, float windowW, float windowH) const;
  // The scene, the ads on top and the toast, then the painter's flush.
  void draw(qf::Painter& painter, const qf::Letterbox& box);
  // One JSON line: the scene, the game's state, the ads.
  std::string stateJson() const;
  bool quitRequested() const { return quit_; }
  // The first script event that could not be carried out as written (a click on a hidden
  // button); empty while there is none. A scripted run stops there.
  const std::string& scriptRefusal() const { return refusal_; }
  // How long each clip sounds (name -> seconds), for the stand-in audio of a run without a
  // sound card: a one-shot then stops playing when its time is up.
  void setClipLengths(std::map<std::string, double> seconds);

  // ---- recordings
  // The content hash the recordings carry.
  const std::string& content() const { return content_; }
  // The run's input from its start, so far (what --record writes; kept only with it).
  const Recording& runRecording() const { return recorder_.run(); }
  // The recording of the last attempt that ended (or was left after it began).
  const std::optional<Recording>& lastAttempt() const { return lastAttempt_; }
  // Called with each attempt's recording as it closes.
  void onAttemptRecorded(std::function<void(const Recording&)> keep) { keep_ = std::move(keep); }
  // How the front end hands the player the last attempt's recording (the popups' SAVE);
  // none: the button is not shown.
  void onSaveAsked(std::function<void(const Recording&)> save) { save_ = std::move(save); }
  // The content hash, when the caller knows it already (a replay's own session).
  void setContent(std::string hash) { content_ = std::move(hash); }

  // ---- the attempt shown again (the popups' REPLAY)
  // While one shows, it is drawn instead of the game and takes the device's taps and back
  // key (either ends it); the game goes on behind it, at its popup.
  bool viewing() const { return view_ != nullptr; }
  const ReplayView* view() const { return view_.get(); }
  // Shows the last attempt again (the popups' buttons call these through the game).
  void watch(ReplayView::Kind kind);

  // A player that plays by itself (--bot).
  void setAutoPlayer(std::unique_ptr<AutoPlayer> player);
  AutoPlayer* autoPlayer() { return autoPlayer_.get(); }

  // ---- parts
  const Options& options() const { return options_; }
  const qf::Stage& stage() const;
  qf::World& world() { return *world_; }
  const qf::World& world() const { return *world_; }
  // The simulated advertising service (the session's own, or a given one of that kind);
  // null when the front end gave another kind.
  qf::SimulatedAdService* ads() { return simAds_; }
  qf::AdOverlay& overlay() { return *overlay_; }
  qf::Toast& toast() { return toast_; }
  qf::SpriteCatalogue& sprites() { return sprites_; }
  qf::SceneRenderer& renderer() { return *renderer_; }
  const qf::SceneRenderer& renderer() const { return *renderer_; }

 private:
  class TracingShare;
  class TracingUrls;
  class QuitControl;
  class Replays;

  void refuse(const std::string& why);
  // What the recordings start from now.
  Recording header(std::optional<int> level) const;
  // After the first scene and after each frame: an attempt begins, ends or is left.
  void followAttempt();
  void closeAttempt(std::optional<RecordedOutcome> outcome);
  void record(RecordedInput e, const std::string& text = {}) { recorder_.input(e, text); }
  void control(const ScriptEvent& event);
  // The player's time a frame of `ticks` lasts, in playUnits_, and units in seconds.
  int64_t playStep(int64_t ticks) const;
  double secondsOf(int64_t units) const;

  Options options_;
  qf::TypeRegistry types_;
  std::unique_ptr<qf::SettingsStore> settings_;
  qf::SilentAudio silentAudio_;
  qf::FixedNetwork network_;
  qf::FixedPreferences preferences_;  // --reduced-motion, when the front end has no preference
  std::unique_ptr<qf::ShareSheet> share_;
  std::unique_ptr<qf::UrlOpener> urls_;
  std::unique_ptr<qf::AppControl> app_;
  std::unique_ptr<qf::SimulatedAdService> ownAds_;
  qf::SimulatedAdService* simAds_ = nullptr;
  std::unique_ptr<qf::World> world_;
  qf::SpriteCatalogue sprites_;
  std::unique_ptr<qf::SceneRenderer> renderer_;
  std::unique_ptr<qf::AdOverlay> overlay_;
  qf::Toast toast_;
  ScriptPlayer script_;
  std::unique_ptr<AutoPlayer> autoPlayer_;
  std::unique_ptr<Controls> controls_;
  // The player's time: with the fixed step in units of 1 / (kPlayUnitsPerFrame * fps) s,
  // in real time in microseconds; and in real time the share of a game tick owed.
  bool fixedStep_ = true;
  int64_t playUnits_ = 0;
  int64_t owedTicks_ = 0;  // in hundredths of a tick
  std::function<void(const std::string&)> trace_;
  std::map<std::string, double> clipLengths_;
  std::string refusal_;
  bool quit_ = false;
  std::string content_;
  Recorder recorder_;
  uint64_t seenLoads_ = 0;
  bool botInput_ = false;  // the input comes from the bot, or from a bot's recording
  bool attemptBegun_ = false;
  std::optional<Recording> lastAttempt_;
  std::function<void(const Recording&)> keep_;
  std::function<void(const Recording&)> save_;
  std::unique_ptr<Replays> replays_;
  std::optional<ReplayView::Kind> asked_;  // a replay asked for during the frame
  std::unique_ptr<ReplayView> view_;
};

}  // namespace host
