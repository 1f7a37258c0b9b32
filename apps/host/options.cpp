/*
 * Turns option names and text values into fields of Options, refusing a value that does not fit.
 * setValueOption picks the rule by name, parses through the small strict number readers and stores
 * only after the checks pass, so a refused value leaves the Options as they were. valueForm
 * answers from a separate table whether a name takes a value, so an option added to one must be
 * added to the other.
 */
#include "apps/host/options.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace host {
namespace {

bool toDouble(const std::string& s, double& v) {
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  // The end pointer must reach the string's end, so "5s" fails, and isfinite turns away "inf",
  // "nan" and values too large for a double.
  return !s.empty() && end == s.c_str() + s.size() && std::isfinite(v);
}

bool toInteger(const std::string& s, long long& v) {
  char* end = nullptr;
  // strtoll reports overflow only through errno and never clears it, so an old error must be wiped
  // first.
  errno = 0;
  v = std::strtoll(s.c_str(), &end, 10);
  return !s.empty() && end == s.c_str() + s.size() && errno == 0;
}

bool wholeNumber(const std::string& s, long long lo, long long hi, long long& v) {
  return toInteger(s, v) && v >= lo && v <= hi;
}

bool seconds(const std::string& s, double hi, double& v) {
  return toDouble(s, v) && v >= 0 && v <= hi;
}

constexpr ValueOption kValueOptions[] = {
    {"fps", "N"},
    {"until", "SECONDS"},
    {"seed", "N"},
    {"level", "N"},
    {"settings", "FILE"},
    {"network", "none|carrier|lan"},
    {"ads", "fill|nofill"},
    {"ad-latency", "SECONDS"},
    {"assets", "DIR"},
    {"script", "FILE"},
    {"font", "FILE"},
    {"window", "WxH"},
    {"record", "FILE"},
    {"replay", "FILE"},
    {"game-speed", "100|90|80|70"},
    {"bot-hands", "finger|pad|keys"},
};

}  // namespace

const char* valueForm(const std::string& name) {
  for (const ValueOption& o : kValueOptions)
    if (name == o.name) return o.form;
  return nullptr;
}

bool setValueOption(const std::string& name, const std::string& value, Options& out,
                    std::string& needs) {
  long long n = 0;
  double d = 0;
  if (name == "fps") {
    // The text is set before the value is checked, here and in the other branches, so a return of
    // false leaves the matching reason behind.
    needs = "needs a whole number of frames per second from 1 to 1000";
    if (!wholeNumber(value, 1, 1000, n)) return false;
    out.fps = static_cast<int>(n);
  } else if (name == "until") {
    needs = "needs a game time in seconds (0 to 86400)";
    if (!seconds(value, kMaxGameSeconds, d)) return false;
    out.until = d;
  } else if (name == "seed") {
    needs = "needs a whole number >= 0";
    // The value is parsed as signed, so the largest seed accepted here is INT64_MAX.
    if (!wholeNumber(value, 0, INT64_MAX, n)) return false;
    out.seed = static_cast<uint64_t>(n);
  } else if (name == "level") {
    needs = "needs a level number";
    if (!wholeNumber(value, INT32_MIN, INT32_MAX, n)) return false;
    out.level = static_cast<int>(n);
  } else if (name == "game-speed") {
    needs = "needs a game speed in percent: 100, 90, 80 or 70";
    // Within 70 to 100 only the four multiples of ten pass: 85 leaves 5 and fails.
    if (!wholeNumber(value, 70, 100, n) || n % 10 != 0) return false;
    out.gameSpeed = static_cast<int>(n);
  } else if (name == "bot-hands") {
    needs = "needs finger, pad or keys";
    if (value != "finger" && value != "pad" && value != "keys") return false;
    out.botHands = value;
  } else if (name == "network") {
    needs = "needs none, carrier or lan";
    if (value == "none")
      out.network = qf::Reachability::NotReachable;
    else if (value == "carrier")
      out.network = qf::Reachability::Carrier;
    else if (value == "lan")
      out.network = qf::Reachability::LocalArea;
    else
      return false;
  } else if (name == "ads") {
    needs = "needs fill or nofill";
    if (value != "fill" && value != "nofill") return false;
    out.adsFill = value == "fill";
  } else if (name == "ad-latency") {
    needs = "needs seconds (0 to 3600)";
    if (!seconds(value, 3600, d)) return false;
    out.adLatency = d;
  } else if (name == "settings" || name == "script" || name == "font" || name == "record" ||
             name == "replay") {
    needs = "needs a file name";
    if (value.empty()) return false;
    // One shared check serves five names, so each is compared again to find its field.
    if (name == "settings") out.settingsFile = value;
    if (name == "script") out.scriptFile = value;
    if (name == "font") out.font = value;
    if (name == "record") out.recordFile = value;
    if (name == "replay") out.replayFile = value;
  } else if (name == "assets") {
    needs = "needs a folder";
    if (value.empty()) return false;
    out.assetsDir = value;
  } else if (name == "window") {
    needs = "needs a size like 450x800 (at least 90x160)";
    int w = 0, h = 0;
    char extra = 0;
    // The trailing %c must find nothing: "450x800" converts two items and passes, "450x800p"
    // converts three and fails.
    if (std::sscanf(value.c_str(), "%dx%d%c", &w, &h, &extra) != 2 || w < 90 || h < 160 ||
        w > 16384 || h > 16384)
      return false;
    out.width = w;
    out.height = h;
  } else {
    needs = "is not an option";
    return false;
  }
  return true;
}

// Flags can only be switched on here; there is no form that turns one off.
bool setFlag(const std::string& name, Options& out) {
  if (name == "invulnerable")
    out.invulnerable = true;
  else if (name == "trace")
    out.trace = true;
  else if (name == "bot")
    out.bot = true;
  else if (name == "fast")
    out.fast = true;
  else if (name == "log")
    out.log = true;
  else if (name == "reduced-motion")
    out.reducedMotion = true;
  else
    return false;
  return true;
}

}  // namespace host
