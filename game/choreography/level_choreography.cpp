/*
 * Checks a level template as it loads: each direct child is a wave, and its whole subtree is
 * counted against the limit for one wave.
 */
#include "game/choreography/level_choreography.h"

#include "platform/scene_object.h"
#include "platform/type_registry.h"

namespace {
// The scene loader keeps objects at most 64 deep, so this recursion stays shallow.
size_t parts(const qf::SceneObject& o) {
  // Starts at one for the object itself, so a wave with three childless children counts 4.
  size_t n = 1;
  for (const auto& c : o.children()) n += parts(*c);
  return n;
}
}  // namespace

void LevelChoreography::loaded(qf::ReferenceResolver&) {
  const qf::SceneObject& templ = object();
  for (size_t i = 0; i < templ.childCount(); ++i) {
    const qf::SceneObject& wave = *templ.child(i);
    const size_t n = parts(wave);
    // The limit itself is allowed: 32 parts pass and 33 are refused.
    if (n > choreography::kMaxPartsPerWave)
      throw qf::SceneError("wave " + std::to_string(i) + " ('" + wave.name() + "') has " +
                           std::to_string(n) + " parts, more than the " +
                           std::to_string(choreography::kMaxPartsPerWave) + " a wave may have");
  }
}
