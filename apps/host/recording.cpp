/*
 * Turns a Recording into a text and back, and moves that text to and from disk. The text is a
 * header of fixed lines in a fixed order, then tokens that account for frame after frame, then
 * "end". Writer and Reader are mirror images: both follow each pointer's last place and last step
 * in Tracks, so that a small move can be one symbol for how far it strays from a repeat of the
 * last step. A change to how one of them updates its tracks, or to the meaning of a token, must be
 * made in the other as well.
 */
#include "apps/host/recording.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "apps/host/options.h"
#include "apps/host/script.h"
#include "platform/content_file.h"

namespace host {
namespace {

using Kind = RecordedInput::Kind;

// Most frames ticks a second (a real-time run counts microseconds), a day's worth of frames
// at 1000 fps, a day of game time, and the random numbers a day of leaves draws, many times
// over: past these a recording is not one the game made.
constexpr int64_t kMaxTicksPerSecond = 1'000'000;
// 86,400,000 fits in 32 bits, so a frame count checked against this can be cast to uint32_t and
// have one added.
constexpr uint64_t kMaxFrames = 86'400ull * 1000;
constexpr uint64_t kMaxDrawn = 10'000'000;
constexpr size_t kMaxSettings = 4096;
// A short text can stand for many events, since "&" repeats a whole frame, so the number of events
// has a limit apart from the text's size.
constexpr size_t kMaxInputs = 8'000'000;
constexpr size_t kMaxNameChars = 256;
constexpr int32_t kMaxQuarterPixels = 1 << 20;
constexpr float kMaxField = 1e6f;
// A run's symbols: the change of a step, x and y each in -kStep..kStep.
constexpr int kStep = 4;
// Nine values each way, so 81 symbols; the y change picks the row of nine and the x change the
// place in it.
constexpr int kSide = 2 * kStep + 1;
// Printable characters but digits (a repeat count follows a symbol), ':' (after an id),
// '_' (a frame without a move) and '\' (trouble in every quoted string).
constexpr char kSymbols[] =
    "!\"#$%&'()*+,-./;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^`abcdefghijklmnopqrstuvwxyz{|}~";
static_assert(sizeof kSymbols - 1 == kSide * kSide, "one symbol for each change of a step");
constexpr size_t kRunSymbolsPerToken = 100;

int symbolIndex(char c) {
  const char* at = std::strchr(kSymbols, c);
  // strchr also finds the string's own terminating zero, so a NUL has to be ruled out by itself.
  return c != '\0' && at ? static_cast<int>(at - kSymbols) : -1;
}

// ---------------------------------------------------------------- numbers and names

bool thousandths(float v, int32_t& q) {
  if (!std::isfinite(v) || std::signbit(v) != (v < 0)) return false;  // -0 stays a float
  const double d = std::nearbyint(static_cast<double>(v) * 1000.0);
  // The bound lies inside int32_t's range, so the cast below cannot overflow.
  if (!(std::fabs(d) < 2e9)) return false;
  q = static_cast<int32_t>(d);
  // Accepted only if the way back gives the same float: 1.25 becomes 1250 and returns as 1.25, but
  // 0.1234 becomes 123, returns as 0.123 and is refused.
  return static_cast<float>(static_cast<double>(q) / 1000.0) == v;
}

// The same arithmetic as the test in thousandths(), which is what makes that test a promise about
// what the Reader gets back.
float fromThousandths(int32_t q) { return static_cast<float>(static_cast<double>(q) / 1000.0); }

// The shortest decimal that reads back as the same float, always with a point.
std::string exactFloat(float v) {
  char buf[40];
  // Nine significant digits are enough for any float, so the loop ends with a text that reads back
  // exactly.
  for (int digits = 6; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
    // 0 and -0 compare equal, so the sign is compared separately.
    if (static_cast<float>(std::strtod(buf, nullptr)) == v &&
        std::signbit(static_cast<float>(std::strtod(buf, nullptr))) == std::signbit(v))
      break;
  }
  std::string s = buf;
  // toField takes bare digits as thousandths: without the added point, 3 would come back as 0.003.
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

// The form tells the Reader which it is: 1.25 is written "1250", 0.1234 is written "0.1234".
std::string fieldNumber(float v) {
  int32_t q = 0;
  return thousandths(v, q) ? std::to_string(q) : exactFloat(v);
}

// Leaves out '%', ':', '=' and blanks, which have a meaning in the text, so an encoded name cannot
// be mistaken for two parts.
bool keptInName(unsigned char c) { return std::isalnum(c) || c == '.' || c == '_' || c == '-'; }

std::string encodeName(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (keptInName(c)) {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

// Stricter than a plain unescape: a character that encodeName would have escaped is refused when
// it stands bare, and so is an empty name or one over kMaxNameChars.
bool decodeName(const std::string& s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '%') {
      // Both digits must lie inside the string: "%4" has i + 2 equal to its size and fails.
      if (i + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) ||
          !std::isxdigit(static_cast<unsigned char>(s[i + 2])))
        return false;
      out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else if (keptInName(c)) {
      out += static_cast<char>(c);
    } else {
      return false;
    }
  }
  return !out.empty() && out.size() <= kMaxNameChars;
}

bool toInt64(const std::string& s, int64_t lo, int64_t hi, int64_t& v) {
  if (s.empty() || s.size() > 20) return false;
  char* end = nullptr;
  errno = 0;
  const long long n = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || end != s.c_str() + s.size() || n < lo || n > hi) return false;
  v = n;
  return true;
}

bool toUint64(const std::string& s, uint64_t hi, uint64_t& v) {
  // strtoull accepts a minus sign and wraps the value round, so the first character has to be a
  // digit.
  if (s.empty() || s.size() > 20 || !std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long n = std::strtoull(s.c_str(), &end, 10);
  if (errno != 0 || end != s.c_str() + s.size() || n > hi) return false;
  v = n;
  return true;
}

// A field number: thousandths when whole, else an exact float.
bool toField(const std::string& s, float& v) {
  if (s.find_first_of(".eE") == std::string::npos) {
    int64_t q = 0;
    // Wider than kMaxField, which the last line enforces, but still within int32_t for the cast.
    if (!toInt64(s, -2'000'000'000, 2'000'000'000, q)) return false;
    v = fromThousandths(static_cast<int32_t>(q));
  } else {
    if (s.empty() || s.size() > 40) return false;
    char* end = nullptr;
    const double d = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(d)) return false;
    v = static_cast<float>(d);
  }
  // Checked after the narrowing, because a finite double such as 1e300 is too large for a float.
  return std::isfinite(v) && std::fabs(v) <= kMaxField;
}

const char* networkName(qf::Reachability r) {
  switch (r) {
    case qf::Reachability::NotReachable:
      return "none";
    case qf::Reachability::Carrier:
      return "carrier";
    case qf::Reachability::LocalArea:
      return "lan";
  }
  return "lan";
}

// ---------------------------------------------------------------- pointer steps

// What the next step of a pointer is guessed from: where it is and its last step.
struct Track {
  // Quarter pixels for a device pointer, thousandths of a field unit for a field finger.
  int32_t x = 0, y = 0;
  int32_t vx = 0, vy = 0;
  // Without a known place no run can start or go on: the next place would have nothing to be
  // measured from.
  bool known = false;
};

// Device pointers and field fingers are tracked apart, by id.
struct Tracks {
  std::map<int, Track> device, field;
  Track& of(bool device_, int id) { return device_ ? device[id] : field[id]; }
};

// A move from a known place sets the last step; a press, a release or a first sight sets it to
// zero. From (100, 50) to (103, 52) the step is (3, 2), and the next place guessed is (106, 54).
void place(Track& t, int32_t x, int32_t y, bool moved) {
  if (moved && t.known) {
    t.vx = x - t.x;
    t.vy = y - t.y;
  } else {
    t.vx = t.vy = 0;
  }
  t.x = x;
  t.y = y;
  t.known = true;
}

// Id 0 is left out, and pointerId() fills it in again.
std::string withId(int id) { return id == 0 ? "" : std::to_string(id) + ":"; }

}  // namespace

namespace {
// Shared by Writer and Reader so that both reckon the same step from the same events. A kind
// without a place, FieldRelease among them, leaves the tracks alone.
void track(Tracks& tracks, const RecordedInput& e) {
  switch (e.kind) {
    case Kind::DeviceDown:
    case Kind::DeviceMove:
    case Kind::DeviceUp:
      place(tracks.device[e.pointer], e.cx, e.cy, e.kind == Kind::DeviceMove);
      break;
    case Kind::FieldPress:
    case Kind::FieldDrag: {
      // A place that thousandths cannot hold exactly makes the finger unknown, so no run is built
      // on a rounded start.
      int32_t x = 0, y = 0;
      if (thousandths(e.x, x) && thousandths(e.y, y))
        place(tracks.field[e.pointer], x, y, e.kind == Kind::FieldDrag);
      else
        tracks.field[e.pointer].known = false;
      break;
    }
    default:
      break;
  }
}
}  // namespace

// ---------------------------------------------------------------- the recording

int64_t Recording::ticksOf(uint32_t frame) const {
  // Relies on the lengths standing in rising order of frame. A frame before the first entry gets
  // that entry's length, and with no entries the answer is 1.
  int64_t ticks = lengths.empty() ? 1 : lengths.front().ticks;
  for (const FrameLength& l : lengths) {
    if (l.frame > frame) break;
    ticks = l.ticks;
  }
  return ticks;
}

// Each length holds from its own frame up to the next entry's, the last one up to the end. From
// tick 0, 5 frames with {1, 10} and {4, 12} give 3 * 10 + 2 * 12 = 54.
int64_t Recording::endTick() const {
  int64_t tick = startTick;
  for (size_t i = 0; i < lengths.size(); ++i) {
    const uint32_t from = lengths[i].frame;
    const uint32_t to = i + 1 < lengths.size() ? lengths[i + 1].frame : frames + 1;
    if (from > frames) break;
    tick += static_cast<int64_t>(std::min(to, frames + 1) - from) * lengths[i].ticks;
  }
  return tick;
}

// A name already in the table gives its old index, so equal names have equal indices and events
// can be compared by index.
uint16_t Recording::text(const std::string& s) {
  for (size_t i = 0; i < texts.size(); ++i)
    if (texts[i] == s) return static_cast<uint16_t>(i);
  texts.push_back(s);
  return static_cast<uint16_t>(texts.size() - 1);
}

const char* causeName(RecordedOutcome::Cause cause) {
  switch (cause) {
    case RecordedOutcome::Cause::Hit:
      return "hit";
    case RecordedOutcome::Cause::LetGo:
      return "let-go";
    case RecordedOutcome::Cause::Won:
      return "won";
  }
  return "hit";
}

// ---------------------------------------------------------------- writing

namespace {

// Writes the input part as tokens for events and stretches of frames. Output is held back in three
// places, empty frames, repeats and the open run, so that neighbours can be merged; each must be
// flushed before something later is written, or tokens would come out in the wrong order.
class Writer {
 public:
  explicit Writer(const Recording& r) : r_(r) {}

