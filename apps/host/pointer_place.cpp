#include "apps/host/pointer_place.h"

#include "platform/camera.h"

namespace host {

// The camera maps the field to points with the origin at the canvas's bottom left.
qf::Pointer pointerOnCanvas(const qf::Stage& stage, int id, qf::Vec2 canvas) {
  const qf::Vec2 up = stage.canvasToScreen(canvas);
  const qf::Vec3 world = qf::Camera(stage).screenToWorld({up.x, up.y, 0});
  return {id, canvas, {world.x, world.y}};
}

qf::Pointer pointerOnField(const qf::Stage& stage, int id, qf::Vec2 world) {
  const qf::Camera camera(stage);
  const qf::Vec2 up = camera.worldToScreen(world);
  const qf::Vec3 drawn = camera.screenToWorld({up.x, up.y, 0});
  return {id, stage.screenToCanvas(up), {drawn.x, drawn.y}};
}

}  // namespace host
