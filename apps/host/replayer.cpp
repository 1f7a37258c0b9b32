/*
 * Feeds recorded input back into a Session at the frames it first arrived in. step() looks up how
 * long the coming frame lasts, post() turns that frame's entries into session calls and moves on
 * to the next frame, and then the session runs. For a bot's recording, post() also keeps the score
 * account that botSummary() prints. replayRefusal() is a separate check of the content hash.
 */
#include "apps/host/replayer.h"

#include <algorithm>
#include <cstdio>

#include "game/game_interface.h"
#include "platform/simulated_ads.h"

namespace host {

void Replayer::post(Session& session) {
  using K = RecordedInput::Kind;
  bool presses = false;
  // The cursor moves forward only and stops at the first entry of another frame, so inputs must be
  // in frame order: an entry for a passed frame would hold back all later ones.
  for (; next_ < r_.inputs.size() && r_.inputs[next_].frame == frame_; ++next_) {
    const RecordedInput& e = r_.inputs[next_];
    ScriptEvent s;
    s.pointer = e.pointer;
    s.x = e.x;
    s.y = e.y;
    s.arg = e.arg;
    auto device = [&](qf::PointerEvent::Kind kind) {
      // Recorded positions are whole quarter pixels: cx 401 becomes 100.25, which
      // Session::pointer() multiplies by 4 and rounds to 401 again.
      session.pointer(
          {kind, {static_cast<float>(e.cx) / 4, static_cast<float>(e.cy) / 4}, e.pointer});
    };
    auto script = [&](ScriptEvent::Kind kind) {
      s.kind = kind;
      if (kind == ScriptEvent::Kind::Click || kind == ScriptEvent::Kind::Call ||
          kind == ScriptEvent::Kind::KeyDown || kind == ScriptEvent::Kind::KeyUp ||
          kind == ScriptEvent::Kind::PadDown || kind == ScriptEvent::Kind::PadUp)
        s.name = r_.texts.at(e.text);
      session.post(s);
    };
    switch (e.kind) {
      case K::DeviceDown:
        device(qf::PointerEvent::Kind::Down);
        break;
      case K::DeviceMove:
        device(qf::PointerEvent::Kind::Move);
        break;
      case K::DeviceUp:
        device(qf::PointerEvent::Kind::Up);
        break;
      case K::FieldPress:
        presses = true;
        script(ScriptEvent::Kind::Press);
        break;
      case K::FieldDrag:
        script(ScriptEvent::Kind::Drag);
        break;
      case K::FieldRelease:
        script(ScriptEvent::Kind::Release);
        break;
      case K::Back:
        session.back();
        break;
      case K::Pause:
        session.pauseAttempt();
        break;
      case K::Key:
        session.key(r_.texts.at(e.text));
        break;
      case K::ScriptBack:
        script(ScriptEvent::Kind::Back);
        break;
      case K::Click:
        script(ScriptEvent::Kind::Click);
        break;
      case K::Call:
        script(ScriptEvent::Kind::Call);
        break;
      case K::AdWatch:
        script(ScriptEvent::Kind::AdWatch);
        break;
      case K::AdClose:
        script(ScriptEvent::Kind::AdClose);
        break;
      case K::AdTap:
        script(ScriptEvent::Kind::AdTap);
        break;
      case K::KeyDown:
        script(ScriptEvent::Kind::KeyDown);
        break;
      case K::KeyUp:
        script(ScriptEvent::Kind::KeyUp);
        break;
      case K::PadDown:
        script(ScriptEvent::Kind::PadDown);
        break;
      case K::PadUp:
        script(ScriptEvent::Kind::PadUp);
        break;
      case K::PadStick:
        script(ScriptEvent::Kind::PadStick);
        break;
    }
  }
  // Runs after the events are handed over but before the frame does, so the world read here is
  // still the one the last frame left.
  if (r_.bot) tally(session, presses);
  ++frame_;
}

FrameRequests Replayer::step(Session& session) {
  // Read first, because post() advances frame_ and nextTicks() would then give the following
  // frame's length.
  const int64_t ticks = nextTicks();
  post(session);
  return session.frame(ticks);
}

void Replayer::tally(const Session& session, bool pressesNow) {
  // As the bot's think() sees the game before each frame.
  qf::SimulatedAdService* ads = const_cast<Session&>(session).ads();
  if (ads && ads->covering()) {
    ++adFrames_;
    return;
  }
  adFrames_ = 0;
  if (finished_) return;
  const qf::World& w = session.world();
  // After the first press, a game no longer running means the run is over. The score is taken one
  // last time, capped at 60 (75 counts as 60), and finished_ freezes it.
  if (pressed_ && !game::running(w)) {
    survived_ = std::min(game::score(w), 60);
    finished_ = true;
    return;
  }
  if (!game::character(w)) return;
  if (!pressed_) {
    pressed_ = pressesNow;
    return;
  }
  survived_ = std::min(game::score(w), 60);
}

std::string Replayer::botSummary(const Session& session) const {
  char buf[96];
  std::snprintf(buf, sizeof buf, "bot level %d seed %llu survived %d",
                game::currentLevel(session.world()), static_cast<unsigned long long>(r_.seed),
                survived_);
  return buf;
}

std::string replayRefusal(const Recording& r, const std::string& content) {
  if (r.content != content)
    return "it was made with other content (its hash is " + r.content + ", this game's is " +
           content + "): the waves it met are not these";
  return "";
}

}  // namespace host
