#include "apps/web/web_game.h"

#include <algorithm>
#include <cmath>

#include "apps/host/script.h"
#include "game/game_config.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace web {
namespace {
constexpr const char* kCopied = "Copied to clipboard";
}  // namespace

WebGame::WebGame(host::Options options)
    : session_(std::move(options)),
      painter_([](const qf::CanvasPainter& p) { qf::drawOnCanvas(p); }) {
  painter_.imageAvailable = qf::canvasImageAvailable;
}

WebGame::~WebGame() = default;

bool WebGame::start(std::string& error) {
  settings_ = std::make_unique<qf::WebSettings>(storage_, gameConfig().webStorageKey);
  share_ = std::make_unique<qf::BrowserShare>([this] { shareCopied(); });
  qf::Services services;
  services.settings = settings_.get();
  services.audio = &audio_;
  services.network = &network_;
  services.share = share_.get();
  services.urls = &urls_;
  services.app = &app_;
  if (session_.options().trace)
    session_.setTrace([](const std::string& line) { qf::log("# " + line); });
  if (!session_.start(services, qf::kMicrosPerSecond, error)) return false;
  started_ = true;
  return true;
}

void WebGame::resize(float cssWidth, float cssHeight, float pixelWidth, float pixelHeight) {
  box_ = session_.fit(pixelWidth, pixelHeight, cssWidth, cssHeight);
  if (started_) draw();
}

void WebGame::frame(double nowMs) {
  if (!started_) return;
  const int64_t micros = lastMs_ ? qf::frameMicros(*lastMs_, nowMs) : qf::kFirstFrameMicros;
  lastMs_ = nowMs;
  session_.frame(micros);
  draw();
}

void WebGame::advance(double seconds) {
  if (!started_) return;
  const int frames = std::max(1, static_cast<int>(std::lround(seconds * 60)));
  for (int i = 0; i < frames; ++i) session_.frame(qf::kFirstFrameMicros);
  draw();
}

void WebGame::draw() { session_.draw(painter_, box_); }

void WebGame::pointer(qf::WebPointer::Phase phase, int id, qf::Vec2 css) {
  if (!started_) return;
  if (const std::optional<qf::PointerEvent> p = pointer_.handle(phase, id, css, box_))
    session_.pointer(*p);
}

void WebGame::back() {
  if (started_) session_.back();
}

void WebGame::visibility(bool visible) {
  if (!started_) return;
  if (visible) {
    // Whatever time passed while hidden is not the game's: the next frame is a short one.
    lastMs_.reset();
    return;
  }
  // The press under way is over for us; the next press starts afresh.
  pointer_.reset();
  session_.pauseAttempt();
  // The pause reaches the game in one more frame; the page draws no more while hidden.
  session_.frame(1);
  draw();
}

bool WebGame::send(const std::string& line, std::string& answer) {
  answer.clear();
  if (!started_) {
    answer = "the game has not started";
    return false;
  }
  host::ScriptEvent e;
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
      session_.post(e);
      return true;
  }
}

void WebGame::shareCopied() { session_.toast().show(kCopied, world().time()); }

qf::Vec2 WebGame::canvasOnPage(qf::Vec2 canvas) const {
  const qf::Vec2 out = box_.canvasToOutput(canvas);
  return {out.x * box_.windowWidth / box_.outputWidth,
          out.y * box_.windowHeight / box_.outputHeight};
}

std::optional<qf::Rect> WebGame::widgetOnPage(const std::string& name) const {
  if (!started_) return std::nullopt;
  qf::SceneObject* o = session_.world().findByName(name);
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
  return canvasOnPage(session_.stage().worldToCanvas(world));
}

}  // namespace web
