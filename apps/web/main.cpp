// The browser game's entry points, called by the page (web/quillfen.js).
#include <emscripten.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "apps/host/content_hash.h"
#include "apps/host/options.h"
#include "apps/host/recording.h"
#include "apps/web/page_options.h"
#include "apps/web/web_game.h"
#include "platform/diagnostics.h"
#include "platform/log.h"
#include "platform/web/browser.h"

namespace {

std::unique_ptr<web::WebGame> game;
std::string answer;         // what the last call that answers with text returned
host::Options pageOptions;  // what the page's address chose

// The game as the options say, prepared and started; false with the reason in the console.
bool startGame(const host::Options& options, std::optional<host::Recording> replay) {
  game = std::make_unique<web::WebGame>(options, std::move(replay));
  std::string error;
  if (!game->prepare(error) || !game->start(error)) {
    qf::reportError("quillfen: " + error);
    game.reset();
    return false;
  }
  return true;
}

const char* give(std::string text) {
  answer = std::move(text);
  return answer.c_str();
}

}  // namespace

extern "C" {

// `options` are the page address's keys and values, a JSON array of [key, value] pairs.
// An option the page does not take, or a value that does not fit it, is refused with a
// console line and the game starts without it. The first of the two steps of qf_start:
// the session and its services, without a scene yet (the page draws its progress in
// between). 0 when prepared; otherwise the reason is in the console.
EMSCRIPTEN_KEEPALIVE int qf_prepare(const char* options) {
  qf::setDiagnosticSink(qf::diagnosticToConsole);
  std::vector<std::pair<std::string, std::string>> pairs;
  if (!web::readPagePairs(options ? options : "", pairs))
    qf::warn("quillfen: the page's options are not a list of [key, value] pairs; none is used");
  host::Options chosen;
  chosen.assetsDir = "/assets";
  for (const std::string& refusal : web::applyPageOptions(pairs, chosen)) qf::warn(refusal);
  pageOptions = chosen;
  // The game's log lines reach the console only when the address asks (?log).
  qf::setLogSink(chosen.log ? qf::LogSink(qf::logToConsole) : qf::LogSink());
  game = std::make_unique<web::WebGame>(chosen);
  std::string error;
  if (!game->prepare(error)) {
    qf::reportError("quillfen: " + error);
    game.reset();
    return 1;
  }
  return 0;
}

// The game with the options of qf_prepare (prepared now if it was not). 0 when the game
// runs; otherwise the reason is in the console.
EMSCRIPTEN_KEEPALIVE int qf_start(const char* options) {
  if (!game) {
    const int prepared = qf_prepare(options);
    if (prepared != 0) return prepared;
  }
  std::string error;
  if (!game->start(error)) {
    qf::reportError("quillfen: " + error);
    game.reset();
    return 1;
  }
  return 0;
}

EMSCRIPTEN_KEEPALIVE void qf_resize(float cssWidth, float cssHeight, float pixelWidth,
                                    float pixelHeight) {
  if (game) game->resize(cssWidth, cssHeight, pixelWidth, pixelHeight);
}

// The same with the screen's safe-area insets in CSS pixels.
EMSCRIPTEN_KEEPALIVE void qf_resize_safe(float cssWidth, float cssHeight, float pixelWidth,
                                         float pixelHeight, float left, float top, float right,
                                         float bottom) {
  if (game) game->resize(cssWidth, cssHeight, pixelWidth, pixelHeight, {left, top, right, bottom});
}

EMSCRIPTEN_KEEPALIVE void qf_frame(double nowMs) {
  if (game) game->frame(nowMs);
}

EMSCRIPTEN_KEEPALIVE void qf_advance(double seconds) {
  if (game) game->advance(seconds);
}

// phase: 0 down, 1 move, 2 up, 3 cancel; x, y in CSS pixels of the canvas element.
EMSCRIPTEN_KEEPALIVE void qf_pointer(int phase, int id, float x, float y) {
  if (game && phase >= 0 && phase <= 3)
    game->pointer(static_cast<qf::WebPointer::Phase>(phase), id, {x, y});
}

EMSCRIPTEN_KEEPALIVE void qf_back() {
  if (game) game->back();
}

// A key or gamepad event: "key down NAME", "key up NAME", "pad down|up BUTTON", "pad stick
// X Y" (the names of the simulator's scripts). 0 when taken.
EMSCRIPTEN_KEEPALIVE int qf_control(const char* line) {
  return game && game->control(line ? line : "") ? 0 : 1;
}

// A gamepad was disconnected (the page sees it missing from navigator.getGamepads()).
EMSCRIPTEN_KEEPALIVE void qf_pad_unplugged() {
  if (game) game->padUnplugged();
}

EMSCRIPTEN_KEEPALIVE void qf_visibility(int visible) {
  if (game) game->visibility(visible != 0);
}

// 1 while an attempt is under way (the page holds a screen wake lock then).
EMSCRIPTEN_KEEPALIVE int qf_attempt_under_way() { return game && game->attemptUnderWay() ? 1 : 0; }

// 1 while the game shows less motion (the page then keeps its own animations still).
EMSCRIPTEN_KEEPALIVE int qf_reduced_motion() { return game && game->reducedMotion() ? 1 : 0; }

// Another tab changed the site's storage (the page's `storage` event).
EMSCRIPTEN_KEEPALIVE void qf_settings_changed() {
  if (game) game->settingsChanged();
}

EMSCRIPTEN_KEEPALIVE void qf_share_copied() {
  if (game) game->shareCopied();
}

// The last attempt's recording as text ("" before an attempt has ended).
EMSCRIPTEN_KEEPALIVE const char* qf_recording() { return give(game ? game->lastRecording() : ""); }

// Plays a recording (a file dropped on the page, one named in its address, a test's):
// the game starts again as it says, plays it, and goes on from its end. "" when it plays,
// otherwise why not (and the game goes on as it was).
EMSCRIPTEN_KEEPALIVE const char* qf_replay(const char* text) {
  host::Recording r;
  std::string error;
  if (!host::readRecording(text ? text : "", r, error)) {
    qf::warn("quillfen: the recording cannot be played: " + error);
    return give("the recording cannot be played: " + error);
  }
  if (const std::string why = host::replayRefusal(r, host::contentHash(pageOptions.assetsDir));
      !why.empty()) {
    qf::warn("quillfen: the recording cannot be played: " + why);
    return give("the recording cannot be played: " + why);
  }
  if (!startGame(pageOptions, std::move(r))) return give("the game did not start (see the log)");
  return give("");
}

// The game afresh with other options of the page (a JSON array of [key, value] pairs), as
// a new visit to the address with them would start it; 0 when it runs.
EMSCRIPTEN_KEEPALIVE int qf_restart(const char* options) {
  std::vector<std::pair<std::string, std::string>> pairs;
  if (!web::readPagePairs(options ? options : "", pairs)) return 1;
  host::Options chosen;
  chosen.assetsDir = "/assets";
  for (const std::string& refusal : web::applyPageOptions(pairs, chosen)) qf::warn(refusal);
  pageOptions = chosen;
  return startGame(chosen, std::nullopt) ? 0 : 1;
}

// "0<answer>" when the line was taken, "1<why not>" otherwise.
EMSCRIPTEN_KEEPALIVE const char* qf_send(const char* line) {
  if (!game) return give("1the game is not running");
  std::string text;
  const bool ok = game->send(line ? line : "", text);
  return give((ok ? "0" : "1") + text);
}

// {"x":..,"y":..,"width":..,"height":..} in CSS pixels of the canvas, or "null".
EMSCRIPTEN_KEEPALIVE const char* qf_widget(const char* name) {
  if (!game) return give("null");
  const std::optional<qf::Rect> r = game->widgetOnPage(name ? name : "");
  if (!r) return give("null");
  return give(nlohmann::json{{"x", r->x}, {"y", r->y}, {"width", r->w}, {"height", r->h}}.dump());
}

// {"size":..,"width":..,"height":..,"lines":[..],"shortened":..} in CSS pixels: how the
// last frame set the named label's text, or "null".
EMSCRIPTEN_KEEPALIVE const char* qf_text(const char* name) {
  if (!game) return give("null");
  const auto t = game->textOnPage(name ? name : "");
  if (!t) return give("null");
  return give(nlohmann::json{{"size", t->size},
                             {"width", t->width},
                             {"height", t->height},
                             {"lines", t->lines},
                             {"shortened", t->shortened}}
                  .dump());
}

EMSCRIPTEN_KEEPALIVE const char* qf_world_to_page(float x, float y) {
  if (!game) return give("null");
  const qf::Vec2 p = game->worldOnPage({x, y});
  return give(nlohmann::json{{"x", p.x}, {"y", p.y}}.dump());
}

}  // extern "C"

int main() { return 0; }
