/*
 * Parses the script files on the first successful call and hands later callers a reference to the
 * same read-only list.
 */
#pragma once
// The twenty level scripts as the game reads them, from the content's script files.
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/choreography/level_script.h"
#include "game/choreography/level_script_file.h"

namespace testdata {

inline const std::vector<choreography::LevelScript>& levelScripts() {
  // If the lambda throws, the static stays uninitialised and the next call reads the files again.
  static const std::vector<choreography::LevelScript> scripts = [] {
    std::vector<choreography::LevelScript> all;
    for (int level = 1; level <= 20; ++level) {
      char name[64];
      std::snprintf(name, sizeof name, "/levels/level%02d.script.json", level);
      std::ifstream in(std::string(QUILLFEN_ASSETS_DIR) + name);
      if (!in) throw std::runtime_error(std::string("cannot read ") + name);
      // Appended in level order, so level 7, from level07.script.json, is at index 6.
      all.push_back(choreography::readLevelScript(nlohmann::json::parse(in)));
    }
    return all;
  }();
  return scripts;
}

}  // namespace testdata
