/*
 * Registers the level choreography type, whose required script setting names a file that is read
 * and parsed as the scene loads.
 */
#include "game/choreography/level_choreography.h"
#include "game/choreography/level_script_file.h"
#include "platform/type_registry.h"

void registerChoreographyTypes(qf::TypeRegistry& types) {
  types.add<LevelChoreography>("LevelChoreography", [](qf::TypeBuilder<LevelChoreography>& b) {
    b.custom("script", [](LevelChoreography& c, const nlohmann::json& j, qf::ReferenceResolver& r) {
       c.file = qf::detail::FieldValue<std::string>::read(j, r);
       try {
         c.script = choreography::readLevelScript(r.readContent(c.file));
       } catch (const qf::SceneError& e) {
         // Searching backwards from position 0 can match only at the start, so this tests for a
         // prefix and keeps the file name from appearing twice.
         const std::string what = e.what();
         // A file that cannot be read already says so with its name.
         throw qf::SceneError(what.rfind(c.file, 0) == 0 ? what : c.file + ": " + what);
       }
     }).require("script");
  });
}