  std::string body() {
    size_t nextInput = 0, nextLength = 0;
    int64_t length = 0;
    uint32_t frame = 1;
    while (frame <= r_.frames) {
      // The next frame with something to say.
      uint32_t at = r_.frames + 1;
      if (nextInput < r_.inputs.size()) at = std::min(at, r_.inputs[nextInput].frame);
      if (nextLength < r_.lengths.size()) at = std::min(at, r_.lengths[nextLength].frame);
      at = std::max(at, frame);
      if (at > frame) idle(std::min(at, r_.frames + 1) - frame);
      if (at > r_.frames) break;
      frame = at;
      while (nextLength < r_.lengths.size() && r_.lengths[nextLength].frame <= frame) {
        const int64_t ticks = r_.lengths[nextLength++].ticks;
        if (ticks == length) continue;
        // A frame length stands between frames, so a run cannot span the change.
        closeRun();
        const int64_t d = ticks - length;
        // The difference is used when it is smaller than the length itself: 16666 to 16667 gives
        // "t+1", while 100 to 30 differs by 70 and gives "t30".
        token(length != 0 && std::llabs(d) < ticks
                  ? (d > 0 ? "t+" : "t-") + std::to_string(std::llabs(d))
                  : "t" + std::to_string(ticks));
        length = ticks;
      }
      const size_t first = nextInput;
      while (nextInput < r_.inputs.size() && r_.inputs[nextInput].frame == frame) ++nextInput;
      // An empty range, when only the length changed here, counts as an idle frame.
      describeFrame(first, nextInput);
      ++frame;
    }
    closeRun();
    // Empty frames at the end have no later token to bring them out.
    flushIdle();
    flushLine();
    return out_;
  }

