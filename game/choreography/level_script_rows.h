#pragma once
// Shorthand for the level tables in level_scripts_*.cpp: one helper per tween kind and per
// kind of target, so that every line of a table reads like one row of a level's sheet.
#include <string>
#include <utility>
#include <vector>

#include "game/choreography/level_script.h"

namespace choreography {

// One group of five levels each, in order of level.
std::vector<LevelScript> levelScripts01to05();
std::vector<LevelScript> levelScripts06to10();
std::vector<LevelScript> levelScripts11to15();
std::vector<LevelScript> levelScripts16to20();

namespace rows {

constexpr qf::LoopMode PingPong = qf::LoopMode::PingPong;  // ping-pong forever
constexpr qf::LoopMode Restart = qf::LoopMode::Restart;    // restart forever

// Wave::saveAs values.
constexpr int intoObject1 = 1;
constexpr int intoObject2 = 2;

// Child k of the clone placed by this step.
inline Target child(int k) { return {Target::Source::StepClone, 0, k}; }
// The clone placed by this step, as a whole.
inline Target cloneItself() { return {Target::Source::StepClone, 0, -1}; }
// A step that places two waves: clone A is the first one placed, clone B the second.
inline Target cloneAItself() { return {Target::Source::StepClone, 0, -1}; }
inline Target cloneBItself() { return {Target::Source::StepClone, 1, -1}; }
// Child k of a clone saved by an earlier step of the same pass.
inline Target object1Child(int k) { return {Target::Source::Saved1, 0, k}; }
inline Target object2Child(int k) { return {Target::Source::Saved2, 0, k}; }

inline Wave wave(int templateChild, qf::Vec3 position, int saveAs = 0) {
  Wave w;
  w.templateChild = templateChild;
  w.position = position;
  w.saveAs = saveAs;
  return w;
}

inline Animation animation(Target target, qf::TweenKind kind, qf::Vec3 value, float angle,
                           double duration, qf::LoopMode loop) {
  Animation a;
  a.target = target;
  a.kind = kind;
  a.value = value;
  a.angle = angle;
  a.duration = duration;
  a.loop = loop;
  return a;
}

inline Animation moveX(Target target, float x, double duration, qf::LoopMode loop) {
  return animation(target, qf::TweenKind::MoveX, {x, 0, 0}, 0, duration, loop);
}

inline Animation rotateZ(Target target, float angle, double duration, qf::LoopMode loop) {
  return animation(target, qf::TweenKind::RotateZ, {angle, 0, 0}, 0, duration, loop);
}

inline Animation rotateAround(Target target, qf::Vec3 axis, float angle, double duration,
                              qf::LoopMode loop) {
  return animation(target, qf::TweenKind::RotateAround, axis, angle, duration, loop);
}

inline Animation scale(Target target, qf::Vec3 to, double duration, qf::LoopMode loop) {
  return animation(target, qf::TweenKind::Scale, to, 0, duration, loop);
}

inline Animation scaleY(Target target, float y, double duration, qf::LoopMode loop) {
  return animation(target, qf::TweenKind::ScaleY, {0, y, 0}, 0, duration, loop);
}

// The tail of a step: "wait N s, then runner state M".
struct Wait {
  double seconds;
};
struct Then {
  int state;
};
inline Wait wait(double seconds) { return {seconds}; }
inline Then then(int state) { return {state}; }

// A log line. Where it stands among a step's arguments says when it is written: before
// the waves are placed, or after them (and before the animations begin).
struct LogLine {
  std::string text;
};
inline LogLine logLine(std::string text) { return {std::move(text)}; }

inline Step step(int state, std::vector<Wave> waves, std::vector<Animation> animations, Wait w,
                 Then t) {
  Step s;
  s.state = state;
  s.waves = std::move(waves);
  s.animations = std::move(animations);
  s.wait = w.seconds;
  s.next = t.state;
  return s;
}

inline Step step(int state, LogLine line, std::vector<Wave> waves,
                 std::vector<Animation> animations, Wait w, Then t) {
  Step s = step(state, std::move(waves), std::move(animations), w, t);
  s.logLine = std::move(line.text);
  s.logBeforeWaves = true;
  return s;
}

inline Step step(int state, std::vector<Wave> waves, LogLine line,
                 std::vector<Animation> animations, Wait w, Then t) {
  Step s = step(state, std::move(waves), std::move(animations), w, t);
  s.logLine = std::move(line.text);
  s.logBeforeWaves = false;
  return s;
}

// What a level's restart state empties besides starting the next pass.
enum Empties { EmptiesNothing = 0, EmptiesObject1 = 1, EmptiesObject2 = 2 };

inline LevelScript script(int level, std::vector<Step> steps, int restartState,
                          int empties = EmptiesNothing) {
  LevelScript l;
  l.level = level;
  l.steps = std::move(steps);
  l.restartState = restartState;
  l.restartClearsObject1 = (empties & EmptiesObject1) != 0;
  l.restartClearsObject2 = (empties & EmptiesObject2) != 0;
  return l;
}

}  // namespace rows
}  // namespace choreography
