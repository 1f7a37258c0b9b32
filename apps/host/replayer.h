#pragma once
// Plays a recording's input into a session made for it (Session::prepareReplay), frame by
// frame: each frame gets the events it had, then lasts the ticks it lasted.
#include <cstddef>
#include <cstdint>
#include <string>

#include "apps/host/recording.h"
#include "apps/host/session.h"

namespace host {

class Replayer {
 public:
  explicit Replayer(const Recording& recording) : r_(recording) {}

  bool finished() const { return frame_ > r_.frames; }
  // The frame about to be played (from 1), and how long it lasts.
  uint32_t frame() const { return frame_; }
  int64_t nextTicks() const { return r_.ticksOf(frame_); }
  // Hands the next frame's events to `session` and runs the frame.
  FrameRequests step(Session& session);
  // Hands the next frame's events over without running it (the caller runs it).
  void post(Session& session);

  // A bot's run played again says how the bot did, as the bot would have ("bot level 3
  // seed 1 survived 37"); it looks at the game before every frame, as the bot does.
  std::string botSummary(const Session& session) const;

 private:
  void tally(const Session& session, bool pressesNow);

  const Recording& r_;
  uint32_t frame_ = 1;
  size_t next_ = 0;
  // The bot's own account of its run.
  bool pressed_ = false, finished_ = false;
  int survived_ = 0;
  int adFrames_ = 0;
};

// Why `recording` cannot be played with this game's content (`content`: its hash), or empty.
std::string replayRefusal(const Recording& recording, const std::string& content);

}  // namespace host
