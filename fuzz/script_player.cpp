// Fuzzes the script player's times: the first byte picks a frame rate (0: the real clock,
// else 1 to 255 frames a second), the rest is an input script. Every script the parser
// takes is played to its end as the simulator plays it: each event comes out once, in
// the first frame at or after its time, and the run's frame numbers stay integers (the
// sanitizers report a time that does not fit one).
#include "apps/host/script_player.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "apps/host/options.h"
#include "apps/host/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int fps = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<host::ScriptEvent> events;
  std::string error;
  if (!host::parseScriptText(text, events, error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  for (const host::ScriptEvent& e : events)
    if (!(e.time >= 0 && e.time <= host::kMaxGameSeconds)) __builtin_trap();

  host::ScriptPlayer player(events, fps);
  if (player.lastTime() > host::kMaxGameSeconds) __builtin_trap();
  size_t delivered = 0;
  if (fps > 0) {
    // The simulator's run: until a second after the last event, frame by frame; here
    // straight to the frames where something is due.
    const int64_t last = host::ScriptPlayer::lastFrameOf(player.lastTime() + 1.0, fps);
    int64_t previous = 0;
    for (const host::ScriptEvent& e : events) {
      const int64_t frame = host::ScriptPlayer::frameOf(e.time, fps);
      if (frame < 1 || frame > last) __builtin_trap();
    }
    while (!player.finished()) {
      int64_t next = -1;
      for (const host::ScriptEvent& e : events) {
        const int64_t f = host::ScriptPlayer::frameOf(e.time, fps);
        if (f > previous && (next < 0 || f < next)) next = f;
      }
      if (next < 0) __builtin_trap();  // events left, yet none due later
      for (const host::ScriptEvent& e : player.due(next, static_cast<double>(next) / fps)) {
        if (host::ScriptPlayer::frameOf(e.time, fps) != next) __builtin_trap();
        ++delivered;
      }
      previous = next;
    }
  } else {
    // The real clock: frames of uneven length, taken from the times themselves.
    double previous = -1;
    while (!player.finished()) {
      double next = INFINITY;
      for (const host::ScriptEvent& e : events)
        if (e.time > previous && e.time < next) next = e.time;
      if (!std::isfinite(next)) __builtin_trap();
      for (const host::ScriptEvent& e : player.due(0, next)) {
        if (e.time > next + 1e-9) __builtin_trap();
        ++delivered;
      }
      previous = next;
    }
  }
  if (delivered != events.size()) __builtin_trap();
  return 0;
}
