// Fuzzes the level script reader: the input is a level script file's text, read as the
// scene loader reads it (size, nesting, JSON) and then as a level's choreography. A bad
// script must be refused with a SceneError; one that is taken must keep the limits the
// wave runner counts on. Nothing may crash.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "game/choreography/level_script_file.h"
#include "platform/content_file.h"
#include "platform/type_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  nlohmann::json doc;
  std::string problem;
  if (!qf::content::parseJson(text, doc, problem)) {
    if (problem.empty()) __builtin_trap();
    return 0;
  }
  choreography::LevelScript script;
  try {
    script = choreography::readLevelScript(doc);
  } catch (const qf::SceneError& e) {
    if (std::string(e.what()).empty()) __builtin_trap();
    return 0;
  }
  // What the runner relies on: the entry step first, states that exist, bounded counts.
  if (script.steps.empty() || script.steps.front().state != 0 || script.steps.size() > 64)
    __builtin_trap();
  std::set<int> states;
  for (const choreography::Step& step : script.steps) {
    if (!states.insert(step.state).second || step.waves.size() > 8 || step.animations.size() > 64 ||
        !(step.wait >= 0 && step.wait <= 3600))
      __builtin_trap();
    for (const choreography::Animation& a : step.animations)
      if (!(a.duration >= 0 && a.duration <= 3600)) __builtin_trap();
  }
  for (const choreography::Step& step : script.steps)
    if (step.next != script.restartState && !states.count(step.next)) __builtin_trap();
  return 0;
}
