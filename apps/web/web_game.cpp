#include "apps/web/web_game.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/play/controllers.h"
#include "game/state/game_manager.h"
#include "game/state/settings_keys.h"

#include "platform/log.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace web {
namespace {
constexpr int64_t kRealTicksPerSecond = 1'000'000;
constexpr const char* kCopied = "Copied to clipboard";
}  // namespace

WebGame::WebGame(sim::Options options)
    : options_(std::move(options)),
      painter_([](const qf::CanvasPainter& p) { qf::drawOnCanvas(p); }) {
  painter_.imageAvailable = qf::canvasImageAvailable;
  painter_.enableKeptPictures(true);
}

WebGame::~WebGame() {
  overlay_.reset();
  session_.reset();
}

bool WebGame::prepare(std::string& error) {
  (void)error;
  if (prepared_) return true;
  prepared_ = true;
  settings_ = std::make_unique<qf::WebSettings>(storage_);
  share_ = std::make_unique<qf::BrowserShare>([this] { shareCopied(); });
  qf::Services services;
  services.settings = settings_.get();
  services.audio = &audio_;
  services.network = &network_;
  services.share = share_.get();
  services.urls = &urls_;
  services.app = &app_;
  session_ = std::make_unique<sim::GameSession>(options_, services, kRealTicksPerSecond);
  qf::World& w = world();
  if (options_.trace) w.setTrace([](const std::string& line) { qf::log("# " + line); });
  overlay_ = std::make_unique<qf::AdOverlay>(session_->ads());
  sprites_.load(w.assetsDir() + "/art/sprites.json");
  scene_ = std::make_unique<qf::SceneRenderer>(sprites_);
  return true;
}

bool WebGame::start(std::string& error) {
  if (!prepare(error)) return false;
  if (!session_->start(error)) return false;
  started_ = true;
  return true;
}

void WebGame::resize(float cssWidth, float cssHeight, float pixelWidth, float pixelHeight) {
  resize(cssWidth, cssHeight, pixelWidth, pixelHeight, Insets{});
}

void WebGame::resize(float cssWidth, float cssHeight, float pixelWidth, float pixelHeight,
                     Insets safe) {
  box_ = qf::Letterbox::fit(pixelWidth, pixelHeight, cssWidth, cssHeight);
  const float ratio = cssWidth > 0 ? pixelWidth / cssWidth : 1;
  const float left = std::max(0.0f, safe.left) * ratio, top = std::max(0.0f, safe.top) * ratio;
  const float right = std::max(0.0f, safe.right) * ratio;
  const float bottom = std::max(0.0f, safe.bottom) * ratio;
  if (left + right < pixelWidth / 2 && top + bottom < pixelHeight / 2) {
    // Fitted inside the safe area, then placed in the whole canvas: the mapping of the
    // pointer and of the drawing goes through the same offsets and scale.
    const qf::Letterbox inner = qf::Letterbox::fit(pixelWidth - left - right,
                                                   pixelHeight - top - bottom, cssWidth, cssHeight);
    box_.scale = inner.scale;
    box_.offsetX = left + inner.offsetX;
    box_.offsetY = top + inner.offsetY;
  }
  painter_.setPictureArea(qf::Rect{box_.offsetX, box_.offsetY,
                                   qf::Letterbox::kCanvasWidth * box_.scale,
                                   qf::Letterbox::kCanvasHeight * box_.scale});
  if (started_) draw();
}

void WebGame::runFrame(int64_t micros) {
  qf::World& w = world();
  w.frame(micros);
  overlay_->update(w.time());
  const bool underWay = attemptUnderWay();
  if (wasUnderWay_ && !underWay) {
    bool gameOver = false;
    for (qf::SceneObject* o : w.findActiveWithTag("popup")) gameOver |= o->name() == "GameOverPopUp";
    if (gameOver && w.settings().getInt(keys::kSound, 0) == 0) buzz_ = true;
  }
  wasUnderWay_ = underWay;
}

