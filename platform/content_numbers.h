#pragma once
// The numbers the engine takes from content files. A value outside these ranges is a
// mistake in the file (a typo, a lost decimal point, a stray exponent) that would only
// show later as a part that vanishes, freezes the physics or stops the game; the loader
// refuses it with a message that names the file, the object and the field.
#include <nlohmann/json.hpp>
#include <string>

namespace qf::content {

// Positions, offsets and vertices, in world units (the field is about 6 x 10).
constexpr float kMaxCoordinate = 1e4f;
// Radii and sizes of shapes, in world units.
constexpr float kMinExtent = 1e-3f;
constexpr float kMaxExtent = 1e3f;
// A scale's x and y (z is free but finite): never nothing, never huge.
constexpr float kMinScale = 1e-3f;
constexpr float kMaxScale = 1e3f;
// Velocities, world units per second.
constexpr float kMaxSpeed = 1e3f;
// Factors such as a gravity scale.
constexpr float kMaxFactor = 1e3f;
// Angles, degrees.
constexpr float kMaxAngle = 1e6f;

// A JSON number that is finite and within [lo, hi] as a float; throws SceneError naming
// `what` otherwise.
float number(const nlohmann::json& j, const std::string& what, float lo, float hi);
// A number whose size (absolute value) is within [lo, hi].
float magnitude(const nlohmann::json& j, const std::string& what, float lo, float hi);

}  // namespace qf::content
