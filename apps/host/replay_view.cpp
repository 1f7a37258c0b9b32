/*
 * Plays a recorded attempt again in a session of its own and draws it under a caption. start
 * refuses an unusable recording, then builds the session and its replayer, and must succeed before
 * advance is called. advance runs ahead unpaced to the first tick to show, plays against the
 * caller's seconds, holds the last picture, then is done. stepFrame hands over to markEnd at the
 * end, and draw marks what that collected during the hold.
 */
#include "apps/host/replay_view.h"

#include <algorithm>
#include <cmath>

#include "apps/host/replayer.h"
#include "apps/host/session.h"
#include "game/game_interface.h"
#include "platform/geometry.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render/colour.h"
#include "platform/shape.h"
#include "platform/world.h"

namespace host {
namespace {

// The replay's world says nothing in the game's log: its lines were said the first time.
class QuietLog {
 public:
  // setLogSink hands back the sink it replaces, so nested guards must end in reverse order for the
  // outer sink to return.
  QuietLog() : previous_(qf::setLogSink([](const std::string&) {})) {}
  ~QuietLog() { qf::setLogSink(previous_); }

 private:
  qf::LogSink previous_;
};

constexpr qf::Rgba kPartMark = qf::rgba(0xff4d5aff);
constexpr qf::Rgba kCharacterMark = qf::rgba(0xffffffff);

}  // namespace

ReplayView::ReplayView(const Recording& recording, Kind kind)
    : recording_(recording), kind_(kind) {}

ReplayView::~ReplayView() {
  // The resets are written out because members are destroyed after this body, when the guard has
  // already put the log back.
  QuietLog quiet;
  replayer_.reset();
  session_.reset();
}

bool ReplayView::start(const Options& base, const std::string& content, std::string& error) {
  if (!recording_.outcome) {
    error = "the attempt has no end to show";
    return false;
  }
  if (const std::string why = replayRefusal(recording_, content); !why.empty()) {
    error = why;
    return false;
  }
  Options o = Session::optionsFor(recording_, base);
  // The replayer steps this session, so the trace, until and file settings the base options may
  // carry are cleared.
  o.trace = false;
  o.until.reset();
  o.scriptFile.reset();
  o.recordFile.reset();
  o.replayFile.reset();
  QuietLog quiet;
  session_ = std::make_unique<Session>(o);
  session_->prepareReplay(recording_, {});
  if (!session_->begin(error)) return false;
  replayer_ = std::make_unique<Replayer>(recording_);
  const int64_t rate = recording_.ticksPerSecond;
  // An ending starts kEndingSeconds before the outcome: at 60 ticks a second, 2 seconds before
  // tick 3987 would be 3867. A shorter attempt is shown from its start tick.
  showFrom_ =
      kind_ == Kind::Ending
          ? std::max(recording_.startTick,
                     recording_.outcome->tick - static_cast<int64_t>(std::llround(
                                                    kEndingSeconds * static_cast<double>(rate))))
          : recording_.startTick;
  return true;
}

double ReplayView::replayTime() const { return session_ ? session_->world().time() : 0; }

void ReplayView::stepFrame() {
  const bool last = replayer_->frame() >= recording_.frames;
  const RecordedOutcome::Cause cause = recording_.outcome->cause;
  if (last && cause != RecordedOutcome::Cause::Hit) {
    // The frame that let go, or that scored the goal, changes nothing on the field: the
    // picture holds on the one before it.
    markEnd();
    return;
  }
  // The contact's frame runs with no contact reported, so it holds where they touched.
  if (last) session_->world().setCollisionEvents(false);
  replayer_->step(*session_);
  if (last || replayer_->finished()) markEnd();
}

void ReplayView::markEnd() {
  phase_ = Phase::Holding;
  held_ = 0;
  marked_.clear();
  qf::World& w = session_->world();
  qf::SceneObject* character = game::character(w);
  if (!character) return;
  // The character goes in first: drawMarks puts the ring on entry 0 and outlines the later ones.
  marked_.emplace_back(character);
  if (recording_.outcome->cause != RecordedOutcome::Cause::Hit) return;
  for (qf::SceneObject* o : w.physics().touching(*character))
    if (o->tag() == "obstacle") marked_.emplace_back(o);
}

void ReplayView::advance(double seconds) {
  if (!session_ || phase_ == Phase::Done) return;
  QuietLog quiet;
  const double rate = static_cast<double>(recording_.ticksPerSecond);
  if (phase_ == Phase::Ahead) {
    // Catching up ignores seconds and is spread over calls, so a long recording does not stall one
    // of them.
    for (int i = 0; i < kFramesAheadPerCall && phase_ == Phase::Ahead; ++i) {
      const int64_t next = session_->world().clock().now() + replayer_->nextTicks();
      // Tests the tick where the next frame would end: with showFrom_ 100 and the clock at 98, a
      // 2-tick frame still runs ahead but a 3-tick one waits for Playing. The last frame waits
      // too, so the end is not skipped over.
      if (next > showFrom_ || replayer_->frame() >= recording_.frames)
        phase_ = Phase::Playing;
      else
        stepFrame();
    }
    return;
  }
  if (phase_ == Phase::Playing) {
    const double speed = kind_ == Kind::Ending ? kEndingSpeed : 1.0;
    // Recorded time due but not yet played, in seconds. At 60 ticks a second a 2-tick frame costs
    // 0.033, so with 0.050 owed one runs and 0.017 carries over.
    owed_ += seconds * speed;
    while (phase_ == Phase::Playing) {
      // A paused stretch is not shown: nothing moved in it.
      const bool paused = game::inPlayScene(session_->world()) &&
                          !game::running(session_->world()) && replayer_->frame() > 1;
      const double next = static_cast<double>(replayer_->nextTicks()) / rate;
      if (!paused && owed_ < next) break;
      // Paused frames cost nothing, so a whole pause runs through within one call.
      if (!paused) owed_ -= next;
      stepFrame();
    }
    return;
  }
  if (phase_ == Phase::Holding) {
    held_ += seconds;
    if (held_ >= kHoldSeconds) phase_ = Phase::Done;
  }
}

std::string ReplayView::phaseName() const {
  switch (phase_) {
    case Phase::Ahead:
      return "ahead";
    case Phase::Playing:
      return "playing";
    case Phase::Holding:
      return "holding";
    case Phase::Done:
      return "done";
  }
  return "done";
}

void ReplayView::draw(qf::Painter& painter, const qf::Letterbox& box) {
  if (!session_) return;
  session_->draw(painter, box);
  if (phase_ == Phase::Holding) drawMarks(painter, box);
  drawCaption(painter, box);
  painter.flush();
}

void ReplayView::drawMarks(qf::Painter& painter, const qf::Letterbox& box) {
  const qf::Stage& stage = session_->stage();
  auto out = [&](qf::Vec2 world) { return box.canvasToOutput(stage.worldToCanvas(world)); };
  // Swings between 1.0 and 0.5, starting at 1.0 when held_ is 0; a beat takes 2π/8, about 0.79
  // seconds.
  const float pulse = 0.75f + 0.25f * static_cast<float>(std::cos(held_ * 8.0));
  // The rest of the field steps back a little.
  const qf::Vec2 origin = box.canvasToOutput({0, 0});
  painter.rect(origin.x, origin.y, stage.canvasWidth * box.scale, stage.canvasHeight * box.scale,
               qf::rgba(0x05070c55));
  for (size_t i = 0; i < marked_.size(); ++i) {
    const qf::SceneObject* o = marked_[i].get();
    const qf::Collider* collider = o ? o->getComponent<qf::Collider>() : nullptr;
    const qf::Rgba colour = i == 0 ? kCharacterMark : kPartMark;
    const qf::Vec3 p = o ? o->position() : qf::Vec3{};
    if (i == 0 || !collider) {
      // The character: a ring about it.
      float radius = 0.4f;
      if (collider)
        radius =
            collider->geometry().radius * std::max(o->lossyScale().x, o->lossyScale().y) + 0.12f;
      const qf::Vec2 c = out({p.x, p.y});
      // The canvas height spans twice fieldHalfHeight: with 960 and 5, a radius of 0.4 is 38.4
      // canvas units, then scaled to output.
      const float r = radius * box.scale * stage.canvasHeight / (2 * stage.fieldHalfHeight);
      painter.arc(c, r * pulse, r * pulse + 4 * box.scale, 0, 360, colour);
      continue;
    }
    // The part that hit: its outline, thick.
    const qf::Quat rotation = o->rotation();
    const qf::Vec3 scale = o->lossyScale();
    for (const std::vector<qf::Vec2>& piece : qf::convexPieces(collider->geometry(), 24)) {
      for (size_t k = 0; k < piece.size(); ++k) {
        const qf::Vec2 a = piece[k], b = piece[(k + 1) % piece.size()];
        // Scale comes before rotation because it follows the part's own axes; the other order
        // would distort a turned part with uneven scale.
        const qf::Vec3 wa = p + rotation.rotate(qf::hadamard(scale, {a.x, a.y, 0}));
        const qf::Vec3 wb = p + rotation.rotate(qf::hadamard(scale, {b.x, b.y, 0}));
        painter.line(out({wa.x, wa.y}), out({wb.x, wb.y}), 7 * box.scale * pulse, colour);
      }
    }
  }
}

void ReplayView::drawCaption(qf::Painter& painter, const qf::Letterbox& box) {
  const qf::Stage& stage = session_->stage();
  const float w = stage.canvasWidth;
  const qf::Vec2 top = box.canvasToOutput({0, 0});
  // painter.rect takes output pixels while drawText is given the box and canvas units, so the 96
  // and 44 must agree in both calls.
  painter.rect(top.x, top.y + 96 * box.scale, w * box.scale, 44 * box.scale, qf::rgba(0x05070cb3));
  const std::string title = kind_ == Kind::Ending ? "REPLAY  1/2 SPEED" : "REPLAY";
  session_->renderer().drawText(painter, box, title, {0, 96, w, 44}, 26, qf::rgba(0xffd166ff),
                                qf::TextAlign::Centre);
  const qf::Vec2 bottom = box.canvasToOutput({0, stage.canvasHeight - 60});
  painter.rect(bottom.x, bottom.y, w * box.scale, 40 * box.scale, qf::rgba(0x05070c99));
  session_->renderer().drawText(painter, box, "TAP TO SKIP", {0, stage.canvasHeight - 60, w, 40},
                                20, qf::rgba(0xe8ecf5ff), qf::TextAlign::Centre);
}

}  // namespace host
