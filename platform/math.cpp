/*
 * Converts between Euler angles in degrees, axis turns and quaternions, and holds two small float
 * helpers. Angles are computed in double and narrowed to float at the end; those read back from a
 * quaternion pass through wrap360.
 */
#include "platform/math.h"

#include <algorithm>

#include "platform/portable_math.h"

namespace qf {
namespace {
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

float wrap360(double a) {
  // fmod keeps the sign of its input: -90 stays -90 and becomes 270.
  double r = std::fmod(a, 360.0);
  if (r < 0) r += 360.0;
  // A hair below 360 still rounds up to 360.0f; that is 0.
  const float f = static_cast<float>(r);
  return f >= 360.0f ? 0.0f : f;
}
}  // namespace

Quat angleAxis(float degrees, Vec3 axis) {
  const float len = axis.length();
  if (len == 0) return Quat::identity();
  const double half = degrees * kDegToRad * 0.5;
  // Dividing by the length here normalises the axis.
  const float s = static_cast<float>(pm::sin(half)) / len;
  return {axis.x * s, axis.y * s, axis.z * s, static_cast<float>(pm::cos(half))};
}

Quat fromEuler(Vec3 d) {
  const Quat qx = angleAxis(d.x, {1, 0, 0});
  const Quat qy = angleAxis(d.y, {0, 1, 0});
  const Quat qz = angleAxis(d.z, {0, 0, 1});
  return qy * qx * qz;
}

Vec3 toEuler(const Quat& q) {
  // Inverse of fromEuler (R = Ry * Rx * Rz).
  const double x = q.x, y = q.y, z = q.z, w = q.w;
  const double sinX = std::clamp(2.0 * (w * x - y * z), -1.0, 1.0);
  double ex, ey, ez;
  // With x at a quarter turn, y and z turn about the same line and cannot be told apart, so z is
  // set to 0 and y takes the whole turn.
  if (std::abs(sinX) > 0.9999995) {
    ex = std::copysign(90.0, sinX);
    ey = pm::atan2(-2.0 * (x * z - w * y), 1.0 - 2.0 * (y * y + z * z)) * kRadToDeg;
    ez = 0;
  } else {
    ex = pm::asin(sinX) * kRadToDeg;
    ey = pm::atan2(2.0 * (x * z + w * y), 1.0 - 2.0 * (x * x + y * y)) * kRadToDeg;
    ez = pm::atan2(2.0 * (x * y + w * z), 1.0 - 2.0 * (x * x + z * z)) * kRadToDeg;
  }
  return {wrap360(ex), wrap360(ey), wrap360(ez)};
}

float zAngleDegrees(const Quat& q) {
  const double x = q.x, y = q.y, z = q.z, w = q.w;
  const double sinX = std::clamp(2.0 * (w * x - y * z), -1.0, 1.0);
  // The threshold and the formula must match toEuler, or the two would disagree on z.
  if (std::abs(sinX) > 0.9999995) return wrap360(0.0);
  return wrap360(pm::atan2(2.0 * (x * y + w * z), 1.0 - 2.0 * (x * x + z * z)) * kRadToDeg);
}

Quat fromToRotation(Vec3 from, Vec3 to) {
  const float lf = from.length(), lt = to.length();
  if (lf == 0 || lt == 0) return Quat::identity();
  const Vec3 a = from * (1.0f / lf), b = to * (1.0f / lt);
  const float d = dot(a, b);
  if (d >= 1.0f - 1e-7f) return Quat::identity();
  if (d <= -1.0f + 1e-7f) {
    // Opposite directions: half a turn about any axis perpendicular to `from`.
    Vec3 axis = cross({1, 0, 0}, a);
    if (axis.length() < 1e-6f) axis = cross({0, 1, 0}, a);
    if (std::abs(a.z) < 1e-6f) axis = {0, 0, 1};  // stay in the play field's plane
    return angleAxis(180.0f, axis);
  }
  const Vec3 c = cross(a, b);
  // (sin t, 1 + cos t) points the same way as (sin t/2, cos t/2), so normalising gives the
  // half-angle quaternion without trigonometry. Near-opposite directions were handled above, as
  // all four parts would be close to 0.
  Quat q{c.x, c.y, c.z, 1.0f + d};
  const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return {q.x / n, q.y / n, q.z / n, q.w / n};
}

Vec2 lerpClamped(Vec2 a, Vec2 b, float t) {
  if (!(t > 0)) t = 0;  // also catches NaN
  if (t > 1) t = 1;
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// Ties go to even under the default rounding mode: 2.5 gives 2, 3.5 gives 4.
float roundHalfEven(float v) { return std::nearbyint(v); }

}  // namespace qf
