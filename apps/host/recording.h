#pragma once
// A recording: the input one session took, frame by frame, and where it started, so that
// the same game run again from the same start takes the same input in the same frames and
// does exactly what it did. It is small, versioned text (see the README's "Recordings"):
//
//   quillfen-recording 1
//   speed 100
//   content 5f0c7e21a9d43b88
//   start level 3                  (or: start menu)
//   seed 1 drawn 0                 (the random numbers drawn before the start)
//   clock 60 at 0 frame 0          (ticks per second; the clock's tick and frame at the start)
//   options network lan ads fill latency 1 invulnerable 0 bot 0
//   settings Quillfen_Level_is_Unlocked_0=1 sound=0
//   frames 3720
//   outcome hit tick 3987 score 66 at 0.125 -1.83     (or: outcome none)
//   input
//   t1 p0,-1830 m0,-1830 / ~KKJ_12 ...
//   end
//
// The input is a list of tokens, each frame's events in order, then the frame's end:
//   tN  t+N  t-N         the frame lasts N ticks from now on (or that many more, fewer)
//   /   wN               the frame ends (N frames end, the first with what came before it)
//   P M U [ID:]X,Y       a device's pointer goes down, moves, goes up at canvas point X,Y
//                        in quarter pixels
//   p m [ID:]X,Y   r[ID] a script's (or the bot's) finger presses, drags to field point X,Y,
//                        is released; a whole number is thousandths, a decimal an exact float
//   ~[ID:]SYMBOLS        a device pointer's moves, one frame a symbol (=[ID:] for field
//                        thousandths): each symbol is the change of its step from the last
//                        (x and y in -4..4), "_" a frame without a move; a symbol followed by
//                        a number stands for that many frames of it
//   !back !pause !key:NAME          the device's back key; the attempt paused as the page hid;
//                                   a button key
//   !script-back !click:NAME !call:NAME[:ARG] !ad:watch|close|tap   a script's events
//   !keydown:NAME !keyup:NAME !paddown:NAME !padup:NAME   the keys and a pad as the hands
//   !stick:X,Y                      the pad's left stick, its deflection as exact floats
// Names are percent-encoded. A later version may add kinds; this one refuses what it does
// not know.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/services.h"

namespace host {

constexpr int kRecordingVersion = 1;
constexpr const char* kRecordingMagic = "quillfen-recording";
// The biggest recording read: a day of dragging on the desktop is about 6 MB.
constexpr std::size_t kMaxRecordingBytes = 16u << 20;

// One input event as the session took it, and the frame of the recording it went into.
struct RecordedInput {
  enum class Kind : uint8_t {
    DeviceDown,
    DeviceMove,
    DeviceUp,  // canvas point in quarter pixels (cx, cy)
    FieldPress,
    FieldDrag,
    FieldRelease,  // field point (x, y)
    Back,          // the device's back key
    Pause,         // the window or page went out of sight
    Key,           // a button key: text
    ScriptBack,
    Click,
    Call,  // a script's: text (and arg)
    AdWatch,
    AdClose,
    AdTap,
    KeyDown,
    KeyUp,
    PadDown,
    PadUp,     // the keys' and a pad's hands: text (control_names.h)
    PadStick,  // the pad's left stick (x, y: its deflection)
  };
  uint32_t frame = 1;  // from 1
  Kind kind = Kind::Back;
  uint8_t pointer = 0;
  int32_t cx = 0, cy = 0;
  float x = 0, y = 0;
  std::optional<int32_t> arg;
  uint16_t text = 0;  // index into Recording::texts
};

// A change of the frame length: from `frame` on, frames last `ticks`.
struct FrameLength {
  uint32_t frame = 1;
  int64_t ticks = 1;
};

// How the last attempt in the recording ended.
struct RecordedOutcome {
  enum class Cause { Hit, LetGo, Won };
  Cause cause = Cause::Hit;
  int64_t tick = 0;  // the clock's tick at the end of the frame that decided it
  int32_t score = 0;
  float x = 0, y = 0;  // where the character was
  bool operator==(const RecordedOutcome& o) const {
    return cause == o.cause && tick == o.tick && score == o.score && x == o.x && y == o.y;
  }
};

struct Recording {
  std::string content;       // hash of the content it was made with (contentHash)
  std::optional<int> level;  // it starts in the play scene at this level; none: at the start
  // The game speed it was played at, in percent (100, 90, 80, 70): the "gameSpeed" among
  // its settings, as the game read it at the start.
  int speed = 100;
  uint64_t seed = 1;
  uint64_t drawn = 0;  // random numbers drawn before the start
  int64_t ticksPerSecond = 60;
  int64_t startTick = 0;
  uint64_t startFrame = 0;
  qf::Reachability network = qf::Reachability::LocalArea;
  bool adsFill = true;
  double adLatency = 1.0;
  bool invulnerable = false;
  bool bot = false;                                       // the input came from the bot
  std::vector<std::pair<std::string, int32_t>> settings;  // sorted by key

  uint32_t frames = 0;
  std::vector<FrameLength> lengths;   // the first at frame 1
  std::vector<RecordedInput> inputs;  // in order
  std::vector<std::string> texts;
  std::optional<RecordedOutcome> outcome;

  // The ticks frame `frame` (from 1) lasts.
  int64_t ticksOf(uint32_t frame) const;
  // The clock's tick at the end of the recording.
  int64_t endTick() const;
  // It was made at a fixed step (every frame one tick, as the simulator runs), not in
  // real time.
  bool fixedStep() const { return lengths.size() <= 1 && ticksOf(1) == 1; }
  uint16_t text(const std::string& s);
};

// The whole text of a recording.
std::string writeRecording(const Recording& recording);
// Reads a recording's text. False with `error` saying where (the line) and what is wrong.
bool readRecording(const std::string& text, Recording& out, std::string& error);
// A recording file (a regular file of at most kMaxRecordingBytes); `error` names the file.
bool readRecordingFile(const std::string& path, Recording& out, std::string& error);
// Writes a recording whole (a temporary file beside it, then renamed over it).
bool writeRecordingFile(const std::string& path, const Recording& recording, std::string& error);

const char* causeName(RecordedOutcome::Cause cause);

}  // namespace host
