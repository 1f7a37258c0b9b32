#include "game/choreography/level_script_file.h"

#include <set>
#include <sstream>
#include <string>

#include "platform/content_numbers.h"
#include "platform/type_registry.h"

namespace choreography {
namespace {

using nlohmann::json;
using qf::SceneError;

// The runner states of every level's steps and restarts.
constexpr int kLastState = 63;
// A step waits at most an hour; no level needs more than seconds.
constexpr float kMaxWait = 3600;

void onlyKeys(const json& j, const std::set<std::string>& keys, const std::string& what) {
  if (!j.is_object()) throw SceneError(what + " must be an object, got " + qf::detail::jsonKind(j));
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!keys.count(it.key())) throw SceneError(what + ": unknown key '" + it.key() + "'");
}

const json& need(const json& j, const std::string& key, const std::string& what) {
  if (!j.contains(key)) throw SceneError(what + " needs \"" + key + "\"");
  return j[key];
}

int whole(const json& j, const std::string& what, int lo, int hi) {
  if (!j.is_number_integer() || j.get<int64_t>() < lo || j.get<int64_t>() > hi)
    throw SceneError(what + " must be a whole number from " + std::to_string(lo) + " to " +
                     std::to_string(hi) + ", got " + j.dump());
  return static_cast<int>(j.get<int64_t>());
}

std::string text(const json& j, const std::string& what) {
  if (!j.is_string()) throw SceneError(what + " must be a string, got " + qf::detail::jsonKind(j));
  return j.get<std::string>();
}

qf::Vec3 triple(const json& j, const std::string& what, float limit) {
  if (!j.is_array() || j.size() != 3) throw SceneError(what + " must be [x, y, z]");
  return {qf::content::number(j[0], what + " x", -limit, limit),
          qf::content::number(j[1], what + " y", -limit, limit),
          qf::content::number(j[2], what + " z", -limit, limit)};
}

double seconds(const json& j, const std::string& what) {
  if (!j.is_number()) throw SceneError(what + " must be a number of seconds");
  const double v = j.get<double>();
  if (!(v >= 0 && v <= kMaxWait))
    throw SceneError(what + " must be from 0 to 3600 seconds, got " + j.dump());
  return v;
}

int savedClone(const json& j, const std::string& what) {
  const std::string name = text(j, what);
  if (name == "object1") return 1;
  if (name == "object2") return 2;
  throw SceneError(what + " must be \"object1\" or \"object2\", got '" + name + "'");
}

Target readTarget(const json& j, const std::string& what) {
  const std::string name = text(j, what);
  std::istringstream words(name);
  std::string word;
  Target t;
  words >> word;
  if (word == "second") {
    if (!(words >> word) || word != "clone")
      throw SceneError(what + ": '" + name + "' is not a target (\"second clone\")");
    t.cloneIndex = 1;
    words >> word;
  } else if (word == "clone") {
    words >> word;
  } else if (word == "object1" || word == "object2") {
    t.source = word == "object1" ? Target::Source::Saved1 : Target::Source::Saved2;
    words >> word;
  }
  if (words.fail()) return t;  // the whole clone
  long child = -1;
  std::string extra;
  if (word != "child" || !(words >> child) || child < 0 || child > 999 || (words >> extra))
    throw SceneError(what + ": '" + name +
                     "' is not a target (\"clone\", \"second clone\", \"object1\" or "
                     "\"object2\", each with an optional \"child K\", or \"child K\")");
  t.child = static_cast<int>(child);
  return t;
}

Animation readAnimation(const json& j, const std::string& what) {
  onlyKeys(j, {"target", "moveX", "rotateZ", "rotateAround", "angle", "scale", "scaleY",
               "duration", "loop"},
           what);
  Animation a;
  a.target = readTarget(need(j, "target", what), what + " target");
  int kinds = 0;
  const float far = qf::content::kMaxCoordinate, turn = qf::content::kMaxAngle,
              big = qf::content::kMaxScale;
  if (j.contains("moveX")) {
    ++kinds;
    a.kind = qf::TweenKind::MoveX;
    a.value = {qf::content::number(j["moveX"], what + " moveX", -far, far), 0, 0};
  }
  if (j.contains("rotateZ")) {
    ++kinds;
    a.kind = qf::TweenKind::RotateZ;
    a.value = {qf::content::number(j["rotateZ"], what + " rotateZ", -turn, turn), 0, 0};
  }
  if (j.contains("rotateAround")) {
    ++kinds;
    a.kind = qf::TweenKind::RotateAround;
    a.value = triple(j["rotateAround"], what + " rotateAround axis", 1);
    a.angle = qf::content::number(need(j, "angle", what), what + " angle", -turn, turn);
  } else if (j.contains("angle")) {
    throw SceneError(what + ": \"angle\" goes with \"rotateAround\"");
  }
  if (j.contains("scale")) {
    ++kinds;
    a.kind = qf::TweenKind::Scale;
    a.value = triple(j["scale"], what + " scale", big);
  }
  if (j.contains("scaleY")) {
    ++kinds;
    a.kind = qf::TweenKind::ScaleY;
    a.value = {0, qf::content::number(j["scaleY"], what + " scaleY", -big, big), 0};
  }
  if (kinds != 1)
    throw SceneError(what + " needs exactly one of \"moveX\", \"rotateZ\", \"rotateAround\", "
                            "\"scale\" and \"scaleY\"");
  a.duration = seconds(need(j, "duration", what), what + " duration");
  const std::string loop = text(need(j, "loop", what), what + " loop");
  if (loop == "ping-pong")
    a.loop = qf::LoopMode::PingPong;
  else if (loop == "restart")
    a.loop = qf::LoopMode::Restart;
  else
    throw SceneError(what + " loop must be \"ping-pong\" or \"restart\", got '" + loop + "'");
  return a;
}

Wave readWave(const json& j, const std::string& what) {
  onlyKeys(j, {"child", "at", "saveAs"}, what);
  Wave w;
  w.templateChild = whole(need(j, "child", what), what + " child", 0, 999);
  w.position = triple(need(j, "at", what), what + " at", qf::content::kMaxCoordinate);
  if (j.contains("saveAs")) w.saveAs = savedClone(j["saveAs"], what + " saveAs");
  return w;
}

Step readStep(const json& j, const std::string& what) {
  onlyKeys(j, {"state", "logBeforeWaves", "logAfterWaves", "waves", "animations", "wait", "next"},
           what);
  Step s;
  s.state = whole(need(j, "state", what), what + " state", 0, kLastState);
  if (j.contains("logBeforeWaves") && j.contains("logAfterWaves"))
    throw SceneError(what + " has one log line at most");
  if (j.contains("logBeforeWaves")) {
    s.logLine = text(j["logBeforeWaves"], what + " logBeforeWaves");
    s.logBeforeWaves = true;
  }
  if (j.contains("logAfterWaves")) s.logLine = text(j["logAfterWaves"], what + " logAfterWaves");
  if (j.contains("waves")) {
    const json& waves = j["waves"];
    if (!waves.is_array()) throw SceneError(what + " waves must be an array");
    for (size_t i = 0; i < waves.size(); ++i)
      s.waves.push_back(readWave(waves[i], what + " wave " + std::to_string(i)));
  }
  if (j.contains("animations")) {
    const json& animations = j["animations"];
    if (!animations.is_array()) throw SceneError(what + " animations must be an array");
    for (size_t i = 0; i < animations.size(); ++i)
      s.animations.push_back(
          readAnimation(animations[i], what + " animation " + std::to_string(i)));
  }
  s.wait = seconds(need(j, "wait", what), what + " wait");
  s.next = whole(need(j, "next", what), what + " next", 0, kLastState);
  return s;
}

}  // namespace

