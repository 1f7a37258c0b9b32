#pragma once
// The game's levels as content, assets/levels/catalogue.json: how many there are, the
// template each is played from and the band it belongs to (its background, music and
// falling leaves). The play scene and the menu both follow it; adding a level is adding
// an entry (and its template and script), nothing else.
//
//   { "bands": [ { "background": "bg_band1",                 (a sprite)
//                  "music": "Director/Audio/MusicBand1",     (an AudioSource of the play scene)
//                  "leaves": [ { "leaf": "Templates/Leaves/Leaf0", "gravityScale": 0.01 } ] },
//                ... ],
//     "levels": [ { "band": 1, "template": "levels/level01.json" }, ... ] }
//
// Level n is the n-th entry of "levels"; "band" counts the bands from 1. Object paths are
// the play scene's, found when it loads.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qf {
class ReferenceResolver;
}

namespace game {

struct LevelCatalogue {
  struct Leaf {
    std::string leaf;  // the leaf template's path
    float gravityScale = 0;
  };
  struct Band {
    std::string background;
    std::string music;
    std::vector<Leaf> leaves;  // one of each falls together, in this order
  };
  struct Level {
    int band = 1;  // from 1
    std::string templateFile;
  };

  std::vector<Band> bands;
  std::vector<Level> levels;
  std::string file;  // where it was read from, for messages

  int lastLevel() const { return static_cast<int>(levels.size()); }
  // The band (an index into `bands`) that `level` plays in: a level below 1 plays in
  // level 1's; past the last level there is none (-1).
  int bandOf(int level) const;
};

// Throws qf::SceneError saying which entry is wrong and how.
LevelCatalogue readLevelCatalogue(const nlohmann::json& doc);
// The catalogue in the content file `file`, for a scene field that names it: errors name
// the file, and a background the backend cannot draw is reported as a field's sprite is.
LevelCatalogue readLevelCatalogue(qf::ReferenceResolver& content, const std::string& file);

}  // namespace game