 private:
  // `n` frames with no input.
  void idle(uint32_t n) {
    // Repeats must come out before the empty frames that follow them, and no later frame may count
    // as a repeat across the gap.
    flushRepeats();
    lastCount_ = 0;
    if (run_) {
      // The run goes on: its pointer did not move.
      tracks_.of(runDevice_, runId_).vx = 0;
      tracks_.of(runDevice_, runId_).vy = 0;
      // '_' makes the Reader zero the step too, so the next symbol means the same place to both.
      symbol('_', n);
      return;
    }
    // Frames with nothing in them, one after another, are one token.
    pendingIdle_ += n;
  }

  void flushIdle() {
    if (pendingIdle_ == 0) return;
    const uint32_t n = pendingIdle_;
    pendingIdle_ = 0;
    // Uses put and not token, since token calls back here.
    put(n == 1 ? "/" : "w" + std::to_string(n));
  }

  void describeFrame(size_t first, size_t last) {
    if (last == first) {
      idle(1);
      return;
    }
    // The shortest form is tried first: a step of a run, then a repeat, and the full events only
    // when neither fits.
    if (last == first + 1 && runStep(r_.inputs[first])) return;
    if (sameAsLast(first, last)) {
      // Repeated events still go through the tracks, as they do in the Reader. A move repeated on
      // the spot leaves a step of zero.
      for (size_t i = first; i < last; ++i) track(r_.inputs[i]);
      ++repeats_;
      return;
    }
    closeRun();
    for (size_t i = first; i < last; ++i) event(r_.inputs[i]);
    token("/");
    lastFirst_ = first;
    lastCount_ = last - first;
  }

  static uint32_t bitsOf(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
  }

  // The frame's events are the last described frame's, again.
  bool sameAsLast(size_t first, size_t last) const {
    // A count of zero means a run or an empty frame came since, or nothing was described yet.
    if (lastCount_ == 0 || last - first != lastCount_) return false;
    for (size_t i = 0; i < lastCount_; ++i) {
      const RecordedInput& a = r_.inputs[lastFirst_ + i];
      const RecordedInput& b = r_.inputs[first + i];
      // The points bit for bit: a -0 is written apart from a 0.
      if (a.kind != b.kind || a.pointer != b.pointer || a.cx != b.cx || a.cy != b.cy ||
          bitsOf(a.x) != bitsOf(b.x) || bitsOf(a.y) != bitsOf(b.y) || a.arg != b.arg ||
          a.text != b.text)
        return false;
    }
    return true;
  }

  void flushRepeats() {
    if (repeats_ == 0) return;
    const uint32_t n = repeats_;
    repeats_ = 0;
    token("&" + std::to_string(n));
  }

  // A frame whose one event is a move that a run can carry: its symbol, and true.
  bool runStep(const RecordedInput& e) {
    const bool device = e.kind == Kind::DeviceMove;
    int32_t x = e.cx, y = e.cy;
    if (!device && (e.kind != Kind::FieldDrag || !thousandths(e.x, x) || !thousandths(e.y, y)))
      return false;
    Track& t = tracks_.of(device, e.pointer);
    if (!t.known) return false;
    // How far the move strays from repeating the last step, in 64 bits so it cannot overflow. At
    // (100, 50) with step (3, 2), a move to (104, 51) gives 1 and -1.
    const int64_t ddx = static_cast<int64_t>(x) - t.x - t.vx;
    const int64_t ddy = static_cast<int64_t>(y) - t.y - t.vy;
    if (std::llabs(ddx) > kStep || std::llabs(ddy) > kStep) return false;
    flushRepeats();
    // The Reader forgets its last full frame at a run token, so "&" must not reach across one.
    lastCount_ = 0;
    if (!run_ || runDevice_ != device || runId_ != e.pointer) {
      closeRun();
      run_ = true;
      runDevice_ = device;
      runId_ = e.pointer;
    }
    place(t, x, y, true);
    // With changes 1 and -1 the index is 3 * 9 + 5 = 32.
    symbol(kSymbols[(ddy + kStep) * kSide + (ddx + kStep)], 1);
    return true;
  }

  // What an event tells of where its pointer is.
  void track(const RecordedInput& e) { host::track(tracks_, e); }

