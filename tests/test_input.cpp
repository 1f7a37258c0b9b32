// Pointers from the device to the handlers: the host places each on the canvas and the
// field once, buttons are hit at the canvas point, objects taken hold of at the field
// point, and the held object's handlers get the pointer itself.
#include <gtest/gtest.h>

#include <vector>

#include "apps/host/pointer_place.h"
#include "game/game_config.h"
#include "platform/camera.h"
#include "platform/engine_types.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace {

// Exactly the same point, bit for bit.
testing::AssertionResult same(qf::Vec2 a, qf::Vec2 b) {
  if (a.x == b.x && a.y == b.y) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "(" << a.x << ", " << a.y << ") is not (" << b.x << ", " << b.y << ")";
}

class Held : public qf::Behaviour {
 public:
  std::vector<qf::Pointer> drags, releases;
  void onPointerDrag(const qf::Pointer& p) override { drags.push_back(p); }
  void onPointerRelease(const qf::Pointer& p) override { releases.push_back(p); }
  void pressed() { ++presses; }
  int presses = 0;
};

TEST(Input, TheHostPlacesAPointerOnTheCanvasAndTheFieldOnce) {
  const qf::Stage& stage = gameConfig().stage;
  struct Case {
    qf::Vec2 canvas, world;
  };
  // The 450 x 800 canvas shows x -2.8..2.8 and y -5..5, y up.
  const Case cases[] = {{{225, 400}, {0, 0}},
                        {{0, 0}, {-2.8f, 5}},
                        {{450, 800}, {2.8f, -5}},
                        {{315, 546.4f}, {1.12f, -1.83f}}};
  for (const Case& c : cases) {
    const qf::Pointer fromDevice = host::pointerOnCanvas(stage, 3, c.canvas);
    EXPECT_EQ(fromDevice.id, 3);
    EXPECT_TRUE(same(fromDevice.canvas, c.canvas));
    EXPECT_NEAR(fromDevice.world.x, c.world.x, 1e-4);
    EXPECT_NEAR(fromDevice.world.y, c.world.y, 1e-4);
    const qf::Pointer fromScript = host::pointerOnField(stage, 1, c.world);
    EXPECT_EQ(fromScript.id, 1);
    EXPECT_NEAR(fromScript.canvas.x, c.canvas.x, 1e-3);
    EXPECT_NEAR(fromScript.canvas.y, c.canvas.y, 1e-3);
    // Where the field point is drawn, to the pixel arithmetic of the camera.
    const qf::Camera camera(stage);
    const qf::Vec2 up = camera.worldToScreen(c.world);
    const qf::Vec3 drawn = camera.screenToWorld({up.x, up.y, 0});
    EXPECT_TRUE(same(fromScript.world, qf::Vec2{drawn.x, drawn.y}));
  }
}

TEST(Input, TheHeldObjectGetsItsOwnPointerWhileOtherFingersPressButtons) {
  qf::TypeRegistry types;
  qf::registerEngineTypes(types);
  types.add<Held>("Held", [](qf::TypeBuilder<Held>& b) { b.method("pressed", &Held::pressed); });
  qf::World w(types, {}, gameConfig().stage);
  qf::SceneObject& character = w.createObject("Character");
  character.add<qf::GrabArea>("GrabArea").radius = 0.5f;
  Held& held = character.add<Held>("Held");
  qf::Button& button = w.createObject("Button").add<qf::Button>("Button");
  button.rect = {0, 0, 100, 100};
  button.onClick.push_back({&held, "pressed", std::nullopt});
  w.frame();

  // Placed on purpose where the canvas point and the field point disagree: the field
  // point decides what is taken hold of.
  w.input().pointerDown({0, {300, 300}, {0.1f, 0}});
  w.frame();
  ASSERT_EQ(held.drags.size(), 1u) << "taken hold of at its field point, not its button's";
  EXPECT_EQ(held.drags[0].id, 0);
  EXPECT_TRUE(same(held.drags[0].world, qf::Vec2{0.1f, 0}));

  w.input().pointerDown({1, {20, 20}, {0, 0}});  // a second finger on the button
  w.input().pointerMove({0, {60, 40}, {1.5f, 2}});
  w.input().pointerUp(1);
  w.frame();
  EXPECT_EQ(held.presses, 1);
  ASSERT_EQ(held.drags.size(), 2u);
  EXPECT_EQ(held.drags[1].id, 0) << "the second finger is not the drag's";
  EXPECT_TRUE(same(held.drags[1].world, qf::Vec2{1.5f, 2}));
  EXPECT_TRUE(same(held.drags[1].canvas, qf::Vec2{60, 40}));

  w.input().pointerUp(0);
  w.frame();
  ASSERT_EQ(held.releases.size(), 1u);
  EXPECT_TRUE(same(held.releases[0].world, qf::Vec2{1.5f, 2})) << "where it was last";
  EXPECT_EQ(held.drags.size(), 2u);
}

}  // namespace
