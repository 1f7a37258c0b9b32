/*
 * Drives one host session from the browser page. Page time enters through frame or advance and
 * goes by runFrame to step, which either hands it to the session or spends it on recorded frames;
 * the session then draws through the painter. prepare wires the browser's services in and start
 * begins the session, and until then frames and input are ignored. The letterbox box_, set by
 * resize, is shared by drawing, pointer input and the queries that answer in CSS pixels, so these
 * agree only while all of them use it.
 */
#include "apps/web/web_game.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "apps/host/bot.h"
#include "apps/host/script.h"
#include "game/game_config.h"
#include "game/game_interface.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace web {
namespace {
constexpr const char* kCopied = "Copied to clipboard";
}  // namespace

// Members initialise in the order the class declares them, so session_ has to be declared ahead of
// replay_: it reads the argument that replay_ then moves from.
WebGame::WebGame(host::Options options, std::optional<host::Recording> replay)
    : session_(replay ? host::Session::optionsFor(*replay, options) : std::move(options)),
      painter_([](const qf::CanvasPainter& p) { qf::drawOnCanvas(p); }),
      replay_(std::move(replay)) {
  painter_.imageAvailable = qf::canvasImageAvailable;
  painter_.measureText = qf::canvasTextWidth;
  painter_.enableKeptPictures(true);
}

WebGame::~WebGame() = default;

// Does its work once and then returns true at once, so start can call it whether or not the page
// already did. The session receives plain pointers to objects held here, which must live as long
// as it uses them.
bool WebGame::prepare(std::string&) {
  if (prepared_) return true;
  prepared_ = true;
  settings_ = std::make_unique<qf::WebSettings>(storage_, gameConfig().webStorageKey,
                                                gameConfig().settingsMerge);
  share_ = std::make_unique<qf::BrowserShare>([this] { shareCopied(); });
  qf::Services services;
  services.settings = settings_.get();
  services.audio = &audio_;
  services.network = &network_;
  services.share = share_.get();
  services.urls = &urls_;
  services.app = &app_;
  services.preferences = &preferences_;
  services.haptics = &haptics_;
  if (session_.options().trace)
    session_.setTrace([](const std::string& line) { qf::log("# " + line); });
  if (session_.options().bot)
    session_.setAutoPlayer(std::make_unique<host::Bot>(session_, session_.options().seed));
  session_.onSaveAsked([](const host::Recording& r) {
    // Level 3 is saved as quillfen-level3.recording, a recording without a level as
    // quillfen-levelmenu.recording.
    const std::string level = r.level ? std::to_string(*r.level) : "menu";
    qf::saveTextFile("quillfen-level" + level + ".recording", host::writeRecording(r));
  });
  if (replay_) {
    // Watching changes no progress: the recording's settings, in memory.
    services.settings = nullptr;
    session_.prepareReplay(*replay_, services);
    replayer_ = std::make_unique<host::Replayer>(*replay_);
  } else {
    // A million ticks a second makes one tick one microsecond, which is why step can pass its
    // micros to the session unconverted.
    session_.prepare(services, qf::kMicrosPerSecond);
  }
  return true;
}

bool WebGame::start(std::string& error) {
  if (!prepare(error)) return false;
  // On failure started_ stays false, so later frames and input do nothing.
  if (!session_.begin(error)) return false;
  started_ = true;
  return true;
}

void WebGame::resize(float cssWidth, float cssHeight, float pixelWidth, float pixelHeight) {
  resize(cssWidth, cssHeight, pixelWidth, pixelHeight, Insets{});
}

void WebGame::resize(float cssWidth, float cssHeight, float pixelWidth, float pixelHeight,
                     Insets safe) {
  // This fit covers the whole canvas. If the insets are used, only its scale and offsets are
  // replaced below; the other fields keep describing the whole canvas.
  box_ = session_.fit(pixelWidth, pixelHeight, cssWidth, cssHeight);
  // Insets come in CSS pixels and the fit works in canvas pixels: 800 CSS pixels over 1600 canvas
  // pixels give a ratio of 2, so an inset of 44 becomes 88. A zero width gives 1 instead of a
  // division by zero.
  const float ratio = cssWidth > 0 ? pixelWidth / cssWidth : 1;
  const float left = std::max(0.0f, safe.left) * ratio, top = std::max(0.0f, safe.top) * ratio;
  const float right = std::max(0.0f, safe.right) * ratio;
  const float bottom = std::max(0.0f, safe.bottom) * ratio;
  // Insets that would take half the canvas or more in either direction are ignored, and the
  // whole-canvas fit stands.
  if (left + right < pixelWidth / 2 && top + bottom < pixelHeight / 2) {
    // Fitted inside the safe area, then placed in the whole canvas: the mapping of the
    // pointer and of the drawing goes through the same offsets and scale.
    const qf::Letterbox inner =
        session_.fit(pixelWidth - left - right, pixelHeight - top - bottom, cssWidth, cssHeight);
    box_.scale = inner.scale;
    box_.offsetX = left + inner.offsetX;
    box_.offsetY = top + inner.offsetY;
  }
  painter_.setPictureArea(qf::Rect{box_.offsetX, box_.offsetY, box_.canvasWidth * box_.scale,
                                   box_.canvasHeight * box_.scale});
  if (started_) draw();
}