  void event(const RecordedInput& e) {
    const std::string id = withId(e.pointer);
    track(e);
    switch (e.kind) {
      case Kind::DeviceDown:
      case Kind::DeviceMove:
      case Kind::DeviceUp: {
        const char letter = e.kind == Kind::DeviceDown   ? 'P'
                            : e.kind == Kind::DeviceMove ? 'M'
                                                         : 'U';
        token(letter + id + std::to_string(e.cx) + "," + std::to_string(e.cy));
        break;
      }
      case Kind::FieldPress:
      case Kind::FieldDrag:
        token((e.kind == Kind::FieldPress ? "p" : "m") + id + fieldNumber(e.x) + "," +
              fieldNumber(e.y));
        break;
      case Kind::FieldRelease:
        token(e.pointer == 0 ? "r" : "r" + std::to_string(e.pointer));
        break;
      case Kind::Back:
        token("!back");
        break;
      case Kind::Pause:
        token("!pause");
        break;
      case Kind::Key:
        token("!key:" + encodeName(r_.texts.at(e.text)));
        break;
      case Kind::ScriptBack:
        token("!script-back");
        break;
      case Kind::Click:
        token("!click:" + encodeName(r_.texts.at(e.text)));
        break;
      case Kind::Call:
        // A ':' inside the name is escaped, so one that stands bare can only start the argument,
        // which is left out when there is none.
        token("!call:" + encodeName(r_.texts.at(e.text)) +
              (e.arg ? ":" + std::to_string(*e.arg) : ""));
        break;
      case Kind::AdWatch:
        token("!ad:watch");
        break;
      case Kind::AdClose:
        token("!ad:close");
        break;
      case Kind::AdTap:
        token("!ad:tap");
        break;
      case Kind::KeyDown:
        token("!keydown:" + encodeName(r_.texts.at(e.text)));
        break;
      case Kind::KeyUp:
        token("!keyup:" + encodeName(r_.texts.at(e.text)));
        break;
      case Kind::PadDown:
        token("!paddown:" + encodeName(r_.texts.at(e.text)));
        break;
      case Kind::PadUp:
        token("!padup:" + encodeName(r_.texts.at(e.text)));
        break;
      case Kind::PadStick:
        // In thousandths like a field place: (0.5, -1) is written "500,-1000".
        token("!stick:" + fieldNumber(e.x) + "," + fieldNumber(e.y));
        break;
    }
  }

  // The same symbol again only raises the count; nothing is written until a different one comes or
  // the run closes.
  void symbol(char c, uint32_t count) {
    if (pending_ == c) {
      pendingCount_ += count;
      return;
    }
    flushSymbol();
    pending_ = c;
    pendingCount_ = count;
  }

  void flushSymbol() {
    if (!pending_) return;
    // A long run goes on in a token of its own.
    if (runSymbols_ >= kRunSymbolsPerToken) flushRunText();
    // A count pays from three on: five of a symbol become the symbol and "5", two are simply
    // written twice. Digits are no symbols, so the count is unambiguous.
    if (pendingCount_ >= 3) {
      runText_ += pending_;
      runText_ += std::to_string(pendingCount_);
    } else {
      runText_.append(pendingCount_, pending_);
    }
    runSymbols_ += pendingCount_ >= 3 ? 1 : pendingCount_;
    pending_ = 0;
    pendingCount_ = 0;
  }

  // The held symbol has to join the text before the text goes out. The order matters in runStep
  // too, which calls this while runDevice_ and runId_ still name the old run.
  void closeRun() {
    flushRepeats();
    if (!run_) return;
    flushSymbol();
    flushRunText();
    run_ = false;
  }

  void flushRunText() {
    if (runText_.empty()) return;
    // '~' marks a device pointer and '=' a field finger. A continued run needs no new start, since
    // the tracks carry over from token to token.
    token((runDevice_ ? "~" : "=") + withId(runId_) + runText_);
    runText_.clear();
    runSymbols_ = 0;
  }

  void token(const std::string& t) {
    // Empty frames held back come before this token in time, so they go out first.
    flushIdle();
    put(t);
  }

  void put(const std::string& t) {
    // Lines are kept to 100 characters, and a token longer than that gets a line to itself; the
    // Reader splits at any blank or line end.
    if (!line_.empty() && line_.size() + 1 + t.size() > 100) flushLine();
    if (!line_.empty()) line_ += ' ';
    line_ += t;
  }

  void flushLine() {
    if (line_.empty()) return;
    out_ += line_;
    out_ += '\n';
    line_.clear();
  }

  const Recording& r_;
  Tracks tracks_;
  size_t lastFirst_ = 0, lastCount_ = 0;  // the last frame described event by event
  uint32_t repeats_ = 0;                  // frames since that were the same again
  uint32_t pendingIdle_ = 0;              // frames with no input not yet written
  bool run_ = false;
  bool runDevice_ = true;
  int runId_ = 0;
  // The run's symbols so far, without the one still being counted in pending_.
  std::string runText_;
  size_t runSymbols_ = 0;
  char pending_ = 0;
  uint32_t pendingCount_ = 0;
  std::string line_;
  std::string out_;
};

}  // namespace

// The order of the lines is part of the format, since header() expects each key in turn.
std::string writeRecording(const Recording& r) {
  std::ostringstream out;
  out << kRecordingMagic << ' ' << kRecordingVersion << '\n';
  out << "speed " << r.speed << '\n';
  out << "content " << r.content << '\n';
  if (r.level)
    out << "start level " << *r.level << '\n';
  else
    out << "start menu\n";
  out << "seed " << r.seed << " drawn " << r.drawn << '\n';
  out << "clock " << r.ticksPerSecond << " at " << r.startTick << " frame " << r.startFrame << '\n';
  char latency[32];
  // Seventeen significant digits bring any double back exactly.
  std::snprintf(latency, sizeof latency, "%.17g", r.adLatency);
  out << "options network " << networkName(r.network) << " ads " << (r.adsFill ? "fill" : "nofill")
      << " latency " << latency << " invulnerable " << (r.invulnerable ? 1 : 0) << " bot "
      << (r.bot ? 1 : 0) << '\n';
  out << "settings";
  // Written in the order they are held. The Reader insists on rising keys, each once, so the list
  // has to be filled that way.
  for (const auto& [key, value] : r.settings) out << ' ' << encodeName(key) << '=' << value;
  out << '\n';
  out << "frames " << r.frames << '\n';
  if (r.outcome) {
    const RecordedOutcome& o = *r.outcome;
    out << "outcome " << causeName(o.cause) << " tick " << o.tick << " score " << o.score << " at "
        << exactFloat(o.x) << ' ' << exactFloat(o.y) << '\n';
  } else {
    out << "outcome none\n";
  }
  out << "input\n" << Writer(r).body() << "end\n";
  return out.str();
}

// ---------------------------------------------------------------- reading

namespace {

// Reads the text once from front to back. Its parsing methods return false with `error` set at the
// first thing that does not fit, and the Recording may then be only partly filled.
class Reader {
 public:
  Reader(const std::string& text, Recording& out) : text_(text), r_(out) {}

