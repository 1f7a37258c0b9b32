#pragma once
// Hands a script's events to the frames they belong to: an event runs in the first frame
// at or after its time. With the fixed-step clock frame k ends at k / fps, as in the
// simulator; with the real clock a frame ends at the game time it reaches.
#include <cstdint>
#include <vector>

#include "apps/host/script.h"

namespace host {

class ScriptPlayer {
 public:
  ScriptPlayer() = default;
  // `fps` > 0: fixed step at that rate; 0: real time.
  ScriptPlayer(std::vector<ScriptEvent> events, int fps);

  // The events of the frame about to run: frame number `frame` (from 1) for the fixed
  // step, or the frame that will end at game time `frameEnd` for real time.
  std::vector<ScriptEvent> due(int64_t frame, double frameEnd);
  bool finished() const { return next_ >= events_.size(); }
  bool empty() const { return events_.empty(); }
  // The time of the last event (0 without events).
  double lastTime() const;

  static int64_t frameOf(double time, int fps);
  // The last frame of a run that lasts `seconds` (0 to a day) at `fps`.
  static int64_t lastFrameOf(double seconds, int fps);

 private:
  std::vector<ScriptEvent> events_;
  int fps_ = 0;
  size_t next_ = 0;
};

}  // namespace host
