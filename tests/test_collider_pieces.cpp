// A pulsing part's polygons scaled in the order of their hull are the polygons Box2D's
// Set makes of the same points, bit for bit: the same vertices in the same order, the
// same normals, centroid and radius. Checked over scales of every sign, growing and
// shrinking, for each kind of geometry that is cut into polygons.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/collider_pieces.h"

namespace {

qf::Geometry shapeOf(qf::Geometry::Kind kind) {
  qf::Geometry g;
  g.kind = kind;
  g.radius = 0.6f;
  g.innerRadius = 0.25f;
  g.size = {1.3f, 0.7f};
  g.points = 5;
  g.vertices = {{0, 0.8f}, {-0.5f, -0.3f}, {0.1f, -0.6f}, {0.7f, -0.1f}};
  g.offset = {0.2f, -0.4f};
  g.rotation = 17;
  return g;
}

void expectSameBits(const b2PolygonShape& a, const b2PolygonShape& b, const char* what, float s) {
  ASSERT_EQ(a.m_count, b.m_count) << what << " at " << s;
  EXPECT_EQ(std::memcmp(a.m_vertices, b.m_vertices, sizeof(b2Vec2) * a.m_count), 0) << what << s;
  EXPECT_EQ(std::memcmp(a.m_normals, b.m_normals, sizeof(b2Vec2) * a.m_count), 0) << what << s;
  EXPECT_EQ(std::memcmp(&a.m_centroid, &b.m_centroid, sizeof(b2Vec2)), 0) << what << " at " << s;
  EXPECT_EQ(a.m_radius, b.m_radius);
}

TEST(ColliderPieces, PolygonsScaledInTheirHullsOrderAreWhatSetMakes) {
  using Kind = qf::Geometry::Kind;
  const struct {
    Kind kind;
    const char* name;
  } kinds[] = {{Kind::Box, "box"},
               {Kind::Polygon, "polygon"},
               {Kind::Ring, "ring"},
               {Kind::Star, "star"},
               {Kind::Capsule, "capsule"}};
  for (const auto& k : kinds) {
    std::vector<qf::pieces::Primitive> primitives = qf::pieces::primitivesOf(shapeOf(k.kind));
    std::vector<qf::pieces::Piece> plain, made;
    int compared = 0;
    // A pulse between 0.1 and 1.3, with a flip of either axis now and then.
    for (int step = 0; step < 400; ++step) {
      const float s = 0.1f + 1.2f * static_cast<float>((step * 37) % 101) / 100;
      const qf::Vec2 scale{step % 50 < 40 ? s : -s, step % 70 < 60 ? s : -s * 1.01f};
      if (!qf::pieces::surelyPlainAt(primitives, scale)) continue;
      EXPECT_EQ(qf::pieces::surelyPlainAt(qf::pieces::limitsOf(primitives), scale), true);
      qf::pieces::buildPlain(primitives, scale, plain);
      qf::pieces::build(primitives, scale, made);
      ASSERT_EQ(plain.size(), made.size()) << k.name;
      for (size_t i = 0; i < made.size(); ++i) {
        ASSERT_EQ(plain[i].isCircle, made[i].isCircle);
        if (made[i].isCircle) continue;
        expectSameBits(plain[i].polygon, made[i].polygon, k.name, s);
        ++compared;
      }
    }
    EXPECT_GT(compared, 100) << k.name;
  }
}

TEST(ColliderPieces, TheGatheredLimitsSayWhatThePrimitivesSay) {
  for (auto kind : {qf::Geometry::Kind::Circle, qf::Geometry::Kind::Box, qf::Geometry::Kind::Star,
                    qf::Geometry::Kind::Capsule}) {
    const auto primitives = qf::pieces::primitivesOf(shapeOf(kind));
    const qf::pieces::PlainLimits limits = qf::pieces::limitsOf(primitives);
    for (float sx : {0.0f, 1e-4f, 0.004f, 0.02f, 0.5f, 1.0f, -1.0f})
      for (float sy : {0.0f, 1e-4f, 0.004f, 0.02f, 0.5f, 1.0f, 2.0f})
        EXPECT_EQ(qf::pieces::surelyPlainAt(primitives, {sx, sy}),
                  qf::pieces::surelyPlainAt(limits, {sx, sy}))
            << static_cast<int>(kind) << " at " << sx << ", " << sy;
  }
}

}  // namespace
