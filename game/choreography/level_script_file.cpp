/*
 * Turns a parsed JSON document into a LevelScript, or throws SceneError at the first thing found
 * wrong. Control runs from readLevelScript through readStep to readWave and readAnimation, and
 * these lean on small checkers for one value each. Every object has its keys checked before its
 * fields are read, and a chain of Where values goes down with the calls so that a message can name
 * the spot. Rules that span several steps are checked only after all the steps are read, because a
 * step may go on to a state listed later.
 */
#include "game/choreography/level_script_file.h"

#include <initializer_list>
#include <set>
#include <sstream>
#include <string>

#include "game/state/level_number.h"
#include "platform/content_file.h"
#include "platform/content_numbers.h"
#include "platform/type_registry.h"

namespace choreography {
namespace {

using nlohmann::json;
using qf::SceneError;

// The runner states of every level's steps and restarts.
constexpr int kLastState = 63;
// A step waits at most an hour; no level needs more than seconds.
constexpr double kMaxWait = 3600;
// What one step may start. Each wave is a clone with physics for every part, and the
// physics' pairs grow with the square of the parts that meet; the game's levels place at
// most 2 waves and start at most 20 animations in a step.
constexpr size_t kMaxWavesPerStep = 8;
constexpr size_t kMaxAnimationsPerStep = 64;

// A value as a message shows it: short, whatever the file held.
std::string shownValue(const json& j) {
  // The replace handler matters: with the default one, dump throws json's own error on invalid
  // UTF-8, and the SceneError being built would be lost.
  return qf::content::excerpt(j.dump(-1, ' ', false, json::error_handler_t::replace), 40);
}

// Where in the file a value is ("step 3 animation 2 moveX"), put into words only when
// something there is wrong: a level's script has hundreds of values.
struct Where {
  // Not owned. It points at a Where in a calling function or at a temporary of the same
  // expression, so a Where may be passed down but not kept.
  const Where* parent = nullptr;
  const char* label = nullptr;
  // -1 means no index, so that 0 can be shown: the first step is "step 0".
  long index = -1;

