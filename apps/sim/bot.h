#pragma once
// The simulator's own player (the --bot option): presses the character and then, every
// frame, moves the finger at most 15 world units per second towards a point that keeps
// far from the obstacles now on the field and from where they will be a moment later.
// It is the designer's check that every level's waves leave a way through.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/math.h"
#include "platform/random.h"

namespace qf {
class SceneObject;
}

namespace sim {

class GameSession;

class Bot {
 public:
  Bot(GameSession& session, uint64_t seed);
  // Called before every frame: queues this frame's pointer input.
  void think();
  // "bot level <n> seed <s> survived <seconds>"
  std::string summary() const;

  // Fastest finger move, world units per second.
  static constexpr float kFingerSpeed = 15.0f;

  // One convex piece of an obstacle in world space, at one moment.
  struct Piece {
    bool circle = false;
    qf::Vec2 centre{};  // circle centre, or the polygon's bounding centre
    float radius = 0;   // circle radius, or the polygon's bounding radius
    std::vector<qf::Vec2> vertices;  // counter-clockwise (polygons)
  };

  // Where an object stands: world position, z angle (radians) and scale in the plane.
  struct Pose {
    qf::Vec2 position{};
    float angle = 0;
    qf::Vec2 scale{1, 1};
  };

 private:
  // A tracked obstacle: its pose relative to its parent and its parent's world pose, now
  // and how fast each changes, so that it can be placed a few frames ahead.
  struct Track {
    Pose local, parent;
    Pose localRate, parentRate;
    const qf::SceneObject* object = nullptr;
    uint64_t wave = 0;  // the topmost ancestor
  };

  // Everywhere the parts of one wave have been seen since it was placed, relative to the
  // wave's origin (world axes), and how far each cell is from the nearest such place. It
  // stands for where the wave's animation can reach when it arrives a second or two later.
  struct Envelope {
    qf::Vec2 origin{};
    qf::Vec2 drift{};
    std::vector<uint8_t> covered;
    std::vector<float> distance;
    bool stale = true;
    bool seen = false;
  };

  void observe(float dt);
  void predict(float dt);
  void record();
  float clearance(qf::Vec2 p, size_t horizon, float enough) const;
  float envelopeClearance(qf::Vec2 p, float ahead, float enough) const;
  float score(qf::Vec2 goal, float dt) const;

  GameSession& session_;
  uint64_t seed_;
  qf::Random random_;
  bool pressed_ = false;
  bool finished_ = false;
  double survived_ = 0;
  qf::Vec2 finger_{};
  qf::Vec2 goal_{};
  float playerRadius_ = 0.28f;
  int64_t frame_ = 0;
  std::unordered_map<uint64_t, Track> tracks_;  // by the obstacle's entity id
  std::vector<std::vector<Piece>> future_;      // pieces per short horizon
  std::vector<Piece> now_;                      // pieces as they stand, with their waves
  std::vector<uint64_t> nowWave_;
  std::unordered_map<uint64_t, Envelope> envelopes_;  // by the wave's entity id
};

}  // namespace sim
