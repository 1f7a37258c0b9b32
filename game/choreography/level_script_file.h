#pragma once
// A level's choreography as a designer writes it, assets/levels/levelNN.script.json:
//
//   { "level": 1,
//     "steps": [ { "state": 0,
//                  "logBeforeWaves": "fIRST",            (or "logAfterWaves")
//                  "waves": [ { "child": 0, "at": [0, 5.7, 0], "saveAs": "object1" } ],
//                  "animations": [ { "target": "child 0", "moveX": 1.8,
//                                    "duration": 0.8, "loop": "ping-pong" } ],
//                  "wait": 0.5, "next": 1 }, ... ],
//     "restart": 5, "restartEmpties": ["object1", "object2"] }
//
// Steps in order of play, the entry step (state 0) first. An animation names its kind by
// its key: "moveX": x, "rotateZ": angle, "rotateAround": [axis] with "angle", "scale":
// [x, y, z], "scaleY": y; "loop" is "ping-pong" or "restart". A target is "clone" (the
// step's wave), "second clone", "object1" or "object2", each optionally followed by
// "child K"; "child K" alone is a child of the step's wave.
#include <nlohmann/json.hpp>

#include "game/choreography/level_script.h"

namespace choreography {

// Throws qf::SceneError naming the step, the wave or the animation and what is wrong.
LevelScript readLevelScript(const nlohmann::json& doc);

}  // namespace choreography
