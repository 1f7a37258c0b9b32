// The game's own trigonometry: accurate, and what Box2D turns bodies with, so that a run
// is the same to the bit natively and in the browser.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/portable_math.h"

namespace {

// Angles of the kinds the game turns things by: whole and fractional degrees, and radians
// from a fixed sequence over a few turns either way.
std::vector<float> gameAngles() {
  std::vector<float> out;
  for (int d = -720; d <= 720; d += 7) out.push_back(static_cast<float>(d * 0.25 * M_PI / 180));
  uint64_t s = 7;
  for (int i = 0; i < 2000; ++i) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    out.push_back(static_cast<float>(static_cast<double>(s >> 11) / 9007199254740992.0 * 26 - 13));
  }
  return out;
}

// How many floats apart: 0 when equal.
int64_t floatsApart(float a, float b) {
  auto key = [](float f) {
    const int32_t i = std::bit_cast<int32_t>(f);
    return i < 0 ? static_cast<int64_t>(INT32_MIN) - i : static_cast<int64_t>(i);
  };
  return std::llabs(key(a) - key(b));
}

TEST(PortableMath, AFloatSineCosineAndArcTangentAreWithinAUnitOfTheExactValue) {
  // The long double functions are far more accurate than a float's last place.
  for (float a : gameAngles()) {
    const long double x = a;
    EXPECT_LE(floatsApart(qf::pm::sin(a), static_cast<float>(sinl(x))), 1) << a;
    EXPECT_LE(floatsApart(qf::pm::cos(a), static_cast<float>(cosl(x))), 1) << a;
    const float y = qf::pm::sin(a) * 3, z = qf::pm::cos(a) * 2;
    EXPECT_LE(floatsApart(qf::pm::atan2(y, z), static_cast<float>(atan2l(y, z))), 1)
        << y << " " << z;
  }
  EXPECT_EQ(qf::pm::atan2(0.0, -1.0), M_PI);
  EXPECT_EQ(qf::pm::atan2(-0.0, 1.0), -0.0);
  EXPECT_TRUE(std::signbit(qf::pm::atan2(-0.0, 1.0)));
  EXPECT_TRUE(std::isnan(qf::pm::sin(INFINITY)));
  EXPECT_NEAR(qf::pm::asin(0.5), M_PI / 6, 1e-15);
}

TEST(PortableMath, Box2DTurnsABodyWithTheGamesSineAndCosine) {
  // Box2D works the rotation out inside its own library; the C library's sinf gives other
  // last bits for about one of these angles in seventy.
  b2World world(b2Vec2(0, 0));
  b2BodyDef def;
  def.type = b2_kinematicBody;
  b2Body* body = world.CreateBody(&def);
  int differ = 0;
  for (float a : gameAngles()) {
    body->SetTransform(b2Vec2(0, 0), a);
    const b2Rot& q = body->GetTransform().q;
    differ += std::bit_cast<uint32_t>(q.s) != std::bit_cast<uint32_t>(qf::pm::sin(a)) ||
              std::bit_cast<uint32_t>(q.c) != std::bit_cast<uint32_t>(qf::pm::cos(a));
  }
  EXPECT_EQ(differ, 0);
}

}  // namespace