  Where at(const char* field) const { return {this, field, -1}; }
  Where at(const char* part, size_t i) const { return {this, part, static_cast<long>(i)}; }
  std::string str() const {
    const std::string s = words();
    return s.empty() ? "the script" : s;
  }
  // Recurses to the root first, so the outermost part comes first. From the root, at("step", 3),
  // at("animation", 2) and at("moveX") give "step 3 animation 2 moveX". The root has neither label
  // nor index and adds nothing, which str() turns into "the script".
  std::string words() const {
    std::string s = parent ? parent->words() : std::string();
    if (label) s += (s.empty() ? "" : " ") + std::string(label);
    if (index >= 0) s += " " + std::to_string(index);
    return s;
  }
};

// The text is joined on directly, so callers begin it with a space or a colon. Being noreturn lets
// savedClone end on this call without a return value.
[[noreturn]] void fail(const Where& where, const std::string& what) {
  throw SceneError(where.str() + what);
}

// Catches misspelt optional keys, which would otherwise be ignored: "saveas" would leave a wave
// unsaved without a word. It also proves that j is an object before the callers search it.
void onlyKeys(const json& j, std::initializer_list<const char*> keys, const Where& where) {
  if (!j.is_object()) fail(where, " must be an object, got " + qf::detail::jsonKind(j));
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (const char* k : keys) known = known || it.key() == k;
    if (!known) fail(where, ": unknown key '" + qf::content::excerpt(it.key()) + "'");
  }
}

// Returns a reference into the document. A key whose value is null counts as present and is left
// to the type check that follows.
const json& need(const json& j, const char* key, const Where& where) {
  auto it = j.find(key);
  if (it == j.end()) fail(where, std::string(" needs \"") + key + "\"");
  return *it;
}

// A number written as 3.0 is refused, since json stores it as a float. An unsigned value too big
// for int64_t turns negative and fails the lower bound, which holds because every caller passes a
// lo of 0 or 1.
int whole(const json& j, const Where& where, int lo, int hi) {
  if (!j.is_number_integer() || j.get<int64_t>() < lo || j.get<int64_t>() > hi)
    fail(where, " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                    ", got " + shownValue(j));
  return static_cast<int>(j.get<int64_t>());
}

// The reference is to the string inside the document; a caller that keeps the text has to copy it,
// as readStep does into logLine.
const std::string& text(const json& j, const Where& where) {
  if (!j.is_string()) fail(where, " must be a string, got " + qf::detail::jsonKind(j));
  return j.get_ref<const std::string&>();
}

// The range is tested on the double, before narrowing to float. A good value returns early, so
// where.str() is built only for a value that failed here.
float number(const json& j, const Where& where, float limit) {
  // The engine's own check, with its message, once the value is known to be wrong.
  if (j.is_number()) {
    const double v = j.get<double>();
    if (v >= -limit && v <= limit) return static_cast<float>(v);
  }
  return qf::content::number(j, where.str(), -limit, limit);
}

qf::Vec3 triple(const json& j, const Where& where, float limit) {
  if (!j.is_array() || j.size() != 3) fail(where, " must be [x, y, z]");
  return {number(j[0], where.at("x"), limit), number(j[1], where.at("y"), limit),
          number(j[2], where.at("z"), limit)};
}

double seconds(const json& j, const Where& where) {
  if (!j.is_number()) fail(where, " must be a number of seconds");
  const double v = j.get<double>();
  // Written as a negated "in range" so that a NaN, which fails both comparisons, is refused too.
  // Zero is accepted.
  if (!(v >= 0 && v <= kMaxWait))
    fail(where, " must be from 0 to 3600 seconds, got " + shownValue(j));
  return v;
}

// Gives the numbers that Wave::saveAs uses, 1 or 2; 0, for not saved, comes only from leaving the
// key out. The restartEmpties list is read with it as well.
int savedClone(const json& j, const Where& where) {
  const std::string& name = text(j, where);
  if (name == "object1") return 1;
  if (name == "object2") return 2;
  fail(where, " must be \"object1\" or \"object2\", got '" + qf::content::excerpt(name) + "'");
}

// Each branch eats its prefix and then tries for one more word, so all forms meet below with word
// expected to be "child". "second clone child 2" gives cloneIndex 1 and child 2; "child 2" takes
// no branch and keeps the step's first clone.
Target readTarget(const json& j, const Where& where) {
  const std::string& name = text(j, where);
  std::istringstream words(name);
  std::string word;
  Target t;
  words >> word;
  if (word == "second") {
    if (!(words >> word) || word != "clone")
      fail(where, ": '" + qf::content::excerpt(name) + "' is not a target (\"second clone\")");
    t.cloneIndex = 1;
    words >> word;
  } else if (word == "clone") {
    words >> word;
  } else if (word == "object1" || word == "object2") {
    t.source = word == "object1" ? Target::Source::Saved1 : Target::Source::Saved2;
    words >> word;
  }
  // After a bare "clone" or "object1" the extra read fails, and child stays -1.
  if (words.fail()) return t;  // the whole clone
  long child = -1;
  std::string extra;
  // Reading one word past the number refuses trailing text: "child 2.5" yields 2, then finds ".5"
  // and fails. The cap of 999 also keeps the cast to int in range.
  if (word != "child" || !(words >> child) || child < 0 || child > 999 || (words >> extra))
    fail(where, ": '" + qf::content::excerpt(name) +
                    "' is not a target (\"clone\", \"second clone\", \"object1\" or "
                    "\"object2\", each with an optional \"child K\", or \"child K\")");
  t.child = static_cast<int>(child);
  return t;
}

Animation readAnimation(const json& j, const Where& where) {
  onlyKeys(j,
           {"target", "moveX", "rotateZ", "rotateAround", "angle", "scale", "scaleY", "duration",
            "loop"},
           where);
  Animation a;
  a.target = readTarget(need(j, "target", where), where.at("target"));
  // Counts the kind keys present. Each branch overwrites kind and value, so with two of them the
  // last would win; the count refuses that, and also a row with none, which would pass as the
  // default MoveX.
  int kinds = 0;
  const float far = qf::content::kMaxCoordinate, turn = qf::content::kMaxAngle,
              big = qf::content::kMaxScale;
  if (auto it = j.find("moveX"); it != j.end()) {
    ++kinds;
    a.kind = qf::TweenKind::MoveX;
    a.value = {number(*it, where.at("moveX"), far), 0, 0};
  }
  if (auto it = j.find("rotateZ"); it != j.end()) {
    ++kinds;
    a.kind = qf::TweenKind::RotateZ;
    a.value = {number(*it, where.at("rotateZ"), turn), 0, 0};
  }
  if (auto it = j.find("rotateAround"); it != j.end()) {
    ++kinds;
    a.kind = qf::TweenKind::RotateAround;
    a.value = triple(*it, where.at("rotateAround axis"), 1);
    a.angle = number(need(j, "angle", where), where.at("angle"), turn);
  } else if (j.contains("angle")) {
    fail(where, ": \"angle\" goes with \"rotateAround\"");
  }
  if (auto it = j.find("scale"); it != j.end()) {
    ++kinds;
    a.kind = qf::TweenKind::Scale;
    a.value = triple(*it, where.at("scale"), big);
  }
  if (auto it = j.find("scaleY"); it != j.end()) {
    ++kinds;
    a.kind = qf::TweenKind::ScaleY;
    // The height goes into y, where Animation keeps it for ScaleY; the zeros are fillers, not
    // scales.
    a.value = {0, number(*it, where.at("scaleY"), big), 0};
  }
  if (kinds != 1)
    fail(where,
         " needs exactly one of \"moveX\", \"rotateZ\", \"rotateAround\", \"scale\" and "
         "\"scaleY\"");
  // Duration and loop must be given, although Animation has defaults for both.
  a.duration = seconds(need(j, "duration", where), where.at("duration"));
  const std::string& loop = text(need(j, "loop", where), where.at("loop"));
  if (loop == "ping-pong")
    a.loop = qf::LoopMode::PingPong;
  else if (loop == "restart")
    a.loop = qf::LoopMode::Restart;
  else
    fail(where.at("loop"),
         " must be \"ping-pong\" or \"restart\", got '" + qf::content::excerpt(loop) + "'");
  return a;
}

Wave readWave(const json& j, const Where& where) {
  onlyKeys(j, {"child", "at", "saveAs"}, where);
  Wave w;
  w.templateChild = whole(need(j, "child", where), where.at("child"), 0, 999);
  w.position = triple(need(j, "at", where), where.at("at"), qf::content::kMaxCoordinate);
  if (auto it = j.find("saveAs"); it != j.end()) w.saveAs = savedClone(*it, where.at("saveAs"));
  return w;
}

Step readStep(const json& j, const Where& where) {
  onlyKeys(j, {"state", "logBeforeWaves", "logAfterWaves", "waves", "animations", "wait", "next"},
           where);
  Step s;
  s.state = whole(need(j, "state", where), where.at("state"), 0, kLastState);
  // Two keys feed one logLine; which of them is present sets logBeforeWaves.
  const auto before = j.find("logBeforeWaves"), after = j.find("logAfterWaves");
  if (before != j.end() && after != j.end()) fail(where, " has one log line at most");
  if (before != j.end()) {
    s.logLine = text(*before, where.at("logBeforeWaves"));
    s.logBeforeWaves = true;
  }
  if (after != j.end()) s.logLine = text(*after, where.at("logAfterWaves"));
  // Waves may be left out: a step can just wait, or animate clones saved earlier.
  if (auto it = j.find("waves"); it != j.end()) {
    if (!it->is_array()) fail(where, " waves must be an array");
    // Checked before any wave is read, so an oversized list costs no parsing.
    if (it->size() > kMaxWavesPerStep)
      fail(where.at("waves"), " has " + std::to_string(it->size()) + " waves, more than the " +
                                  std::to_string(kMaxWavesPerStep) + " a step may place");
    for (size_t i = 0; i < it->size(); ++i)
      s.waves.push_back(readWave((*it)[i], where.at("wave", i)));
  }
  if (auto it = j.find("animations"); it != j.end()) {
    if (!it->is_array()) fail(where, " animations must be an array");
    if (it->size() > kMaxAnimationsPerStep)
      fail(where.at("animations"), " has " + std::to_string(it->size()) +
                                       " animations, more than the " +
                                       std::to_string(kMaxAnimationsPerStep) + " a step may start");
    for (size_t i = 0; i < it->size(); ++i)
      s.animations.push_back(readAnimation((*it)[i], where.at("animation", i)));
  }
  s.wait = seconds(need(j, "wait", where), where.at("wait"));
  s.next = whole(need(j, "next", where), where.at("next"), 0, kLastState);
  return s;
}

}  // namespace

LevelScript readLevelScript(const json& doc) {
  const Where top;
  onlyKeys(doc, {"level", "steps", "restart", "restartEmpties"}, top);
  LevelScript l;
  l.level = whole(need(doc, "level", top), top.at("\"level\""), 1, kMaxLevels);
  const json& steps = need(doc, "steps", top);
  // The list must not be empty, because front() is used below.
  if (!steps.is_array() || steps.empty()) throw SceneError("\"steps\" must be an array of steps");
  for (size_t i = 0; i < steps.size(); ++i)
    l.steps.push_back(readStep(steps[i], top.at("step", i)));
  if (l.steps.front().state != 0)
    throw SceneError("step 0 must be the entry step (state 0), not state " +
                     std::to_string(l.steps.front().state));
  // Collects every step's state; the duplicate, restart and next checks all use it.
  std::set<int> states;
  for (size_t i = 0; i < l.steps.size(); ++i) {
    // Tested before the duplicate check, so a second state 0 gets this clearer message.
    if (i > 0 && l.steps[i].state == 0)
      throw SceneError("step " + std::to_string(i) + ": only the first step is the entry step");
    if (!states.insert(l.steps[i].state).second)
      throw SceneError("step " + std::to_string(i) + ": state " + std::to_string(l.steps[i].state) +
                       " is already a step");
  }
  // Starts from 1 because state 0 is the entry step.
  l.restartState = whole(need(doc, "restart", top), top.at("\"restart\""), 1, kLastState);
  if (states.count(l.restartState))
    throw SceneError("\"restart\": state " + std::to_string(l.restartState) +
                     " is a step; the restart state has none");
  // With steps 0, 1 and 2 and restart 5, a next of 2 or 5 passes and 4 is refused. Going back to
  // an earlier step is allowed.
  for (const Step& s : l.steps)
    if (s.next != l.restartState && !states.count(s.next))
      throw SceneError("state " + std::to_string(s.state) + " goes on to state " +
                       std::to_string(s.next) + ", which is neither a step nor the restart");
  if (auto it = doc.find("restartEmpties"); it != doc.end()) {
    if (!it->is_array()) throw SceneError("\"restartEmpties\" must be an array");
    for (const json& e : *it) {
      const int which = savedClone(e, top.at("\"restartEmpties\""));
      if (which == 1) l.restartClearsObject1 = true;
      if (which == 2) l.restartClearsObject2 = true;
    }
  }
  return l;
}

}  // namespace choreography