void WebGame::frame(double nowMs) {
  if (!started_) return;
  // There is no earlier time on the first frame or after the page was hidden, so a fixed length is
  // used instead of a difference.
  const int64_t micros = lastMs_ ? qf::frameMicros(*lastMs_, nowMs) : qf::kFirstFrameMicros;
  lastMs_ = nowMs;
  runFrame(micros);
  draw();
}

void WebGame::step(int64_t micros) {
  if (!replay_) {
    session_.frame(micros);
    return;
  }
  if (!replaying()) {
    // After the recording ends the clock still counts in its ticks. At 60 a second, 16667
    // microseconds give 1 tick; 8000 give 0, raised to 1 so that the frame still moves the game.
    session_.frame(std::max<int64_t>(1, micros * replay_->ticksPerSecond / qf::kMicrosPerSecond));
    return;
  }
  // The recorded frames that fit in the time that passed, each as long as it was.
  const double rate = static_cast<double>(replay_->ticksPerSecond);
  owed_ += static_cast<double>(micros) / static_cast<double>(qf::kMicrosPerSecond);
  // With recorded frames of 1/60 s, a page frame of 10 ms plays none; the next brings owed_ to 20
  // ms, plays one and leaves about 3.3 ms for later. The small tolerance keeps rounding in the sum
  // from delaying a frame that is due. The length is subtracted before the step, while nextTicks
  // still speaks of this frame.
  while (replaying() && owed_ + 1e-9 >= static_cast<double>(replayer_->nextTicks()) / rate) {
    owed_ -= static_cast<double>(replayer_->nextTicks()) / rate;
    replayer_->step(session_);
  }
}

std::string WebGame::lastRecording() const {
  return started_ && session_.lastAttempt() ? host::writeRecording(*session_.lastAttempt()) : "";
}

void WebGame::runFrame(int64_t micros) {
  step(micros);
  // A test's event that could not be carried out is said once in the console.
  if (session_.scriptRefusal() != reportedRefusal_) {
    reportedRefusal_ = session_.scriptRefusal();
    qf::warn("send: " + reportedRefusal_);
  }
}

void WebGame::advance(double seconds) {
  if (!started_) return;
  // At most a day of game time, as a script may ask for.
  const double asked = std::isfinite(seconds) ? std::clamp(seconds, 0.0, host::kMaxGameSeconds) : 0;
  // Half a second runs 30 frames; zero, negative or non-finite input still runs one. The picture
  // is drawn once, after the last.
  const int frames = std::max(1, static_cast<int>(std::lround(asked * 60)));
  for (int i = 0; i < frames; ++i) runFrame(qf::kFirstFrameMicros);
  draw();
}

void WebGame::draw() { session_.draw(painter_, box_); }

void WebGame::pointer(qf::WebPointer::Phase phase, int id, qf::Vec2 css) {
  // While a recording plays, the player's pointer is dropped so that it cannot mix with the
  // recorded input.
  if (!started_ || replaying()) return;
  if (const std::optional<qf::PointerEvent> p = pointer_.handle(phase, id, css, box_))
    session_.pointer(*p);
}

void WebGame::back() {
  if (started_ && !replaying()) session_.back();
}

void WebGame::visibility(bool visible) {
  // Hiding the page during a replay adds no pause to the recorded run; showing it again still
  // resets the frame time.
  if (!started_ || (replaying() && !visible)) return;
  if (visible) {
    // Whatever time passed while hidden is not the game's: the next frame is a short one.
    lastMs_.reset();
    return;
  }
  // The press under way is over for us; the next press starts afresh.
  pointer_.reset();
  session_.pauseAttempt();
  // The pause reaches the game in one more frame; the page draws no more while hidden.
  runFrame(1);
  draw();
}

