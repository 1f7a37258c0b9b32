#include "apps/host/controls.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "apps/host/pointer_place.h"
#include "game/game_interface.h"
#include "platform/scene_object.h"

namespace host {
namespace {

float length(qf::Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

qf::Vec2 centreOf(const qf::Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

bool isHoldKey(const std::string& name) {
  return name == "z" || name == "shift" || name == "pad leftshoulder" ||
         name == "pad rightshoulder" || name == "pad lefttrigger" || name == "pad righttrigger";
}

}  // namespace

Controls::Direction Controls::directionOf(const std::string& name) {
  if (name == "left" || name == "a" || name == "pad dpleft") return Direction::Left;
  if (name == "right" || name == "d" || name == "pad dpright") return Direction::Right;
  if (name == "up" || name == "w" || name == "pad dpup") return Direction::Up;
  if (name == "down" || name == "s" || name == "pad dpdown") return Direction::Down;
  return Direction::None;
}

void Controls::key(const std::string& name, bool down) {
  if (down ? !down_.insert(name).second : down_.erase(name) == 0) return;  // no change
  if (const Direction d = directionOf(name); d != Direction::None) {
    direction(d, down);
  } else if (isHoldKey(name)) {
    updateHold();
  } else if (down && name == "enter") {
    confirm();
  } else if (down && name == "tab") {
    cycle(down_.count("shift") ? -1 : 1);
  }
  // A player on keys or a pad sees where a press would go from now on (not while holding).
  if (down) focusShown_ = true;
}

void Controls::padButton(const std::string& name, bool down) {
  if (name == "a") {
    if (down && !down_.count("pad a")) {
      // A takes hold of a character that can be held; anywhere else it presses.
      padAHolds_ = game::holdableCharacter(world_) != nullptr;
      if (!padAHolds_) confirm();
    }
    if (down)
      down_.insert("pad a");
    else
      down_.erase("pad a");
    updateHold();
    if (down) focusShown_ = true;
    return;
  }
  key("pad " + name, down);
}

void Controls::padStick(qf::Vec2 v) {
  const float l = length(v);
  if (l > 1) v = {v.x / l, v.y / l};
  stick_ = v;
  // On a menu the stick steps like the d-pad once pushed well over, and lets go of the
  // step only once nearly back.
  Direction d = stickWalk_;
  if (length(v) > 0.5f)
    d = std::abs(v.x) > std::abs(v.y) ? (v.x > 0 ? Direction::Right : Direction::Left)
                                      : (v.y > 0 ? Direction::Up : Direction::Down);
  else if (length(v) < 0.3f)
    d = Direction::None;
  if (d == stickWalk_) return;
  if (stickWalk_ != Direction::None) direction(stickWalk_, false);
  stickWalk_ = d;
  if (d != Direction::None) direction(d, true);
}

void Controls::reset() {
  down_.clear();
  stick_ = {};
  stickWalk_ = walking_ = Direction::None;
  padAHolds_ = false;
  movingFor_ = 0;
  // As with a mouse whose window lost it: the game is not told of a release (the pause
  // lets go of the character), and the next hold starts afresh with the same finger.
  fingerDown_ = false;
}

bool Controls::anyHold() const {
  for (const std::string& name : down_)
    if (isHoldKey(name)) return true;
  return padAHolds_ && down_.count("pad a");
}

void Controls::updateHold() {
  const bool want = anyHold();
  if (want && !fingerDown_) {
    // Where the character is, as a finger would press it; nothing when none can be held.
    const qf::SceneObject* character = game::holdableCharacter(world_);
    if (!character) return;
    const qf::Vec3 at = character->position();
    world_.input().pointerDown(pointerOnField(stage_, kHoldPointerId, {at.x, at.y}));
    fingerDown_ = true;
    movingFor_ = 0;
  } else if (!want && fingerDown_) {
    world_.input().pointerUp(kHoldPointerId);
    fingerDown_ = false;
  }
}

qf::Vec2 Controls::digitalDirection() const {
  qf::Vec2 v{};
  for (const std::string& name : down_) switch (directionOf(name)) {
      case Direction::Left:
        v.x = -1;
        break;
      case Direction::Right:
        v.x = v.x < 0 ? 0 : 1;
        break;
      case Direction::Up:
        v.y = 1;
        break;
      case Direction::Down:
        v.y = v.y > 0 ? 0 : -1;
        break;
      case Direction::None:
        break;
    }
  return v;
}

void Controls::direction(Direction d, bool down) {
  if (!down) {
    if (d == walking_) walking_ = Direction::None;
    return;
  }
  if (holding()) return;  // the held character takes the directions
  walking_ = d;
  walkedFor_ = 0;
  nextStep_ = kRepeatDelay;
  navigate(d);
}

void Controls::think(double seconds) {
  // A focus that can no longer be pressed (a popup over it, its popup closed, a new
  // scene) moves to the first button that can; a button that a popup only covered gets
  // the focus back once it can be pressed again (the one that opened the popup, when the
  // popup closes).
  if (focusShown_ && !holding() && !focusShown()) {
    const std::vector<qf::Button*> candidates = pressable();
    qf::Button* was = focus_.get();
    qf::Button* back = focused(candidates, returnTo_.get());
    focus_ = back ? back : candidates.empty() ? nullptr : candidates.front();
    if (back) returnTo_ = nullptr;
    if (was && !was->pendingDestroy() && was->object().activeInHierarchy()) returnTo_ = was;
  }
  if (holding()) {
    walking_ = Direction::None;
    qf::Vec2 move = digitalDirection();
    float speed = 0;
    if (move.x != 0 || move.y != 0) {
      movingFor_ += static_cast<float>(seconds);
      const float l = length(move);
      move = {move.x / l, move.y / l};
      speed = kStartSpeed + (kTopSpeed - kStartSpeed) * std::min(1.0f, movingFor_ / kRampSeconds);
    } else {
      movingFor_ = 0;
      const float l = length(stick_);
      if (l > kStickDeadZone) {
        const float push = (l - kStickDeadZone) / (1 - kStickDeadZone);
        move = {stick_.x / l, stick_.y / l};
        speed = kTopSpeed * push * push;
      }
    }
    const qf::SceneObject* character = game::holdableCharacter(world_);
    if (speed > 0 && character) {
      const qf::Vec3 at = character->position();
      const float step = speed * static_cast<float>(seconds);
      world_.input().pointerMove(
          pointerOnField(stage_, kHoldPointerId, {at.x + move.x * step, at.y + move.y * step}));
    }
    return;
  }
  if (walking_ == Direction::None) return;
  walkedFor_ += seconds;
  while (walkedFor_ + 1e-9 >= nextStep_) {
    navigate(walking_);
    nextStep_ += kRepeatEvery;
  }
}

std::vector<qf::Button*> Controls::pressable() const {
  std::vector<qf::Button*> out;
  world_.forEachObject([&](qf::SceneObject& o) {
    if (o.pendingDestroy() || !o.activeInHierarchy()) return;
    for (qf::Button* b : o.getComponents<qf::Button>())
      if (world_.whyNotPressable(*b).empty()) out.push_back(b);
  });
  // Reading order: by rows from the top, each from the left.
  std::stable_sort(out.begin(), out.end(), [](const qf::Button* a, const qf::Button* b) {
    const qf::Rect ra = qf::shownRect(*a), rb = qf::shownRect(*b);
    return ra.y != rb.y ? ra.y < rb.y : ra.x < rb.x;
  });
  return out;
}

qf::Button* Controls::focused(const std::vector<qf::Button*>& candidates, qf::Button* f) {
  return f && std::find(candidates.begin(), candidates.end(), f) != candidates.end() ? f : nullptr;
}

qf::Button* Controls::focused(const std::vector<qf::Button*>& candidates) const {
  return focused(candidates, focus_.get());
}

void Controls::navigate(Direction d) {
  const std::vector<qf::Button*> candidates = pressable();
  qf::Button* from = focused(candidates);
  if (!from || !focusShown_) {
    // The first step shows where the focus is (the first button when it is nowhere).
    focusShown_ = true;
    focus_ = from ? from : candidates.empty() ? nullptr : candidates.front();
    return;
  }
  const qf::Vec2 axis = d == Direction::Left    ? qf::Vec2{-1, 0}
                        : d == Direction::Right ? qf::Vec2{1, 0}
                        : d == Direction::Up    ? qf::Vec2{0, -1}  // canvas y runs down
                                                : qf::Vec2{0, 1};
  const qf::Vec2 c = centreOf(qf::shownRect(*from));
  qf::Button* best = nullptr;
  float bestCost = std::numeric_limits<float>::max();
  for (qf::Button* b : candidates) {
    if (b == from) continue;
    const qf::Vec2 p = centreOf(qf::shownRect(*b));
    const float dx = p.x - c.x, dy = p.y - c.y;
    const float along = dx * axis.x + dy * axis.y;
    if (along < 1) continue;
    // Nearest that way, straight ahead before aside.
    const float cost = along + 2 * std::abs(dx * axis.y - dy * axis.x);
    if (cost < bestCost) {
      bestCost = cost;
      best = b;
    }
  }
  if (best) focus_ = best;
}

void Controls::cycle(int step) {
  const std::vector<qf::Button*> candidates = pressable();
  if (candidates.empty()) return;
  qf::Button* from = focused(candidates);
  if (!from || !focusShown_) {
    focusShown_ = true;
    focus_ = from ? from : candidates.front();
    return;
  }
  const long n = static_cast<long>(candidates.size());
  const long at = std::find(candidates.begin(), candidates.end(), from) - candidates.begin();
  focus_ = candidates[static_cast<size_t>(((at + step) % n + n) % n)];
}

void Controls::confirm() {
  const std::vector<qf::Button*> candidates = pressable();
  qf::Button* target = focused(candidates);
  if (!target && !candidates.empty()) target = candidates.front();
  focusShown_ = true;
  focus_ = target;
  if (!target) return;
  // A finger of its own taps the middle of the button.
  const qf::Vec2 at = centreOf(qf::shownRect(*target));
  world_.input().pointerDown(pointerOnCanvas(stage_, kTapPointerId, at));
  world_.input().pointerUp(kTapPointerId);
}

const qf::Button* Controls::focusShown() const {
  if (!focusShown_ || holding()) return nullptr;
  const qf::Button* f = focus_.get();
  if (!f || f->pendingDestroy() || !f->object().activeInHierarchy()) return nullptr;
  return world_.whyNotPressable(*f).empty() ? f : nullptr;
}

}  // namespace host
