/*
 * Reads the player's settings through one checked path and writes them back. Each getter asks
 * stored(), which gives a value only when it is present and valid, and then adds its own fallback.
 * The setters write to the same store; those for the volumes also pass the new levels on to the
 * engine's audio buses.
 */
#include "game/state/player_settings.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "game/state/settings_keys.h"
#include "platform/audio.h"
#include "platform/diagnostics.h"

namespace game {
namespace {

// The settings already warned about in this World: one warning each.
struct SettingWarnings {
  // Mutable because the getters hold a const World and still have to note what was said.
  mutable std::set<std::string> said;
};

// The stored value of `key` when `valid` takes it; otherwise (absent or not valid) none,
// with one warning for a value that is there but wrong.
template <class Valid>
std::optional<int32_t> stored(const qf::World& world, const std::string& key, Valid valid,
                              const char* expected, const char* instead) {
  // Absent when two reads with different defaults differ.
  const int32_t v = world.settings().getInt(key, 0);
  // A stored 0 reads 0 both times and a stored 1 already fails the first test, so only an absent
  // key gives 0 and then 1.
  if (v == 0 && world.settings().getInt(key, 1) == 1) return std::nullopt;
  if (valid(v)) return v;
  // insert() reports true only the first time a key goes in, so the warning is not repeated. A
  // stored volume of 140 warns once and plays at 100 on each read.
  if (world.context<SettingWarnings>().said.insert(key).second)
    qf::warn("settings: \"" + key + "\" is " + std::to_string(v) + ", not " + expected +
             "; the game " + instead);
  return std::nullopt;
}

bool percent(int32_t v) { return v >= 0 && v <= 100; }
bool onOff(int32_t v) { return v == 0 || v == 1; }

int32_t volume(const qf::World& world, const std::string& key) {
  return stored(world, key, percent, "a volume from 0 to 100", "plays it at 100").value_or(100);
}

}  // namespace

bool isGameSpeed(int32_t v) {
  return std::find(kGameSpeeds.begin(), kGameSpeeds.end(), v) != kGameSpeeds.end();
}

int32_t musicVolume(const qf::World& world) { return volume(world, keys::kMusicVolume); }
int32_t effectsVolume(const qf::World& world) { return volume(world, keys::kEffectsVolume); }

bool hapticsOn(const qf::World& world) {
  return stored(world, keys::kHaptics, onOff, "0 (on) or 1 (off)", "keeps them on").value_or(0) ==
         0;
}

int32_t gameSpeed(const qf::World& world) {
  return stored(world, keys::kGameSpeed, isGameSpeed, "a game speed of 100, 90, 80 or 70",
                "plays at 100")
      .value_or(kFullSpeed);
}

bool reducedMotionChosen(const qf::World& world) {
  return stored(world, keys::kReducedMotion, onOff, "0 (off) or 1 (on)", "follows the system")
      .has_value();
}

bool reducedMotion(const qf::World& world) {
  const std::optional<int32_t> chosen =
      stored(world, keys::kReducedMotion, onOff, "0 (off) or 1 (on)", "follows the system");
  // Only 0 or 1 gets through the check, so a chosen value other than 1 is a plain "off".
  return chosen ? *chosen == 1 : world.preferences().reducedMotion();
}

void setMusicVolume(qf::World& world, int32_t v) {
  world.settings().setInt(keys::kMusicVolume, std::clamp(v, 0, 100));
  // Must follow the write, since applyVolumes reads the settings back from the store.
  applyVolumes(world);
}

void setEffectsVolume(qf::World& world, int32_t v) {
  world.settings().setInt(keys::kEffectsVolume, std::clamp(v, 0, 100));
  applyVolumes(world);
}

void setHaptics(qf::World& world, bool on) { world.settings().setInt(keys::kHaptics, on ? 0 : 1); }

void setGameSpeed(qf::World& world, int32_t v) {
  if (isGameSpeed(v)) world.settings().setInt(keys::kGameSpeed, v);
}

void setReducedMotion(qf::World& world, bool on) {
  world.settings().setInt(keys::kReducedMotion, on ? 1 : 0);
}

int32_t steppedGameSpeed(int32_t v, int direction) {
  // kGameSpeeds runs fastest first: slower is further along.
  const auto at = std::find(kGameSpeeds.begin(), kGameSpeeds.end(), v);
  // A speed not in the list counts as the fastest. From 90 (index 1), direction -1 gives index 2,
  // which is 80; from 100, direction +1 gives -1, held at 0, so it stays 100.
  const long i = at == kGameSpeeds.end() ? 0 : at - kGameSpeeds.begin();
  const long next = std::clamp<long>(i - direction, 0, static_cast<long>(kGameSpeeds.size()) - 1);
  return kGameSpeeds[static_cast<size_t>(next)];
}

void applyVolumes(qf::World& world) {
  // The buses take a fraction: a setting of 70 becomes 0.7.
  world.setBusVolume(qf::AudioBus::Music, static_cast<float>(musicVolume(world)) / 100.0f);
  world.setBusVolume(qf::AudioBus::Effects, static_cast<float>(effectsVolume(world)) / 100.0f);
}

}  // namespace game