bool WebGame::send(const std::string& line, std::string& answer) {
  answer.clear();
  if (!started_) {
    answer = "the game has not started";
    return false;
  }
  host::ScriptEvent e;
  // Only the exact line "state" passes during a replay, since it reads the game without giving it
  // input.
  if (replaying() && line != "state") {
    answer = "the page is playing a recording: it takes no input until its end";
    return false;
  }
  const std::string error = host::parseEvent(line, false, e);
  if (!error.empty()) {
    answer = error;
    return false;
  }
  switch (e.kind) {
    case host::ScriptEvent::Kind::State:
      answer = session_.stateJson();
      return true;
    case host::ScriptEvent::Kind::Screenshot:
      answer = "screenshot: the page has no files; take the browser's screenshot instead";
      return false;
    default:
      // True means queued, not carried out: a refusal shows up in a later runFrame as a console
      // warning.
      session_.post(e);
      return true;
  }
}

bool WebGame::control(const std::string& line) {
  if (!started_) return false;
  host::ScriptEvent e;
  if (!host::parseEvent(line, false, e).empty()) return false;
  using K = host::ScriptEvent::Kind;
  // Other events that parse, such as state, are refused here; they belong to send.
  if (e.kind != K::KeyDown && e.kind != K::KeyUp && e.kind != K::PadDown && e.kind != K::PadUp &&
      e.kind != K::PadStick)
    return false;
  session_.post(e);
  return true;
}

void WebGame::padUnplugged() {
  if (started_) session_.pauseAttempt();
}

bool WebGame::attemptUnderWay() const {
  return started_ && game::attemptUnderWay(session_.world());
}

// Needs only prepare, so the page can ask before the first scene is loaded.
bool WebGame::reducedMotion() const { return prepared_ && game::reducedMotion(session_.world()); }

void WebGame::settingsChanged() {
  if (settings_) settings_->storedElsewhere();
}

void WebGame::shareCopied() { session_.toast().show(kCopied, world().time()); }

qf::Vec2 WebGame::canvasOnPage(qf::Vec2 canvas) const {
  // Goes from canvas units to output pixels, then to CSS pixels: with 1600 output pixels across
  // 800 CSS pixels, an output x of 400 becomes 200.
  const qf::Vec2 out = box_.canvasToOutput(canvas);
  return {out.x * box_.windowWidth / box_.outputWidth,
          out.y * box_.windowHeight / box_.outputHeight};
}

std::optional<qf::Rect> WebGame::widgetOnPage(const std::string& name) const {
  if (!started_) return std::nullopt;
  qf::SceneObject* o = session_.world().findByName(name);
  if (!o) return std::nullopt;
  // The first kind found wins, so an object with both a button and an image answers with the
  // button's rectangle.
  const qf::Widget* widget = o->getComponent<qf::Button>();
  if (!widget) widget = o->getComponent<qf::Image>();
  if (!widget) widget = o->getComponent<qf::Label>();
  if (!widget) return std::nullopt;
  const qf::Vec3 s = o->lossyScale();
  const qf::Rect& r = widget->rect;
  const float w = r.w * s.x, h = r.h * s.y;
  // Scaling is about the rectangle's centre: x 100 and width 200 at scale 0.5 give corners at 150
  // and 250.
  const qf::Vec2 a = canvasOnPage({r.x + (r.w - w) / 2, r.y + (r.h - h) / 2});
  const qf::Vec2 b = canvasOnPage({r.x + (r.w + w) / 2, r.y + (r.h + h) / 2});
  return qf::Rect{a.x, a.y, b.x - a.x, b.y - a.y};
}

std::optional<WebGame::TextShown> WebGame::textOnPage(const std::string& name) const {
  if (!started_) return std::nullopt;
  const qf::SceneObject* o = session_.world().findByName(name);
  const qf::Label* label = o ? o->getComponent<qf::Label>() : nullptr;
  // The measurements come from the renderer's last fit of this label; without one there is nothing
  // to report.
  const qf::TextFit* fit = label ? session_.renderer().lastFit(*label) : nullptr;
  if (!fit) return std::nullopt;
  const float css = box_.windowWidth / box_.outputWidth;
  return TextShown{fit->pixelSize * css, fit->width * css, fit->height * css, fit->lines,
                   fit->shortened};
}

qf::Vec2 WebGame::worldOnPage(qf::Vec2 world) const {
  return canvasOnPage(session_.stage().worldToCanvas(world));
}

}  // namespace web
