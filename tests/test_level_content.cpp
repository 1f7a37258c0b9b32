// The twenty level templates as the play scene loads them: every wave and part that the
// level scripts animate is there, whatever can hit is an obstacle shaped as it is drawn,
// and every wave drifts down the field and leaves it through the bottom wall.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "apps/host/pointer_place.h"
#include "apps/host/session.h"
#include "game/choreography/level_script.h"
#include "game/choreography/wave_mark.h"
#include "game/play/controllers.h"
#include "game/play/spawning_objects.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/shape.h"
#include "platform/world.h"
#include "tests/level_scripts_data.h"
#include "tests/log_capture.h"

namespace {

using choreography::LevelScript;
using Source = choreography::Target::Source;

// Template child -> the children of its clone that the level's steps animate (-1 stands
// for the clone itself). A saved clone is the one an earlier step of the pass stored.
std::map<int, std::set<int>> animatedParts(const LevelScript& script) {
  std::map<int, std::set<int>> parts;
  int saved[3] = {-1, -1, -1};
  for (const choreography::Step& step : script.steps) {
    for (const choreography::Wave& w : step.waves) {
      parts[w.templateChild];
      if (w.saveAs == 1 || w.saveAs == 2) saved[w.saveAs] = w.templateChild;
    }
    for (const choreography::Animation& a : step.animations) {
      int wave = -1;
      if (a.target.source == Source::StepClone)
        wave = step.waves.at(static_cast<size_t>(a.target.cloneIndex)).templateChild;
      else
        wave = saved[a.target.source == Source::Saved1 ? 1 : 2];
      parts[wave].insert(a.target.child);
    }
  }
  return parts;
}

struct PlayScene {
  explicit PlayScene(int level, bool invulnerable = false, int fps = 60)
      : session(options(level, invulnerable, fps)) {
    std::string error;
    if (!session.start({}, 0, error)) throw std::runtime_error(error);
  }
  static host::Options options(int level, bool invulnerable, int fps) {
    host::Options o;
    o.level = level;
    o.invulnerable = invulnerable;
    o.fps = fps;
    o.network = qf::Reachability::NotReachable;
    return o;
  }
  qf::SceneObject& levelTemplate(int level) {
    SpawningObjects* director = playDirector(session.world());
    if (!director || !director->levelTemplate(level))
      throw std::runtime_error("no template for level " + std::to_string(level));
    return *director->levelTemplate(level);
  }
  host::Session session;
};

// The level scripts' log lines are not what these tests look at.
using testlog::QuietLog;

TEST(LevelContent, EveryWaveAndPartThatTheScriptsAnimateIsThere) {
  PlayScene play(1);
  for (const LevelScript& script : testdata::levelScripts()) {
    SCOPED_TRACE("level " + std::to_string(script.level));
    qf::SceneObject& templ = play.levelTemplate(script.level);
    for (const auto& [child, parts] : animatedParts(script)) {
      const qf::SceneObject* wave = templ.child(static_cast<size_t>(child));
      ASSERT_TRUE(wave) << "template child " << child;
      for (int k : parts) {
        if (k >= 0) {
          EXPECT_TRUE(wave->child(static_cast<size_t>(k))) << wave->name() << " child " << k;
        }
      }
    }
  }
}

TEST(LevelContent, WhatCanHitIsAnObstaclePartShapedAsItIsDrawn) {
  PlayScene play(1);
  for (int level = 1; level <= 20; ++level) {
    qf::SceneObject& templ = play.levelTemplate(level);
    ASSERT_GT(templ.childCount(), 0u) << "level " << level;
    for (const auto& wave : templ.children()) {
      SCOPED_TRACE("level " + std::to_string(level) + " wave " + wave->name());
      EXPECT_FALSE(wave->getComponent<qf::Collider>()) << "a wave's root only carries its parts";
      std::function<void(const qf::SceneObject&)> walk = [&](const qf::SceneObject& o) {
        const qf::Collider* collider = o.getComponent<qf::Collider>();
        EXPECT_EQ(collider != nullptr, o.tag() == "obstacle") << o.path();
        if (collider) {
          // The walls take a part's parent along: parts hang right under the wave.
          EXPECT_EQ(o.parent(), wave.get()) << o.path();
          EXPECT_FALSE(collider->trigger()) << o.path();
          const qf::Shape* shape = o.getComponent<qf::Shape>();
          ASSERT_TRUE(shape) << o.path() << " hits but is not drawn";
          EXPECT_EQ(shape->collider, "solid") << o.path();
          EXPECT_TRUE(shape->geometry() == collider->geometry()) << o.path();
        }
        for (const auto& c : o.children()) walk(*c);
      };
      for (const auto& part : wave->children()) walk(*part);
    }
  }
}

TEST(LevelContent, EveryWaveDriftsDownAndLaterBandsDriftFaster) {
  PlayScene play(1);
  double bandSpeed[4] = {0, 0, 0, 0};
  int bandWaves[4] = {0, 0, 0, 0};
  for (int level = 1; level <= 20; ++level)
    for (const auto& wave : play.levelTemplate(level).children()) {
      const qf::Drift* drift = wave->getComponent<qf::Drift>();
      ASSERT_TRUE(drift) << "level " << level << " wave " << wave->name();
      EXPECT_EQ(drift->velocity.x, 0) << "level " << level << " wave " << wave->name();
      EXPECT_LE(drift->velocity.y, -0.8f) << "level " << level << " wave " << wave->name();
      bandSpeed[(level - 1) / 5] -= drift->velocity.y;
      ++bandWaves[(level - 1) / 5];
    }
  for (int band = 1; band < 4; ++band)
    EXPECT_GT(bandSpeed[band] / bandWaves[band], bandSpeed[band - 1] / bandWaves[band - 1])
        << "band " << band + 1;
}

// Every clone placed in the first 20 s of an attempt leaves the field at the bottom, where
// the wall removes it; nothing is left below the field or taken by a side wall.
TEST(LevelContent, WavesCrossTheFieldAndTheBottomWallRemovesThem) {
  constexpr int kFps = 30;  // half the frames; drift and tweens run on game time
  QuietLog quiet;
  for (int level = 1; level <= 20; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    PlayScene play(level, /*invulnerable=*/true, kFps);
    qf::World& w = play.session.world();
    w.input().pointerDown(host::pointerOnField(w.stage(), 0, {0, -1.83f}));

    struct Seen {
      double placed = 0;
      float lastY = 0;
      bool gone = false;
    };
    std::unordered_map<uint64_t, Seen> clones;
    float lowestPart = 0;
    for (int frame = 1; frame <= 45 * kFps; ++frame) {
      w.frame(1);
      std::set<uint64_t> present;
      for (const auto& root : w.roots()) {
        if (!root->getComponent<WaveMark>() || root->pendingDestroy()) continue;
        present.insert(root->entityId());
        if (w.time() <= 20 && !clones.count(root->entityId()))
          clones[root->entityId()].placed = w.time();
        if (auto it = clones.find(root->entityId()); it != clones.end())
          it->second.lastY = root->position().y;
      }
      bool allGone = true;
      for (auto& [id, c] : clones) {
        if (!present.count(id)) c.gone = true;
        allGone = allGone && c.gone;
      }
      for (qf::SceneObject* o : w.findActiveWithTag("obstacle"))
        lowestPart = std::min(lowestPart, o->position().y);
      if (w.time() > 20 && allGone) break;
    }
    ASSERT_GE(clones.size(), 2u);
    for (const auto& [id, c] : clones) {
      EXPECT_TRUE(c.gone) << "a clone placed at " << c.placed << " s is still there";
      EXPECT_LT(c.lastY, -5.0f) << "a clone placed at " << c.placed << " s went before leaving";
    }
    EXPECT_GT(lowestPart, -11.5f) << "something got through the bottom wall";
  }
}

}  // namespace
