#pragma once
// The simulator's own player (the --bot option): presses the character and then, every
// frame, moves the finger at most 15 world units per second towards a point that keeps
// far from the obstacles now on the field and from where they will be a moment later.
// It is the designer's check that every level's waves leave a way through. With a pad's
// hands it holds with a shoulder button and steers with the left stick, within the same
// speed, through the keys' and pad's path to the game (controls.h).
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "apps/host/session.h"
#include "platform/math.h"
#include "platform/random.h"

namespace host {

class Bot : public AutoPlayer {
 public:
  enum class Hands { Finger, Pad, Keys };
  // "finger", "pad" or "keys" (--bot-hands); a finger for anything else.
  static Hands handsNamed(const std::string& name);
  Bot(Session& session, uint64_t seed, Hands hands = Hands::Finger);
  // Called before every frame: queues this frame's pointer input.
  void think() override;
  // "bot level <n> seed <s> survived <seconds>"
  std::string summary() const override;

  // Fastest finger move, world units per second.
  static constexpr float kFingerSpeed = 15.0f;
  // What it sees is this many frames old, as a player's eye and hand lag behind.
  static constexpr int kReactionFrames = 6;

  // Where an object stands: position, z angle (radians) and scale in the plane.
  struct Pose {
    qf::Vec2 position{};
    float angle = 0;
    qf::Vec2 scale{1, 1};
  };
  // One convex piece of an obstacle's collider.
  struct Piece {
    bool circle = false;
    qf::Vec2 centre{};               // circle centre, or the polygon's bounding centre
    float radius = 0;                // circle radius, or the polygon's bounding radius
    std::vector<qf::Vec2> vertices;  // counter-clockwise; a circle's keeps its outline
    float doubt = 0;                 // how far off the prediction may be: kept clear on top
  };

 private:
  // An obstacle as last seen: its pose relative to its parent, the parent's world pose,
  // how fast each changes, and its collider in its own space.
  struct Track {
    Pose local, parent;
    Pose localRate, parentRate;
    std::shared_ptr<const std::vector<Piece>> shape;
    uint64_t wave = 0;  // the topmost ancestor: the wave clone
    qf::Vec2 waveOrigin{}, waveDrift{};
  };
  using Sight = std::unordered_map<uint64_t, Track>;  // by the obstacle's entity id

  // Everywhere the parts of one wave have been seen since it was placed, relative to the
  // wave's origin (world axes), and how far each cell is from the nearest such place. It
  // stands for where the wave's animation can reach when it arrives a second or two later.
  // Each cell also counts how often it was covered: where no lane stays open, the
  // character waits where one opens most often.
  struct Envelope {
    qf::Vec2 origin{};
    qf::Vec2 drift{};
    std::vector<uint8_t> covered;
    std::vector<uint16_t> hits;
    std::vector<uint32_t> stamp;  // the sample that last counted the cell
    uint32_t samples = 0;
    std::vector<float> distance;
    bool stale = false;
    bool seen = false;
  };

  void observe(float dt);
  void predict(const Sight& sight, float dt);
  void record();
  float clearance(qf::Vec2 p, size_t horizon, float enough) const;
  float envelopeClearance(qf::Vec2 p, float ahead, float enough) const;
  float coverage(qf::Vec2 p, float ahead) const;
  float score(qf::Vec2 goal, float dt) const;
  // The finger goes down at, or moves to, finger_.
  void moveFinger(ScriptEvent::Kind how);

  Session& session_;
  uint64_t seed_;
  Hands hands_;
  qf::Random random_;
  bool pressed_ = false;
  int adFrames_ = 0;  // frames an ad has covered the game
  bool finished_ = false;
  int survived_ = 0;
  int64_t frame_ = 0;
  qf::Vec2 finger_{};
  std::vector<std::string> keysDown_;  // with the keys' hands: the arrows held
  qf::Vec2 goal_{};
  float playerRadius_ = 0.28f;
  float lag_ = 0;                                     // seconds between the sighting in use and now
  std::deque<Sight> sights_;                          // the last frames' sightings, oldest first
  std::vector<std::vector<Piece>> future_;            // world pieces per short horizon
  std::vector<std::pair<uint64_t, Piece>> seenNow_;   // world pieces as seen, with their wave
  std::unordered_map<uint64_t, Envelope> envelopes_;  // by the wave's entity id
};

}  // namespace host
