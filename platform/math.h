#pragma once
// Small vector and rotation types for a 2D game that keeps a 3D orientation
// (the play field is the x-y plane, z points out of the screen).
#include <cmath>

namespace qf {

struct Vec2 {
  float x = 0, y = 0;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(const Vec3& o) const { return !(*this == o); }
  float length() const { return std::sqrt(x * x + y * y + z * z); }
};

inline Vec3 hadamard(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Unit quaternion (x, y, z, w).
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  static Quat identity() { return {}; }
  Quat operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vec3 rotate(const Vec3& v) const {
    const Vec3 u{x, y, z};
    const Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
  }
  Quat inverse() const { return {-x, -y, -z, w}; }
  bool operator==(const Quat& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

// Rotation of `degrees` about `axis` (normalised inside; a zero axis gives the identity).
Quat angleAxis(float degrees, Vec3 axis);
// Euler angles in degrees, applied z first, then x, then y (so a pure z turn stays a z turn).
Quat fromEuler(Vec3 degrees);
// Each angle in [0, 360).
Vec3 toEuler(const Quat& q);
// toEuler(q).z alone, to the last bit, at a third of the work.
float zAngleDegrees(const Quat& q);
// The rotation that turns direction `from` onto `to`; the identity when either is zero.
Quat fromToRotation(Vec3 from, Vec3 to);

// Linear interpolation between two points, the factor clamped to [0, 1].
Vec2 lerpClamped(Vec2 a, Vec2 b, float t);
// Nearest integer; a value exactly halfway goes to the even neighbour.
float roundHalfEven(float v);

}  // namespace qf
