/*
 * Animates the menu's character, eyes and leaves. start() records each object's pose, and update()
 * works out every new pose from that record and the clock, never from the last frame, so no error
 * builds up and still() can put everything back. The record has a fixed order: character at 0,
 * eyes at 1, leaves from 2.
 */
#include "game/frontend/menu_life.h"

#include <cmath>

#include "game/state/player_settings.h"
#include "platform/world.h"

namespace {
constexpr float kPi = 3.14159265358979f;
}  // namespace

void MenuLife::start() {
  rest_.clear();
  auto keep = [&](const qf::ObjectRef& ref) {
    qf::SceneObject* o = ref.get();
    rest_.push_back({ref, o ? o->localPosition() : qf::Vec3{},
                     o ? o->localScale() : qf::Vec3{1, 1, 1},
                     o ? o->localRotation() : qf::Quat::identity()});
  };
  // An empty reference still gets an entry, which keeps the order fixed.
  keep(character);
  keep(eyes);
  for (const qf::ObjectRef& leaf : leaves) keep(leaf);
}

void MenuLife::still() {
  for (const Rest& r : rest_)
    if (qf::SceneObject* o = r.object.get()) {
      o->setLocalPosition(r.position);
      o->setLocalScale(r.scale);
      o->setLocalRotation(r.rotation);
    }
}

void MenuLife::update() {
  if (rest_.size() < 2) return;
  if (game::reducedMotion(world())) {
    still();
    return;
  }
  const float t = static_cast<float>(world().time());
  if (qf::SceneObject* c = rest_[0].object.get()) {
    // Breathing, and a slow look from side to side.
    const qf::Vec3 p = rest_[0].position;
    c->setLocalPosition({p.x, p.y + 0.06f * std::sin(2 * kPi * t / 2.6f), p.z});
    const float breath = 1 + 0.025f * std::sin(2 * kPi * t / 2.6f + 1.2f);
    // Width shrinks as height grows, so the area stays the same: at breath 1.025 the width is
    // about 0.976.
    c->setLocalScale({rest_[0].scale.x / breath, rest_[0].scale.y * breath, rest_[0].scale.z});
    c->setLocalRotation(rest_[0].rotation *
                        qf::angleAxis(6 * std::sin(2 * kPi * t / 5.3f), {0, 0, 1}));
  }
  if (qf::SceneObject* e = rest_[1].object.get()) {
    // A blink every few seconds.
    const float blink = std::fmod(t, 3.4f) < 0.13f ? 0.15f : 1.0f;
    e->setLocalScale({rest_[1].scale.x, rest_[1].scale.y * blink, rest_[1].scale.z});
  }
  const float span = top - bottom;
  // A span of zero would make the fmod below return NaN.
  if (span <= 0) return;
  for (size_t i = 2; i < rest_.size(); ++i) {
    qf::SceneObject* leaf = rest_[i].object.get();
    if (!leaf) continue;
    const float k = static_cast<float>(i - 2);
    const qf::Vec3 start = rest_[i].position;
    const float speed = 0.28f + 0.07f * std::fmod(k, 3.0f);
    // Distance below `top`, wrapped at the span. A leaf resting at y 3 under a top of 5.6 begins
    // 2.6 down, and after the full 11.2 it is at the top again.
    const float fallen = std::fmod(top - start.y + t * speed, span);
    const float sway = 0.35f * std::sin(t * (0.8f + 0.1f * k) + k * 1.7f);
    leaf->setLocalPosition({start.x + sway, top - fallen, start.z});
    leaf->setLocalRotation(rest_[i].rotation *
                           qf::angleAxis(std::fmod(t * (18 + 6 * k), 360.0f), {0, 0, 1}));
  }
}
