#pragma once
// Stand-ins for the outside world when no device is there (the simulator, tests): they do
// nothing visible and remember what the game asked of them.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/services.h"

namespace qf {

// No sound card: a source counts as playing from play() until stop(). A one-shot clip
// stays "playing" until it is stopped or replaced, unless the clips' lengths are known:
// then it ends when its length has passed on the clock.
class SilentAudio : public AudioBackend {
 public:
  struct Sound {
    std::string clip;
    bool loop = false;
    float volume = 1;
    double startedAt = 0;
  };

  // Clip name -> seconds, and the clock that times them.
  void setClipLengths(std::map<std::string, double> seconds, const GameClock& clock) {
    lengths_ = std::move(seconds);
    clock_ = &clock;
  }

  void play(uint64_t source, const std::string& clip, bool loop, float volume) override;
  void stop(uint64_t source) override;
  bool isPlaying(uint64_t source) const override;
  void setVolume(uint64_t source, float volume) override;

  const std::map<uint64_t, Sound>& playing() const { return playing_; }
  // The clips now playing, in source order (one entry per playing source).
  std::vector<std::string> playingClips() const;

 private:
  std::map<uint64_t, Sound> playing_;
  std::map<std::string, double> lengths_;
  const GameClock* clock_ = nullptr;
};

class FixedNetwork : public NetworkStatus {
 public:
  explicit FixedNetwork(Reachability reachability) : reachability_(reachability) {}
  Reachability reachability() const override { return reachability_; }
  void set(Reachability reachability) { reachability_ = reachability; }

 private:
  Reachability reachability_;
};

// A device whose accessibility settings ask for nothing unless told.
class FixedPreferences : public SystemPreferences {
 public:
  explicit FixedPreferences(bool reducedMotion = false) : reducedMotion_(reducedMotion) {}
  bool reducedMotion() const override { return reducedMotion_; }
  void setReducedMotion(bool on) { reducedMotion_ = on; }

 private:
  bool reducedMotion_;
};

class RecordingShareSheet : public ShareSheet {
 public:
  struct Request {
    std::string subject;
    std::string text;
  };
  void share(const std::string& subject, const std::string& text) override {
    requests.push_back({subject, text});
  }
  std::vector<Request> requests;
};

class RecordingUrlOpener : public UrlOpener {
 public:
  void open(const std::string& url) override { opened.push_back(url); }
  std::vector<std::string> opened;
};

class RecordingHaptics : public Haptics {
 public:
  void vibrate(const std::vector<int>& pattern) override { patterns.push_back(pattern); }
  std::vector<std::vector<int>> patterns;
};

class RecordingAppControl : public AppControl {
 public:
  void quit() override { ++quitRequests; }
  int quitRequests = 0;
};

}  // namespace qf
