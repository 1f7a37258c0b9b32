#pragma once
// The trigonometry the game's outcome depends on (rotations, the outlines of round and
// turned parts), the same to the bit on every machine and in every browser: the C
// libraries' own differ (glibc's and the browser build's musl, and glibc's with the CPU
// it runs on), so the game has its own, made of arithmetic the IEEE standard fixes. Each
// is accurate to a few units in the last place of a double, so a float result is the
// correctly rounded one all but never otherwise.
namespace qf::pm {

double sin(double x);
double cos(double x);
double atan(double x);
double atan2(double y, double x);
double asin(double x);

inline float sin(float x) { return static_cast<float>(sin(static_cast<double>(x))); }
inline float cos(float x) { return static_cast<float>(cos(static_cast<double>(x))); }
inline float atan2(float y, float x) {
  return static_cast<float>(atan2(static_cast<double>(y), static_cast<double>(x)));
}

}  // namespace qf::pm
