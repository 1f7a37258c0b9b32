#pragma once
// Hands a script's events to the frames they belong to: an event runs in the first frame
// at or after its time, counted in the player's time. With the fixed-step clock frame k
// ends at k / fps, as in the simulator (at a slower game speed a frame lasts longer, so
// frames end between those marks); with the real clock a frame ends at the time it
// reaches.
#include <cstdint>
#include <vector>

#include "apps/host/script.h"

namespace host {

class ScriptPlayer {
 public:
  ScriptPlayer() = default;
  // `fps` > 0: fixed step at that rate; 0: real time.
  ScriptPlayer(std::vector<ScriptEvent> events, int fps);

  // The events of the frame about to run: for the fixed step the frame that ends at
  // `frame` frames of 1 / fps (frame k, from 1, at full speed; a fraction in between at a
  // slower one), or for real time the frame that will end at `frameEnd` seconds.
  std::vector<ScriptEvent> due(double frame, double frameEnd);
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