bool WebGame::attemptUnderWay() const {
  return started_ && GameManager::isGameRunning && Controllers::c == 0;
}

bool WebGame::takeGameOverBuzz() { return std::exchange(buzz_, false); }

void WebGame::frame(double nowMs) {
  if (!started_) return;
  const int64_t micros = lastMs_ ? qf::frameMicros(*lastMs_, nowMs) : qf::kFirstFrameMicros;
  lastMs_ = nowMs;
  runFrame(micros);
  draw();
}

void WebGame::advance(double seconds) {
  if (!started_) return;
  const int frames = std::max(1, static_cast<int>(std::lround(seconds * 60)));
  for (int i = 0; i < frames; ++i) runFrame(qf::kFirstFrameMicros);
  draw();
}

void WebGame::draw() {
  const double now = world().time();
  scene_->draw(world(), box_, painter_);
  overlay_->draw(*scene_, painter_, box_, now);
  qf::drawToast(*scene_, painter_, box_, toast_, now);
  painter_.flush();
}

void WebGame::pointer(qf::WebPointer::Phase phase, int id, qf::Vec2 css) {
  if (!started_) return;
  const std::optional<qf::PointerEvent> p = pointer_.handle(phase, id, css, box_);
  if (!p) return;
  overlay_->route(*p, world());
}

void WebGame::back() {
  if (!started_) return;
  if (!overlay_->back()) world().input().back();
}

void WebGame::pauseRunningAttempt() {
  // The press under way is over for us; the next press starts afresh.
  pointer_.reset();
  if (overlay_->covering()) return;  // the ad is in front; the attempt waits behind it
  session_->pauseRunningAttempt();
}

void WebGame::visibility(bool visible) {
  if (!started_) return;
  if (visible) {
    // Whatever time passed while hidden is not the game's: the next frame is a short one.
    lastMs_.reset();
    return;
  }
  pauseRunningAttempt();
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
  sim::ScriptEvent e;
  const std::string error = sim::parseEvent(line, false, e);
  if (!error.empty()) {
    answer = error;
    return false;
  }
  switch (e.kind) {
    case sim::ScriptEvent::Kind::State:
      answer = session_->stateJson();
      return true;
    case sim::ScriptEvent::Kind::Screenshot:
      answer = "screenshot: the page has no files; take the browser's screenshot instead";
      return false;
    default:
      session_->post(e);
      return true;
  }
}

void WebGame::shareCopied() { toast_.show(kCopied, world().time()); }

qf::Vec2 WebGame::canvasOnPage(qf::Vec2 canvas) const {
  const qf::Vec2 out = box_.canvasToOutput(canvas);
  return {out.x * box_.windowWidth / box_.outputWidth,
          out.y * box_.windowHeight / box_.outputHeight};
}

std::optional<qf::Rect> WebGame::widgetOnPage(const std::string& name) const {
  if (!started_) return std::nullopt;
  qf::SceneObject* o = session_->world().findByName(name);
  if (!o) return std::nullopt;
  const qf::Widget* widget = o->getComponent<qf::Button>();
  if (!widget) widget = o->getComponent<qf::Image>();
  if (!widget) widget = o->getComponent<qf::Label>();
  if (!widget) return std::nullopt;
  const qf::Vec3 s = o->lossyScale();
  const qf::Rect& r = widget->rect;
  const float w = r.w * s.x, h = r.h * s.y;
  const qf::Vec2 a = canvasOnPage({r.x + (r.w - w) / 2, r.y + (r.h - h) / 2});
  const qf::Vec2 b = canvasOnPage({r.x + (r.w + w) / 2, r.y + (r.h + h) / 2});
  return qf::Rect{a.x, a.y, b.x - a.x, b.y - a.y};
}

qf::Vec2 WebGame::worldOnPage(qf::Vec2 world) const {
  return canvasOnPage(qf::SceneRenderer::worldToCanvas(world));
}

}  // namespace web