LevelScript readLevelScript(const json& doc) {
  onlyKeys(doc, {"level", "steps", "restart", "restartEmpties"}, "the script");
  LevelScript l;
  l.level = whole(need(doc, "level", "the script"), "\"level\"", 1, 20);
  const json& steps = need(doc, "steps", "the script");
  if (!steps.is_array() || steps.empty()) throw SceneError("\"steps\" must be an array of steps");
  for (size_t i = 0; i < steps.size(); ++i)
    l.steps.push_back(readStep(steps[i], "step " + std::to_string(i)));
  if (l.steps.front().state != 0)
    throw SceneError("step 0 must be the entry step (state 0), not state " +
                     std::to_string(l.steps.front().state));
  std::set<int> states;
  for (size_t i = 0; i < l.steps.size(); ++i) {
    if (i > 0 && l.steps[i].state == 0)
      throw SceneError("step " + std::to_string(i) + ": only the first step is the entry step");
    if (!states.insert(l.steps[i].state).second)
      throw SceneError("step " + std::to_string(i) + ": state " +
                       std::to_string(l.steps[i].state) + " is already a step");
  }
  l.restartState = whole(need(doc, "restart", "the script"), "\"restart\"", 1, kLastState);
  if (states.count(l.restartState))
    throw SceneError("\"restart\": state " + std::to_string(l.restartState) +
                     " is a step; the restart state has none");
  for (const Step& s : l.steps)
    if (s.next != l.restartState && !states.count(s.next))
      throw SceneError("state " + std::to_string(s.state) + " goes on to state " +
                       std::to_string(s.next) + ", which is neither a step nor the restart");
  if (doc.contains("restartEmpties")) {
    const json& empties = doc["restartEmpties"];
    if (!empties.is_array()) throw SceneError("\"restartEmpties\" must be an array");
    for (const json& e : empties) {
      const int which = savedClone(e, "\"restartEmpties\"");
      if (which == 1) l.restartClearsObject1 = true;
      if (which == 2) l.restartClearsObject2 = true;
    }
  }
  return l;
}

}  // namespace choreography
