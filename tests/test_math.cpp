// Vector, rotation and rounding helpers, and the seeded random numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "platform/math.h"
#include "platform/random.h"

namespace qf {
namespace {

void expectNear(const Vec3& a, const Vec3& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Same rotation (q and -q are one rotation).
bool sameRotation(const Quat& a, const Quat& b, float tol = 1e-5f) {
  // For unit quaternions this dot product is the cosine of half the angle between the two
  // rotations, and fabs folds q and -q together. The default tolerance lets through rotations
  // about half a degree apart.
  return std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) > 1 - tol;
}

TEST(Rotation, AngleAxisTurnsCounterClockwiseAndNormalisesTheAxis) {
  expectNear(angleAxis(90, {0, 0, 1}).rotate({1, 0, 0}), {0, 1, 0});
  expectNear(angleAxis(90, {0, 0, 5}).rotate({1, 0, 0}), {0, 1, 0});
  expectNear(angleAxis(-90, {0, 0, 1}).rotate({1, 0, 0}), {0, -1, 0});
  EXPECT_TRUE(angleAxis(45, {0, 0, 0}) == Quat::identity());
}

TEST(Rotation, ProductAppliesTheRightFactorFirst) {
  const Quat a = angleAxis(90, {1, 0, 0});
  const Quat b = angleAxis(90, {0, 0, 1});
  const Vec3 v{1, 0, 0};
  expectNear((a * b).rotate(v), a.rotate(b.rotate(v)));
  // b takes x to y, then a takes y to z. In the other order a would leave x alone and b would give
  // (0, 1, 0).
  expectNear((a * b).rotate(v), {0, 0, 1});
  expectNear((a * a.inverse()).rotate({1, 2, 3}), {1, 2, 3});
}

TEST(Euler, AppliesZThenXThenY) {
  // z 90 takes x to y, then x 90 takes y to z.
  expectNear(fromEuler({90, 0, 90}).rotate({1, 0, 0}), {0, 0, 1});
  // y last: z 90 takes x to y, which y 90 leaves alone.
  expectNear(fromEuler({0, 90, 90}).rotate({1, 0, 0}), {0, 1, 0});
}

TEST(Euler, RoundTripsEveryOrientationIntoAnglesFrom0To360) {
  // At x = 90 and -90 the y and z turns share one axis, and 135 can also be written with x = 45,
  // so the angles may come back different. Hence the check below compares rotations, not angles.
  const float xs[] = {0, 20, -45, 89, 90, -90, 135};
  const float ys[] = {0, 30, 200, -170};
  const float zs[] = {0, 10, 90, 180, 270, -1, 359.5f};
  for (float x : xs)
    for (float y : ys)
      for (float z : zs) {
        const Quat q = fromEuler({x, y, z});
        const Vec3 e = toEuler(q);
        for (float a : {e.x, e.y, e.z}) {
          EXPECT_GE(a, 0.0f);
          EXPECT_LT(a, 360.0f);
        }
        EXPECT_TRUE(sameRotation(fromEuler(e), q)) << x << " " << y << " " << z;
      }
  // A pure z turn stays a z turn.
  const Vec3 e = toEuler(angleAxis(-30, {0, 0, 1}));
  // Floats near 330 are about 3e-5 apart, so the default 1e-5 tolerance would demand an exact
  // match.
  expectNear(e, {0, 0, 330}, 1e-3f);
}

TEST(Euler, AHairBelowZeroIsZeroNot360) {
  // Adding 360 to so small a negative angle rounds to exactly 360 in float, which would break the
  // half-open range.
  const Vec3 e = toEuler(angleAxis(-1e-6f, {0, 0, 1}));
  EXPECT_LT(e.z, 360.0f);
  // A full turn of rotate-around lands here too.
  EXPECT_LT(toEuler(angleAxis(360, {0, 0, 1})).z, 360.0f);
}

TEST(FromTo, TurnsOneDirectionOntoTheOther) {
  // A zero vector has no direction, so either argument being zero gives no turn.
  EXPECT_TRUE(fromToRotation({0, 0, 0}, {1, 0, 0}) == Quat::identity());
  EXPECT_TRUE(fromToRotation({0, 1, 0}, {0, 0, 0}) == Quat::identity());
  EXPECT_TRUE(sameRotation(fromToRotation({0, 2, 0}, {0, 1, 0}), Quat::identity()));

  const Quat upToRight = fromToRotation({0, 1, 0}, {1, 0, 0});
  EXPECT_NEAR(toEuler(upToRight).z, 270, 1e-3);  // i.e. -90
  expectNear(upToRight.rotate({0, 1, 0}), {1, 0, 0});

  // Opposite directions in the play field turn about z, staying in the plane.
  const Quat flip = fromToRotation({1, 0, 0}, {-1, 0, 0});
  expectNear(flip.rotate({1, 0, 0}), {-1, 0, 0});
  // Opposite vectors have a zero cross product, so the axis must be chosen. A half turn about y
  // would also take x to -x, but it would flip z.
  expectNear(flip.rotate({0, 0, 1}), {0, 0, 1});
  expectNear(fromToRotation({0, 0, 1}, {0, 0, -1}).rotate({0, 0, 1}), {0, 0, -1});

  const Vec3 from{1, 2, 0.5f}, to{-3, 1, 2};
  // A rotation keeps length, so both sides are scaled to unit vectors.
  expectNear(fromToRotation(from, to).rotate(from * (1 / from.length())), to * (1 / to.length()));
}

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
  struct Case {
    float in, out;
  };
  const Case cases[] = {{0.5f, 0},   {1.5f, 2},  {2.5f, 2},  {-2.5f, -2}, {-0.5f, 0},
                        {-1.5f, -2}, {2.49f, 2}, {2.51f, 3}, {-7.2f, -7}, {3, 3}};
  for (const Case& c : cases) EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
}

TEST(Lerp, FactorIsClampedToTheSegment) {
  const Vec2 a{1, -2}, b{5, 6};
  struct Case {
    float t;
    Vec2 expected;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // At 0.25, x is 1 + 0.25 * 4 = 2 and y is -2 + 0.25 * 8 = 0. NaN fails every ordered comparison,
  // yet it must end at a.
  const Case cases[] = {{0, a},  {1, b},   {0.25f, {2, 0}}, {2, b},
                        {-1, a}, {inf, b}, {-inf, a},       {std::nanf(""), a}};
  for (const Case& c : cases) {
    const Vec2 r = lerpClamped(a, b, c.t);
    EXPECT_FLOAT_EQ(r.x, c.expected.x) << "t " << c.t;
    EXPECT_FLOAT_EQ(r.y, c.expected.y) << "t " << c.t;
  }
}

TEST(RandomRange, HalfOpenAndCoversTheRange) {
  Random r(7);
  std::set<int32_t> seen;
  for (int i = 0; i < 2000; ++i) {
    const int32_t v = r.range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    seen.insert(v);
  }
  // The five values are -2 to 2; the upper bound is excluded.
  EXPECT_EQ(seen.size(), 5u);
  // An empty or reversed range returns its lower bound.
  EXPECT_EQ(r.range(4, 4), 4);
  EXPECT_EQ(r.range(4, 1), 4);
  EXPECT_EQ(r.range(9, 10), 9);
  for (int i = 0; i < 100; ++i) {
    // This width, 2^32 - 1, overflows a signed 32-bit subtraction.
    const int32_t v = r.range(INT32_MIN, INT32_MAX);
    ASSERT_LT(v, INT32_MAX);
  }
}

TEST(RandomRange, SameSeedSameSequence) {
  auto draw = [](uint64_t seed) {
    Random r(seed);
    std::vector<int32_t> out;
    for (int i = 0; i < 50; ++i) out.push_back(r.range(0, 1000));
    return out;
  };
  EXPECT_EQ(draw(42), draw(42));
  EXPECT_NE(draw(42), draw(43));
  Random r(42);
  r.range(0, 1000);
  // Reseeding must discard the draw above, so the next value is the first of the sequence again.
  r.seed(42);
  EXPECT_EQ(r.range(0, 1000), draw(42).front());
}

}  // namespace
}  // namespace qf
