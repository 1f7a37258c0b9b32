#pragma once
// The obstacle choreography of a level as plain data, read from its script file
// (level_script_file.h) and played by one interpreter (the wave runner in spawning_run.h).
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/tween.h"

namespace choreography {

// What an animation row drives.
struct Target {
  enum class Source {
    StepClone,  // a clone placed by this step (cloneIndex 0 or 1)
    Saved1,     // the run's saved clone object1
    Saved2,     // the run's saved clone object2
  };
  Source source = Source::StepClone;
  int cloneIndex = 0;
  int child = -1;  // child k of that clone; -1 = the clone itself
};

struct Animation {
  Target target;
  qf::TweenKind kind = qf::TweenKind::MoveX;
  // move-X: value.x; rotate-Z: value.x; rotate-around: axis in value, angle in angle;
  // scale: value; scale-Y: value.y.
  qf::Vec3 value{};
  float angle = 0;
  double duration = 1;
  qf::LoopMode loop = qf::LoopMode::PingPong;
};

struct Wave {
  int templateChild = 0;
  qf::Vec3 position{};
  int saveAs = 0;  // 0: not saved; 1: object1; 2: object2
};

struct Step {
  int state = 0;  // runner state of this step (0 = the entry step)
  std::vector<Wave> waves;
  std::string logLine;          // empty: none
  bool logBeforeWaves = false;  // level 2's entry logs before placing its wave
  std::vector<Animation> animations;
  double wait = 0;
  int next = 0;  // the runner state that follows
};

struct LevelScript {
  int level = 0;
  std::vector<Step> steps;  // in order of play; steps[0] is the entry step (state 0)
  int restartState = 0;
  bool restartClearsObject1 = false;
  bool restartClearsObject2 = false;
};

}  // namespace choreography
