/*
 * Checks how shapes described in JSON are read into a Geometry and then cut into polygons. The
 * fromJson tests cover the fields, the defaults, the winding of polygon vertices and the error
 * text of rejected input. The convexPieces tests take a Geometry, parsed or filled in by hand, and
 * judge the resulting outlines by signed area, corner direction and position. The small helpers
 * work out area and convexity from the points alone, so the expected values don't depend on the
 * code under test. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/geometry.h"
#include "platform/type_registry.h"

namespace {

using nlohmann::json;
using qf::Geometry;
using qf::Vec2;

constexpr float kPi = 3.14159265358979f;

// Signed area by the shoelace sum: positive for a counter-clockwise outline, negative for a
// clockwise one, 0 for an empty list. The index wraps, so the closing edge is counted and the
// first point must not be repeated at the end.
float area(const std::vector<Vec2>& p) {
  float a = 0;
  for (size_t i = 0; i < p.size(); ++i)
    a += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
  return a / 2;
}

// Overlapping pieces count in full each time, so this is the sum of the pieces and not the area
// they cover together.
float totalArea(const std::vector<std::vector<Vec2>>& pieces) {
  float a = 0;
  for (auto& p : pieces) a += area(p);
  return a;
}

// Counter-clockwise and convex: every corner turns left (or goes straight).
bool convexCcw(const std::vector<Vec2>& p) {
  for (size_t i = 0; i < p.size(); ++i) {
    const Vec2 a = p[i], b = p[(i + 1) % p.size()], c = p[(i + 2) % p.size()];
    // The cross product of two successive edges is negative at a right turn. Edges (0,1) then
    // (1,0) give 0*0 - 1*1 = -1, which fails; the small tolerance lets rounding on straight
    // corners through.
    if ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) < -1e-6f) return false;
  }
  // Points all on one line have cross products of 0 and pass the loop, so the area has to reject
  // them.
  return area(p) > 0;
}

TEST(GeometryFromJson, ReadsEveryFieldAndKeepsDefaultsForTheRest) {
  const Geometry g = Geometry::fromJson(json::parse(R"({
    "kind": "star", "radius": 2, "innerRadius": 0.75, "points": 6,
    "offset": [1, -2], "rotation": 30, "size": [3, 4]})"));
  EXPECT_EQ(g.kind, Geometry::Kind::Star);
  EXPECT_FLOAT_EQ(g.radius, 2);
  EXPECT_FLOAT_EQ(g.innerRadius, 0.75f);
  EXPECT_EQ(g.points, 6);
  EXPECT_FLOAT_EQ(g.offset.x, 1);
  EXPECT_FLOAT_EQ(g.offset.y, -2);
  EXPECT_FLOAT_EQ(g.rotation, 30);
  EXPECT_FLOAT_EQ(g.size.x, 3);
  EXPECT_FLOAT_EQ(g.size.y, 4);

  // An empty object must parse too: no key is required, and the kind falls back to a circle.
  const Geometry d = Geometry::fromJson(json::object());
  const Geometry def;
  EXPECT_EQ(d.kind, Geometry::Kind::Circle);
  EXPECT_FLOAT_EQ(d.radius, def.radius);
  EXPECT_EQ(d.points, def.points);
  EXPECT_TRUE(d.vertices.empty());
}

TEST(GeometryFromJson, ClockwisePolygonIsTurnedCounterClockwise) {
  const Geometry g = Geometry::fromJson(
      json::parse(R"({"kind": "polygon", "vertices": [[0,0],[0,1],[1,1],[1,0]]})"));
  ASSERT_EQ(g.vertices.size(), 4u);
  // As listed, the unit square has area -1, so a positive result shows that the winding was
  // reversed.
  EXPECT_GT(area(g.vertices), 0);
}

TEST(GeometryFromJson, BadContentIsRejectedWithAClearMessage) {
  struct Case {
    const char* json;
    const char* message;  // part of the error text
  };
  // Messages are matched in part, so a row can stop before a limit it doesn't fix, as with
  // 'points'. In the "not convex" row the corner (0.2, 0.2) joins edges (-0.8, 0.2) and (-0.2,
  // 0.8), whose cross product is -0.6, a right turn.
  const Case cases[] = {
      {R"({"kind": "hexagon"})", "unknown kind 'hexagon'"},
      {R"({"kind": 3})", "'kind' must be a string, got a number"},
      {R"([1, 2])", "expected an object, got an array"},
      {R"({"radius": "big"})", "'radius' must be a number, got a string"},
      {R"({"radius": 0})", "'radius' must be greater than 0"},
      {R"({"radius": -1})", "'radius' must be greater than 0"},
      {R"({"kind": "box", "size": [1]})",
       "'size' must be an array of two numbers, got an array of 1"},
      {R"({"kind": "box", "size": "1x1"})", "'size' must be an array of two numbers, got a string"},
      {R"({"kind": "box", "size": [1, 0]})", "box height (size[1]) must be greater than 0"},
      {R"({"kind": "box", "size": [-2, 1]})", "box width (size[0]) must be greater than 0"},
      {R"({"offset": [0, true]})", "'offset' must be an array of two numbers"},
      {R"({"rotation": null})", "'rotation' must be a number, got null"},
      {R"({"points": 2.5})", "'points' must be an integer, got a number"},
      {R"({"points": -1})", "'points' must be between 0 and"},
      {R"({"kind": "ring", "radius": 1, "innerRadius": 1})",
       "'innerRadius' (1) must be less than 'radius'"},
      {R"({"kind": "star", "radius": 1, "innerRadius": 2})", "must be less than 'radius'"},
      {R"({"kind": "star", "innerRadius": 0})", "'innerRadius' must be greater than 0"},
      {R"({"kind": "star", "points": 2})", "a star needs at least 3 points, got 2"},
      {R"({"kind": "capsule", "size": [0, 1]})", "capsule length (size[0]) must be greater than 0"},
      {R"({"kind": "polygon"})", "polygon needs 3 to 8 vertices, got 0"},
      {R"({"kind": "polygon", "vertices": [[0,0],[1,0]]})", "polygon needs 3 to 8 vertices, got 2"},
      {R"({"kind": "polygon", "vertices": [[0,0],[1,0],[2,0],[3,0],[4,0],[5,0],[6,0],[7,0],[8,1]]})",
       "polygon needs 3 to 8 vertices, got 9"},
      {R"({"kind": "polygon", "vertices": [[0,0],[1,0],[0.2,0.2],[0,1]]})",
       "polygon is not convex"},
      {R"({"kind": "polygon", "vertices": [[0,0],[1,0],[2,0]]})", "polygon has no area"},
      // A pentagram: every corner turns the same way, but it goes round twice.
      {R"({"kind": "polygon", "vertices": [[1,0],[-0.809,0.588],[0.309,-0.951],[0.309,0.951],[-0.809,-0.588]]})",
       "outline crosses itself"},
      {R"({"kind": "polygon", "vertices": [[0,0],[1,0],"up"]})",
       "vertex 2 must be an array of two numbers"},
      {R"({"kind": "polygon", "vertices": {"a": 1}})", "'vertices' must be an array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      Geometry::fromJson(json::parse(c.json));
      // Reached only when parsing didn't throw.
      ADD_FAILURE() << "accepted";
    } catch (const qf::SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // Searching backwards from position 0 can match only at the very start, so the prefix must
      // open the message.
      EXPECT_EQ(std::string(e.what()).rfind("geometry: ", 0), 0u) << e.what();
    }
  }
}

TEST(ConvexPieces, EveryKindGivesCounterClockwiseConvexPiecesOfTheRightArea) {
  struct Case {
    const char* json;
    size_t pieces;
    float area;
  };
  // These must equal the radii written in the ring and star rows. A ring piece is the difference
  // of two triangles, 0.5 * (r*r - ri*ri) * sin(2π/n); a star piece is a kite of two triangles,
  // together r * ri * sin(π/n), so five points give 5 * 0.4 * 0.588 = 1.176.
  const float r = 1, ri = 0.4f;
  const Case cases[] = {
      // 24-gon by default (points < 8 means automatic).
      {R"({"kind": "circle", "radius": 1})", 1, 12 * std::sin(2 * kPi / 24)},
      {R"({"kind": "circle", "radius": 1, "points": 12})", 1, 6 * std::sin(2 * kPi / 12)},
      {R"({"kind": "box", "size": [2, 3]})", 1, 6},
      {R"({"kind": "polygon", "vertices": [[0,0],[2,0],[0,2]]})", 1, 2},
      {R"({"kind": "ring", "radius": 1, "innerRadius": 0.4})", 16,
       16 * 0.5f * (r * r - ri * ri) * std::sin(2 * kPi / 16)},
      {R"({"kind": "ring", "radius": 1, "innerRadius": 0.4, "points": 32})", 32,
       32 * 0.5f * (r * r - ri * ri) * std::sin(2 * kPi / 32)},
      {R"({"kind": "star", "radius": 1, "innerRadius": 0.4, "points": 5})", 5,
       5 * r * ri * std::sin(kPi / 5)},
      {R"({"kind": "star", "radius": 1, "innerRadius": 0.4, "points": 3})", 3,
       3 * r * ri * std::sin(kPi / 3)},
      // Straight part 2 x 1 plus two half-circle ends as 24-gons (drawn overlapping).
      {R"({"kind": "capsule", "radius": 0.5, "size": [2, 0]})", 3,
       2 + 2 * 0.25f * 12 * std::sin(2 * kPi / 24)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const Geometry g = Geometry::fromJson(json::parse(c.json));
    // Offset and rotation move the pieces but keep their area.
    Geometry moved = g;
    moved.offset = {3, -1};
    moved.rotation = 37;
    for (const Geometry& variant : {g, moved}) {
      const auto pieces = qf::convexPieces(variant);
      // Stops the test on a wrong count.
      ASSERT_EQ(pieces.size(), c.pieces);
      for (auto& p : pieces) {
        EXPECT_TRUE(convexCcw(p));
        // Circles and capsule ends are single pieces with as many corners as their roundness
        // needs, 24 by default, so the limit of 8 applies to the other kinds only.
        if (g.kind != Geometry::Kind::Circle && g.kind != Geometry::Kind::Capsule) {
          EXPECT_LE(p.size(), 8u);
        }
      }
      EXPECT_NEAR(totalArea(pieces), c.area, 1e-4f);
    }
  }
}

TEST(ConvexPieces, OffsetAndRotationPlaceTheShapeAboutItsCentre) {
  Geometry box;
  box.kind = Geometry::Kind::Box;
  box.size = {2, 1};
  box.offset = {5, 1};
  box.rotation = 90;
  const auto p = qf::convexPieces(box).front();
  // Bottom-left corner (-1, -0.5) turned a quarter anticlockwise lands at (0.5, -1).
  EXPECT_NEAR(p[0].x, 5.5f, 1e-5f);
  // The offset is added after the turn: -1 + 1 = 0. If the offset were turned as well, y would be
  // 4.
  EXPECT_NEAR(p[0].y, 0.0f, 1e-5f);

  Geometry star;
  star.kind = Geometry::Kind::Star;
  star.radius = 2;
  star.offset = {1, 1};
  const auto kite = qf::convexPieces(star).front();
  // Centre, inner corner, the first tip straight up, inner corner.
  EXPECT_NEAR(kite[0].x, 1, 1e-5f);
  // The kite starts at the star's centre, which is the offset itself.
  EXPECT_NEAR(kite[0].y, 1, 1e-5f);
  EXPECT_NEAR(kite[2].x, 1, 1e-5f);
  // The tip lies one outer radius above the centre: 1 + 2 = 3.
  EXPECT_NEAR(kite[2].y, 3, 1e-5f);
}

}  // namespace
