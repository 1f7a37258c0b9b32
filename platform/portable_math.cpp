#include "platform/portable_math.h"

#include <cmath>
#include <limits>

namespace qf::pm {
namespace {

constexpr double kPi = 3.141592653589793116;
constexpr double kHalfPi = 1.570796326794896558;
constexpr double kTwoOverPi = 0.6366197723675813824;
// Pi/2 in three parts: the first two of 33 bits, so that k times them is exact for the k
// of any angle below 2^20.
constexpr double kHalfPiHigh = 1.57079632673412561417e+00;
constexpr double kHalfPiMiddle = 6.07710050650619224932e-11;
constexpr double kHalfPiLow = 2.02226624879595063154e-21;
constexpr double kReduceLimit = 1e6;

// x = k pi/2 + r with |r| <= pi/4 (a little more at worst); the quadrant k mod 4.
int reduce(double x, double& r) {
  if (!(std::fabs(x) < kReduceLimit)) {
    // Far out (never an angle of the game's): a whole number of turns off first.
    x = std::fmod(x, 2 * kPi);
  }
  const double k = std::nearbyint(x * kTwoOverPi);
  r = ((x - k * kHalfPiHigh) - k * kHalfPiMiddle) - k * kHalfPiLow;
  const long long n = static_cast<long long>(k);
  return static_cast<int>(((n % 4) + 4) % 4);
}

// The Taylor series, far enough for |r| <= pi/4 + a little.
double sinSeries(double r) {
  const double z = r * r;
  const double p =
      -1.0 / 6 +
      z * (1.0 / 120 +
           z * (-1.0 / 5040 +
                z * (1.0 / 362880 +
                     z * (-1.0 / 39916800 + z * (1.0 / 6227020800.0 +
                                                 z * (-1.0 / 1307674368000.0 +
                                                      z * (1.0 / 355687428096000.0 +
                                                           z * (-1.0 / 121645100408832000.0))))))));
  return r + r * z * p;
}

double cosSeries(double r) {
  const double z = r * r;
  const double p =
      1.0 / 24 +
      z * (-1.0 / 720 +
           z * (1.0 / 40320 +
                z * (-1.0 / 3628800 + z * (1.0 / 479001600.0 +
                                           z * (-1.0 / 87178291200.0 +
                                                z * (1.0 / 20922789888000.0 +
                                                     z * (-1.0 / 6402373705728000.0 +
                                                          z * (1.0 / 2432902008176640000.0))))))));
  return 1.0 - 0.5 * z + z * z * p;
}

}  // namespace

double sin(double x) {
  if (!std::isfinite(x)) return x - x;  // NaN
  if (x == 0) return x;
  double r = 0;
  switch (reduce(x, r)) {
    case 0:
      return sinSeries(r);
    case 1:
      return cosSeries(r);
    case 2:
      return -sinSeries(r);
    default:
      return -cosSeries(r);
  }
}

double cos(double x) {
  if (!std::isfinite(x)) return x - x;
  double r = 0;
  switch (reduce(x, r)) {
    case 0:
      return cosSeries(r);
    case 1:
      return -sinSeries(r);
    case 2:
      return -cosSeries(r);
    default:
      return sinSeries(r);
  }
}

double atan(double x) {
  if (std::isnan(x)) return x;
  if (x == 0) return x;
  const bool negative = x < 0;
  double a = std::fabs(x);
  const bool inverted = a > 1;
  if (inverted) a = 1 / a;
  // Three halvings of the angle (atan a = 2 atan(a / (1 + sqrt(1 + a^2)))) bring it below
  // 0.1, where the series is short.
  for (int i = 0; i < 3; ++i) a = a / (1 + std::sqrt(1 + a * a));
  const double z = a * a;
  double s = 0;
  for (int n = 23; n >= 3; n -= 2) s = (n % 4 == 1 ? 1.0 : -1.0) / n + z * s;
  double t = 8 * (a + a * z * s);
  if (inverted) t = kHalfPi - t;
  return negative ? -t : t;
}

double atan2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return x + y;
  if (y == 0) {
    const bool behind = x < 0 || (x == 0 && std::signbit(x));
    return behind ? std::copysign(kPi, y) : y;
  }
  if (x == 0) return std::copysign(kHalfPi, y);
  if (std::isinf(x)) {
    if (std::isinf(y)) return std::copysign(x > 0 ? kPi / 4 : 3 * kPi / 4, y);
    return x > 0 ? std::copysign(0.0, y) : std::copysign(kPi, y);
  }
  if (std::isinf(y)) return std::copysign(kHalfPi, y);
  double t = atan(std::fabs(y / x));
  if (x < 0) t = kPi - t;
  return std::copysign(t, y);
}

double asin(double x) {
  if (std::isnan(x) || std::fabs(x) > 1) return std::numeric_limits<double>::quiet_NaN();
  if (std::fabs(x) == 1) return std::copysign(kHalfPi, x);
  return atan2(x, std::sqrt((1 - x) * (1 + x)));
}

}  // namespace qf::pm
