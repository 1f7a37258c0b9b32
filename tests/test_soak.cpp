// Long play: hours of game time with ads that never fill, the twenty levels in a loop,
// keep the memory flat.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "apps/host/options.h"
#include "apps/host/script.h"
#include "apps/host/session.h"
#include "platform/diagnostics.h"
#include "platform/log.h"
#include "platform/simulated_ads.h"
#include "tests/log_capture.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUILLFEN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLFEN_ASAN 1
#endif
#endif
#ifdef QUILLFEN_ASAN
// From the sanitizer runtime's allocator interface (its header comes with clang only).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Bytes of heap in use now.
size_t heapInUse() {
#ifdef QUILLFEN_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// Plays level after level, held unharmed: each attempt reaches 60 points and completes,
// the player looks at the level-complete popup for two minutes and goes on to the next
// level; after level 20 home, and level 1 again from the menu.
class LongPlay {
 public:
  static constexpr int kFps = 5;  // a coarse fixed step keeps ten hours cheap

  LongPlay() {
    host::Options o;
    o.fps = kFps;
    o.level = 1;
    o.invulnerable = true;
    o.adsFill = false;
    session_ = std::make_unique<host::Session>(o);
    std::string error;
    if (!session_->start(qf::Services{}, 0, error)) throw std::runtime_error(error);
  }
  ~LongPlay() { session_.reset(); }

  // Plays loops of all twenty levels until the game time has passed `seconds`, ending at
  // the start of a loop (level 1 just loaded, nothing pressed), so two stops compare.
  void playUntil(double seconds) {
    do {
      for (int level = 1; level <= 20; ++level) {
        post(host::ScriptEvent::Kind::Press);
        post(host::ScriptEvent::Kind::Drag);
        run(62 + 120);
        post(host::ScriptEvent::Kind::Call,
             level < 20 ? "Controllers.nextLevel" : "GameController.home");
        run(1);
      }
      run(1);
      post(host::ScriptEvent::Kind::Call, "UIManager.play", 1);
      run(1);
    } while (session_->world().time() < seconds);
  }

  qf::SimulatedAdService& ads() { return *session_->ads(); }
  int setting(const std::string& key) { return session_->world().settings().getInt(key, -1); }
  std::string scene() { return session_->world().sceneName(); }

 private:
  void post(host::ScriptEvent::Kind kind, const std::string& name = "",
            std::optional<int> arg = std::nullopt) {
    host::ScriptEvent e;
    e.kind = kind;
    e.x = 0;
    e.y = -1.83f;  // where the character waits
    e.name = name;
    e.arg = arg;
    session_->post(e);
  }
  void run(int seconds) {
    for (int i = 0; i < seconds * kFps; ++i) session_->frame(1);
  }

  std::unique_ptr<host::Session> session_;
  const testlog::QuietLog quiet_{true};
};

TEST(LongPlay, TenHoursWithoutAdFillKeepTheMemoryOfOneHour) {
  // A few records for each of the banner, the interstitial and the rewarded video.
  constexpr size_t kPendingAtMost = 12;
  LongPlay play;
  play.playUntil(3600);
  ASSERT_EQ(play.scene(), "GamePlay");
  // Every level was completed along the way.
  ASSERT_EQ(play.setting("Quillfen_Level_highestScore_20"), 60);
  const uint64_t requestsAfterOne = play.ads().requestCount(qf::AdKind::Interstitial);
  EXPECT_LE(play.ads().heldRecords(), kPendingAtMost);
  const size_t heapAfterOne = heapInUse();

  play.playUntil(36000);
  ASSERT_EQ(play.scene(), "GamePlay");
  // The ads failed and were asked for again all along: the loop really ran.
  EXPECT_GT(play.ads().requestCount(qf::AdKind::Interstitial), 9 * requestsAfterOne);
  EXPECT_LE(play.ads().heldRecords(), kPendingAtMost);
  const size_t heapAfterTen = heapInUse();
  EXPECT_LT(heapAfterTen, heapAfterOne + heapAfterOne / 10)
      << "heap in use after one hour: " << heapAfterOne << " bytes";
}

}  // namespace
