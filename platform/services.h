#pragma once
// The outside world as the game sees it: one small interface per service. Backends
// (headless, desktop, web) provide implementations and hand them to the World.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qf {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual int32_t getInt(const std::string& key, int32_t defaultValue) const = 0;
  // Written at once; the store keeps it across runs.
  virtual void setInt(const std::string& key, int32_t value) = 0;
  virtual std::map<std::string, int32_t> all() const = 0;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void play(uint64_t source, const std::string& clip, bool loop, float volume) = 0;
  virtual void stop(uint64_t source) = 0;
  virtual bool isPlaying(uint64_t source) const = 0;
  // A playing source sounds at `volume` from now on (a volume slider moved meanwhile).
  virtual void setVolume(uint64_t source, float volume) = 0;
};

enum class Reachability { NotReachable, Carrier, LocalArea };

class NetworkStatus {
 public:
  virtual ~NetworkStatus() = default;
  virtual Reachability reachability() const = 0;
};

class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  virtual void share(const std::string& subject, const std::string& text) = 0;
  // Where the running copy itself can be reached, when it has an address of its own (a
  // web page's); empty when it has none.
  virtual std::string ownAddress() const { return {}; }
};

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual void open(const std::string& url) = 0;
};

class AppControl {
 public:
  virtual ~AppControl() = default;
  virtual void quit() = 0;
};

// What the player asked of the device as a whole, in its accessibility settings.
class SystemPreferences {
 public:
  virtual ~SystemPreferences() = default;
  // Less movement on screen (a browser's prefers-reduced-motion).
  virtual bool reducedMotion() const = 0;
};

// The device's vibration motor: `pattern` is on and off times in milliseconds, on first
// (a phone's navigator.vibrate, a game controller's rumble). A device without one does
// nothing.
class Haptics {
 public:
  virtual ~Haptics() = default;
  virtual void vibrate(const std::vector<int>& pattern) = 0;
};

class AdService;  // the advertising service (platform/ads.h)

// Non-owning; the backend keeps them alive for the World's lifetime. Null entries get
// harmless built-in stand-ins.
struct Services {
  SettingsStore* settings = nullptr;
  AudioBackend* audio = nullptr;
  NetworkStatus* network = nullptr;
  ShareSheet* share = nullptr;
  UrlOpener* urls = nullptr;
  AppControl* app = nullptr;
  AdService* ads = nullptr;
  SystemPreferences* preferences = nullptr;
  Haptics* haptics = nullptr;
};

}  // namespace qf