  bool read(std::string& error) {
    r_ = Recording{};
    if (text_.size() > kMaxRecordingBytes)
      return fail(error, "it has " + std::to_string(text_.size()) + " bytes, more than the " +
                             std::to_string(kMaxRecordingBytes) + " a recording may have");
    if (text_.find('\0') != std::string::npos)
      return fail(error, "it holds a NUL byte: not a text");
    if (!header(error)) return false;
    if (!body(error)) return false;
    return true;
  }

 private:
  bool fail(std::string& error, const std::string& why) {
    // The line number goes in front once a line has been read, so errors about the whole text,
    // such as its size, have none.
    error = line_ > 0 ? "line " + std::to_string(line_) + ": " + why : why;
    return false;
  }

  bool nextLine(std::vector<std::string>& words) {
    words.clear();
    while (pos_ < text_.size()) {
      size_t end = text_.find('\n', pos_);
      if (end == std::string::npos) end = text_.size();
      std::string line = text_.substr(pos_, end - pos_);
      // Without a final newline this lands past the end, which stops the loop.
      pos_ = end + 1;
      // Blank lines are skipped but counted, so error messages match what an editor shows.
      ++line_;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::istringstream in(line);
      std::string w;
      while (in >> w) words.push_back(w);
      if (!words.empty()) return true;
    }
    return false;
  }

  // The next header line, which must start with `key` and have `count` words after it
  // (-1: any number).
  bool expect(const char* key, int count, std::vector<std::string>& w, std::string& error) {
    if (!nextLine(w)) return fail(error, std::string("it ends before its '") + key + "' line");
    if (w[0] != key)
      return fail(error, std::string("expected '") + key + "', not '" +
                             qf::content::excerpt(w[0], 30) + "'");
    if (count >= 0 && static_cast<int>(w.size()) - 1 != count)
      return fail(error, std::string("'") + key + "' takes " + std::to_string(count) + " values");
    return true;
  }

  // Later lines are checked against earlier ones, the start tick against the clock's rate for one,
  // so the order is needed here as well.
  bool header(std::string& error) {
    std::vector<std::string> w;
    if (!nextLine(w) || w[0] != kRecordingMagic)
      return fail(
          error, std::string("not a recording (it does not start with '") + kRecordingMagic + "')");
    int64_t version = 0;
    if (w.size() != 2 || !toInt64(w[1], 1, INT32_MAX, version))
      return fail(error, "the format version is not a whole number");
    if (version > kRecordingVersion)
      return fail(error, "it is of format version " + std::to_string(version) +
                             ", newer than this game's (" + std::to_string(kRecordingVersion) +
                             "): a newer game made it");
    if (version < kRecordingVersion)
      return fail(error,
                  "format version " + std::to_string(version) + " is not one the game ever wrote");
    int64_t n = 0;
    if (!expect("speed", 1, w, error)) return false;
    if (!toInt64(w[1], 1, 1000, n)) return fail(error, "the speed is not a whole percentage");
    if (n != 100 && n != 90 && n != 80 && n != 70)
      return fail(error, "it was played at speed " + std::to_string(n) +
                             " %, not one of the game's speeds (100, 90, 80, 70)");
    r_.speed = static_cast<int>(n);
    if (!expect("content", 1, w, error)) return false;
    r_.content = w[1];
    if (r_.content.size() != 16 ||
        r_.content.find_first_not_of("0123456789abcdef") != std::string::npos)
      return fail(error, "the content hash is not 16 hexadecimal digits");
    if (!expect("start", -1, w, error)) return false;
    if (w.size() == 2 && w[1] == "menu") {
      r_.level.reset();
    } else if (w.size() == 3 && w[1] == "level" && toInt64(w[2], INT32_MIN, INT32_MAX, n)) {
      r_.level = static_cast<int>(n);
    } else {
      return fail(error, "'start' needs 'menu' or 'level N'");
    }
    if (!expect("seed", 3, w, error)) return false;
    if (!toUint64(w[1], UINT64_MAX, r_.seed) || w[2] != "drawn" ||
        !toUint64(w[3], kMaxDrawn, r_.drawn))
      return fail(error, "'seed' needs 'SEED drawn N' with N at most " + std::to_string(kMaxDrawn));
    if (!expect("clock", 5, w, error)) return false;
    if (!toInt64(w[1], 1, kMaxTicksPerSecond, r_.ticksPerSecond))
      return fail(
          error, "the clock's ticks per second must be 1 to " + std::to_string(kMaxTicksPerSecond));
    // The rate is at most 1,000,000, so the product is at most 86,400,000,000 and fits in 64 bits.
    const int64_t maxTick = static_cast<int64_t>(kMaxGameSeconds) * r_.ticksPerSecond;
    if (w[2] != "at" || !toInt64(w[3], 0, maxTick, r_.startTick) || w[4] != "frame" ||
        !toUint64(w[5], kMaxFrames, r_.startFrame))
      return fail(error,
                  "'clock' needs 'TICKS at TICK frame N', the tick within a day of game time");
    if (!expect("options", 10, w, error)) return false;
    if (w[1] != "network" || w[3] != "ads" || w[5] != "latency" || w[7] != "invulnerable" ||
        w[9] != "bot")
      return fail(error, "'options' needs network, ads, latency, invulnerable and bot");
    // A throwaway Options lets the file's values pass through the same rules as the command
    // line's; only three fields are taken from it.
    Options scratch;
    std::string needs;
    if (!setValueOption("network", w[2], scratch, needs) ||
        !setValueOption("ads", w[4], scratch, needs) ||
        !setValueOption("ad-latency", w[6], scratch, needs))
      return fail(error, "an option " + needs);
    if ((w[8] != "0" && w[8] != "1") || (w[10] != "0" && w[10] != "1"))
      return fail(error, "invulnerable and bot are 0 or 1");
    r_.network = scratch.network;
    r_.adsFill = scratch.adsFill;
    r_.adLatency = scratch.adLatency;
    r_.invulnerable = w[8] == "1";
    r_.bot = w[10] == "1";
    if (!expect("settings", -1, w, error)) return false;
    if (w.size() - 1 > kMaxSettings)
      return fail(error, "it has more than " + std::to_string(kMaxSettings) + " settings");
    for (size_t i = 1; i < w.size(); ++i) {
      const size_t eq = w[i].find('=');
      std::string key;
      if (eq == std::string::npos || !decodeName(w[i].substr(0, eq), key) ||
          !toInt64(w[i].substr(eq + 1), INT32_MIN, INT32_MAX, n))
        return fail(error, "setting '" + qf::content::excerpt(w[i], 40) + "' is not KEY=INTEGER");
      // Strictly rising keys rule out both disorder and doubles: a then b passes, a then a does
      // not.
      if (!r_.settings.empty() && !(r_.settings.back().first < key))
        return fail(error, "the settings are not in order of their keys, each once");
      r_.settings.emplace_back(key, static_cast<int32_t>(n));
    }
    if (!expect("frames", 1, w, error)) return false;
    uint64_t frames = 0;
    if (!toUint64(w[1], kMaxFrames, frames))
      return fail(error,
                  "the frame count must be a whole number up to " + std::to_string(kMaxFrames));
    r_.frames = static_cast<uint32_t>(frames);
    if (!expect("outcome", -1, w, error)) return false;
    if (!(w.size() == 2 && w[1] == "none")) {
      RecordedOutcome o;
      int64_t tick = 0, score = 0;
      if (w.size() != 9 || w[2] != "tick" || w[4] != "score" || w[6] != "at")
        return fail(error, "'outcome' needs 'none' or 'CAUSE tick N score S at X Y'");
      if (w[1] == "hit")
        o.cause = RecordedOutcome::Cause::Hit;
      else if (w[1] == "let-go")
        o.cause = RecordedOutcome::Cause::LetGo;
      else if (w[1] == "won")
        o.cause = RecordedOutcome::Cause::Won;
      else
        return fail(error, "the outcome's cause is hit, let-go or won");
      if (!toInt64(w[3], 0, INT64_MAX / 2, tick) || !toInt64(w[5], INT32_MIN, INT32_MAX, score) ||
          !toField(w[7], o.x) || !toField(w[8], o.y) || w[7].find('.') == std::string::npos ||
          w[8].find('.') == std::string::npos)
        return fail(error, "the outcome's tick, score or place is not a number");
      o.tick = tick;
      o.score = static_cast<int32_t>(score);
      r_.outcome = o;
    }
    if (!expect("input", 0, w, error)) return false;
    return true;
  }

