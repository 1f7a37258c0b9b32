#pragma once
// A host session whose settings store and audio the test holds, stepped through the
// session's own frames (so script events, the keys' hands and the game speed work as in
// the programs), with the fixed step unless told otherwise. The game's log lines are
// dropped; warnings go where the test sends them.
#include <memory>
#include <stdexcept>
#include <string>

#include "apps/host/session.h"
#include "platform/headless_services.h"
#include "platform/services.h"
#include "platform/settings_store.h"
#include "tests/log_capture.h"

namespace testgame {

class GameSession {
 public:
  // `settings`: the store to play with (null: one in memory of the session's own).
  explicit GameSession(host::Options options = {}, qf::SettingsStore* settings = nullptr,
                       int64_t ticksPerSecond = 0)
      : session_(std::make_unique<host::Session>(std::move(options))) {
    services_.settings = settings ? settings : &memory_;
    services_.audio = &audio;
    services_.preferences = &preferences;
    std::string error;
    if (!session_->start(services_, ticksPerSecond, error)) throw std::runtime_error(error);
  }
  ~GameSession() { session_.reset(); }

  host::Session& session() { return *session_; }
  qf::World& world() { return session_->world(); }

  // One script event (without its time) into the next frame.
  void post(const std::string& event) {
    host::ScriptEvent e;
    const std::string error = host::parseEvent(event, false, e);
    if (!error.empty()) throw std::runtime_error(event + ": " + error);
    session_->post(e);
  }
  // Frames of `ticks` (one frame's with the fixed step, microseconds in real time).
  void frames(int n, int64_t ticks = 1) {
    for (int i = 0; i < n; ++i) session_->frame(ticks);
  }
  // One event, then one frame.
  void input(const std::string& event) {
    post(event);
    frames(1);
  }
  // Frames until the scene is `name` (at most `limit`).
  void until(const std::string& name, int limit = 600) {
    for (int i = 0; i < limit && world().sceneName() != name; ++i) frames(1);
    if (world().sceneName() != name) throw std::runtime_error("no scene " + name);
  }
  qf::SceneObject& object(const std::string& path) {
    qf::SceneObject* o = world().findByPath(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }

  qf::SilentAudio audio;
  qf::FixedPreferences preferences;

 private:
  testlog::QuietLog quiet_;
  qf::Services services_;
  qf::MemorySettings memory_;
  std::unique_ptr<host::Session> session_;
};

}  // namespace testgame