  bool body(std::string& error) {
    std::vector<std::string> w;
    frame_ = 1;
    bool ended = false;
    while (nextLine(w)) {
      if (w.size() == 1 && w[0] == "end") {
        ended = true;
        break;
      }
      for (const std::string& t : w)
        if (!token(t, error)) return false;
    }
    // The end line is what tells a whole recording from one that was cut off between two tokens.
    if (!ended) return fail(error, "it ends before its 'end' line: cut short?");
    std::vector<std::string> rest;
    if (nextLine(rest)) return fail(error, "something follows its 'end' line");
    if (frame_ - 1 != r_.frames)
      return fail(error, "its input covers " + std::to_string(frame_ - 1) +
                             " frames, and its header says " + std::to_string(r_.frames));
    if (pendingEvents_) return fail(error, "its last frame's events have no end ('/')");
    if (r_.lengths.empty() && r_.frames > 0)
      return fail(error, "it never says how long a frame lasts");
    // Can only be checked now, as the end tick depends on every frame length.
    if (r_.outcome && r_.outcome->tick > r_.endTick())
      return fail(error, "its outcome comes after its end");
    // A frame may last up to a second, so one that starts within the day can end this far beyond
    // it.
    if (r_.endTick() > static_cast<int64_t>(kMaxGameSeconds + 1) * r_.ticksPerSecond)
      return fail(error, "it lasts more than a day of game time");
    return true;
  }

  // The one place where frame_ moves on. The next frame's events start at the present end of the
  // inputs.
  bool endFrames(uint64_t n, std::string& error) {
    frameFirst_ = r_.inputs.size();
    if (n == 0 || frame_ - 1 + n > r_.frames)
      return fail(error, "its input goes on past the " + std::to_string(r_.frames) +
                             " frames its header says");
    if (r_.lengths.empty()) return fail(error, "a frame ends before it says how long frames last");
    frame_ += n;
    pendingEvents_ = false;
    return true;
  }

  bool add(RecordedInput e, std::string& error) {
    if (r_.inputs.size() >= kMaxInputs)
      return fail(error, "it has more than " + std::to_string(kMaxInputs) + " input events");
    // Stamps the current frame over whatever `e` carried; a repeated event still has the number of
    // the frame it was copied from.
    e.frame = static_cast<uint32_t>(frame_);
    r_.inputs.push_back(e);
    pendingEvents_ = true;
    return true;
  }

  // "[ID:]" at the front of `s`, taken off.
  bool pointerId(std::string& s, uint8_t& id) {
    // No colon means id 0. Otherwise "3:10,20" gives 3 and leaves "10,20" in `s`. ':' is not a run
    // symbol, so the search is right for runs too.
    id = 0;
    const size_t colon = s.find(':');
    if (colon == std::string::npos) return true;
    int64_t n = 0;
    if (!toInt64(s.substr(0, colon), 0, kMaxPointerId, n)) return false;
    id = static_cast<uint8_t>(n);
    s = s.substr(colon + 1);
    return true;
  }

  bool token(const std::string& t, std::string& error) {
    const std::string shown = qf::content::excerpt(t, 40);
    const char c = t[0];
    std::string rest = t.substr(1);
    int64_t n = 0;
    if (c == '/' && t.size() == 1) {
      // What this frame had, for a repeat of it.
      lastFrame_.assign(r_.inputs.begin() + static_cast<std::ptrdiff_t>(frameFirst_),
                        r_.inputs.end());
      // The copy comes first because endFrames moves frameFirst_ on.
      return endFrames(1, error);
    }
    if (c == '&') {
      uint64_t count = 0;
      if (!toUint64(rest, kMaxFrames, count) || count == 0)
        return fail(error, "'" + shown + "' needs a frame count");
      if (lastFrame_.empty() || pendingEvents_)
        return fail(error, "'" + shown + "' repeats no frame: it follows one that ended with '/'");
      // Checked before the loop, so a count that is too large fails before any event is added.
      if (frame_ - 1 + count > r_.frames)
        return fail(error, "its input goes on past the " + std::to_string(r_.frames) +
                               " frames its header says");
      for (uint64_t k = 0; k < count; ++k) {
        // lastFrame_ is a copy, so adding to r_.inputs cannot disturb this loop. The events are
        // tracked again each time, just as the Writer does.
        for (const RecordedInput& e : lastFrame_) {
          track(tracks_, e);
          if (!add(e, error)) return false;
        }
        if (!endFrames(1, error)) return false;
      }
      return true;
    }
    // A change of frame length may stand between a frame and its repeat; the other tokens from
    // here on end the chance of one.
    if (c != '&' && c != 't') lastFrame_.clear();
    if (c == 'w') {
      uint64_t count = 0;
      if (!toUint64(rest, kMaxFrames, count))
        return fail(error, "'" + shown + "' needs a frame count");
      return endFrames(count, error);
    }
    if (c == 't') {
      int64_t ticks = 0;
      const int64_t last = r_.lengths.empty() ? 0 : r_.lengths.back().ticks;
      if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        if (last == 0 || !toInt64(rest.substr(1), 0, r_.ticksPerSecond, n))
          return fail(error, "'" + shown + "' is not a change of the frame length");
        ticks = rest[0] == '+' ? last + n : last - n;
      } else if (!toInt64(rest, 1, r_.ticksPerSecond, ticks)) {
        return fail(error, "'" + shown + "': a frame lasts 1 to " +
                               std::to_string(r_.ticksPerSecond) + " ticks (a second)");
      }
      // The result of a change is checked too: 5 with "t-5" would be 0.
      if (ticks < 1 || ticks > r_.ticksPerSecond)
        return fail(error, "'" + shown + "': a frame lasts 1 to " +
                               std::to_string(r_.ticksPerSecond) + " ticks (a second)");
      // A second length for the same frame replaces the first, so each frame has one entry at
      // most.
      if (!r_.lengths.empty() && r_.lengths.back().frame == frame_)
        r_.lengths.back().ticks = ticks;
      else
        r_.lengths.push_back({static_cast<uint32_t>(frame_), ticks});
      return true;
    }
    if (c == 'P' || c == 'M' || c == 'U') {
      RecordedInput e;
      e.kind = c == 'P' ? Kind::DeviceDown : c == 'M' ? Kind::DeviceMove : Kind::DeviceUp;
      int64_t x = 0, y = 0;
      const bool id = pointerId(rest, e.pointer);
      const size_t comma = rest.find(',');
      if (!id || comma == std::string::npos ||
          !toInt64(rest.substr(0, comma), -kMaxQuarterPixels, kMaxQuarterPixels, x) ||
          !toInt64(rest.substr(comma + 1), -kMaxQuarterPixels, kMaxQuarterPixels, y))
        return fail(error, "'" + shown + "' needs [ID:]X,Y in quarter pixels");
      e.cx = static_cast<int32_t>(x);
      e.cy = static_cast<int32_t>(y);
      track(tracks_, e);
      return add(e, error);
    }
    if (c == 'p' || c == 'm') {
      RecordedInput e;
      e.kind = c == 'p' ? Kind::FieldPress : Kind::FieldDrag;
      const bool id = pointerId(rest, e.pointer);
      const size_t comma = rest.find(',');
      if (!id || comma == std::string::npos || !toField(rest.substr(0, comma), e.x) ||
          !toField(rest.substr(comma + 1), e.y))
        return fail(error, "'" + shown + "' needs [ID:]X,Y on the field");
      track(tracks_, e);
      return add(e, error);
    }
    if (c == 'r') {
      RecordedInput e;
      e.kind = Kind::FieldRelease;
      if (!rest.empty()) {
        if (!toInt64(rest, 0, kMaxPointerId, n))
          return fail(error, "'" + shown + "' needs a pointer id");
        e.pointer = static_cast<uint8_t>(n);
      }
      return add(e, error);
    }
    if (c == '~' || c == '=') return run(c == '~', rest, shown, error);
    if (c == '!') return named(rest, shown, error);
    return fail(error, "'" + shown + "' is not an input the game knows");
  }

  bool run(bool device, std::string rest, const std::string& shown, std::string& error) {
    uint8_t id = 0;
    if (!pointerId(rest, id)) return fail(error, "'" + shown + "': the pointer id is not 0 to 99");
    // Each step is a whole frame, so it cannot join events already waiting for their '/'.
    if (pendingEvents_) return fail(error, "'" + shown + "': a run begins with a frame of its own");
    Track& t = tracks_.of(device, id);
    if (!t.known) return fail(error, "'" + shown + "': the pointer has no place to start from");
    size_t i = 0;
    if (rest.empty()) return fail(error, "'" + shown + "' has no steps");
    while (i < rest.size()) {
      const char s = rest[i++];
      uint64_t count = 1;
      // Takes all the digits that follow, which works because no symbol is a digit.
      size_t digits = i;
      while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits])))
        ++digits;
      if (digits > i) {
        if (!toUint64(rest.substr(i, digits - i), kMaxFrames, count) || count == 0)
          return fail(error, "'" + shown + "': a repeat count is not a frame count");
        i = digits;
      }
      if (frame_ - 1 + count > r_.frames)
        return fail(error, "its input goes on past the " + std::to_string(r_.frames) +
                               " frames its header says");
      // The pointer rests for these frames: they get no event, and the next step is reckoned from
      // standing still.
      if (s == '_') {
        t.vx = t.vy = 0;
        if (!endFrames(count, error)) return false;
        continue;
      }
      const int index = symbolIndex(s);
      if (index < 0)
        return fail(error, "'" + shown + "': '" + std::string(1, s) + "' is not a step");
      // The reverse of runStep's index: 32 gives 32 % 9 - 4 = 1 and 32 / 9 - 4 = -1.
      const int ddx = index % kSide - kStep, ddy = index / kSide - kStep;
      for (uint64_t k = 0; k < count; ++k) {
        // place() stores the new step, so a repeated symbol keeps speeding the pointer up: from
        // rest at 0, a change of 1 three times gives 1, 3 and 6.
        const int64_t nx = static_cast<int64_t>(t.x) + t.vx + ddx;
        const int64_t ny = static_cast<int64_t>(t.y) + t.vy + ddy;
        const int64_t limit = device ? kMaxQuarterPixels : static_cast<int64_t>(kMaxField) * 1000;
        if (std::llabs(nx) > limit || std::llabs(ny) > limit)
          return fail(error, "'" + shown + "' moves the pointer off any screen");
        place(t, static_cast<int32_t>(nx), static_cast<int32_t>(ny), true);
        RecordedInput e;
        e.pointer = id;
        if (device) {
          e.kind = Kind::DeviceMove;
          e.cx = t.x;
          e.cy = t.y;
        } else {
          e.kind = Kind::FieldDrag;
          e.x = fromThousandths(t.x);
          e.y = fromThousandths(t.y);
        }
        if (!add(e, error) || !endFrames(1, error)) return false;
      }
    }
    return true;
  }

  bool named(const std::string& rest, const std::string& shown, std::string& error) {
    RecordedInput e;
    const size_t colon = rest.find(':');
    const std::string word = rest.substr(0, colon);
    const std::string arg = colon == std::string::npos ? "" : rest.substr(colon + 1);
    auto bare = [&](Kind k) {
      if (colon != std::string::npos) return fail(error, "'" + shown + "' takes nothing after it");
      e.kind = k;
      return add(e, error);
    };
    auto withName = [&](Kind k, const std::string& encoded) {
      std::string name;
      if (!decodeName(encoded, name)) return fail(error, "'" + shown + "' needs a name");
      // Indices are 16 bits wide, so new names stop well short of 65,536; one already in the table
      // is still accepted.
      if (r_.texts.size() >= 60000 &&
          std::find(r_.texts.begin(), r_.texts.end(), name) == r_.texts.end())
        return fail(error, "it names too many different things");
      e.kind = k;
      e.text = r_.text(name);
      return add(e, error);
    };
    if (word == "back") return bare(Kind::Back);
    if (word == "pause") return bare(Kind::Pause);
    if (word == "script-back") return bare(Kind::ScriptBack);
    if (word == "key") return withName(Kind::Key, arg);
    if (word == "click") return withName(Kind::Click, arg);
    if (word == "keydown") return withName(Kind::KeyDown, arg);
    if (word == "keyup") return withName(Kind::KeyUp, arg);
    if (word == "paddown") return withName(Kind::PadDown, arg);
    if (word == "padup") return withName(Kind::PadUp, arg);
    if (word == "stick") {
      const size_t comma = arg.find(',');
      if (comma == std::string::npos || !toField(arg.substr(0, comma), e.x) ||
          !toField(arg.substr(comma + 1), e.y) || std::fabs(e.x) > 1 || std::fabs(e.y) > 1)
        return fail(error, "'" + shown + "' needs X,Y each from -1 to 1");
      e.kind = Kind::PadStick;
      return add(e, error);
    }
    if (word == "call") {
      // The name is split from the argument before decoding, as a decoded name could hold a ':' of
      // its own.
      const size_t second = arg.find(':');
      std::string target = arg.substr(0, second);
      if (second != std::string::npos) {
        int64_t n = 0;
        if (!toInt64(arg.substr(second + 1), INT32_MIN, INT32_MAX, n))
          return fail(error, "'" + shown + "': the argument is not a 32-bit integer");
        e.arg = static_cast<int32_t>(n);
      }
      std::string name;
      if (!decodeName(target, name) || name.find('.') == std::string::npos)
        return fail(error, "'" + shown + "' needs Class.method");
      return withName(Kind::Call, target);
    }
    if (word == "ad") {
      if (arg != "watch" && arg != "close" && arg != "tap")
        return fail(error, "'" + shown + "' needs watch, close or tap");
      e.kind = arg == "watch" ? Kind::AdWatch : arg == "close" ? Kind::AdClose : Kind::AdTap;
      return add(e, error);
    }
    return fail(error, "'" + shown + "' is not an input the game knows (a newer game's?)");
  }

  const std::string& text_;
  Recording& r_;
  size_t pos_ = 0;
  size_t line_ = 0;
  // The frame being filled, counted from 1, so frame_ - 1 frames are complete.
  uint64_t frame_ = 1;
  bool pendingEvents_ = false;
  Tracks tracks_;
  size_t frameFirst_ = 0;                 // the current frame's first input
  std::vector<RecordedInput> lastFrame_;  // the events of the last frame ended by '/'
};

}  // namespace

bool readRecording(const std::string& text, Recording& out, std::string& error) {
  // Read into a local, so `out` keeps its old content when the text is refused.
  Recording r;
  if (!Reader(text, r).read(error)) return false;
  out = std::move(r);
  return true;
}

bool readRecordingFile(const std::string& path, Recording& out, std::string& error) {
  std::string text, problem;
  if (!qf::content::readFile(path, kMaxRecordingBytes, text, problem)) {
    error = path + " " + problem;
    return false;
  }
  if (!readRecording(text, out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace host

namespace host {

bool writeRecordingFile(const std::string& path, const Recording& recording, std::string& error) {
  const std::string text = writeRecording(recording);
  std::random_device entropy;
  // In the same folder as the target, so the rename stays within one file system; the random
  // number keeps two writers apart.
  const std::string temporary = path + ".tmp-" + std::to_string(entropy());
  {
    // The inner block closes the stream before the rename.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // Pushes buffered bytes out now, so a failed write shows in the test below.
    out.flush();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(temporary, ec);
      error = path + ": cannot be written";
      return false;
    }
  }
  std::error_code ec;
  // Only a completely written file gets the real name, replacing any file already there.
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    error = path + ": cannot be written (" + ec.message() + ")";
    return false;
  }
  return true;
}

}  // namespace host
