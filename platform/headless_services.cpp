/*
 * Keeps one map entry per audio source in place of real sound, and works out from the clock
 * whether a clip still counts as playing.
 */
#include "platform/headless_services.h"

namespace qf {

void SilentAudio::play(uint64_t source, const std::string& clip, bool loop, float volume) {
  playing_[source] = Sound{clip, loop, volume, clock_ ? clock_->seconds() : 0.0};
}

void SilentAudio::stop(uint64_t source) { playing_.erase(source); }

bool SilentAudio::isPlaying(uint64_t source) const {
  auto it = playing_.find(source);
  if (it == playing_.end()) return false;
  const Sound& s = it->second;
  if (s.loop || !clock_) return true;
  auto length = lengths_.find(s.clip);
  // A clip of unknown length plays on until stopped. One of 2 seconds started at 10 still plays at
  // 11.9 and has ended at 12.
  return length == lengths_.end() || clock_->seconds() < s.startedAt + length->second;
}

void SilentAudio::setVolume(uint64_t source, float volume) {
  if (auto it = playing_.find(source); it != playing_.end()) it->second.volume = volume;
}

std::vector<std::string> SilentAudio::playingClips() const {
  std::vector<std::string> clips;
  for (const auto& [source, sound] : playing_) clips.push_back(sound.clip);
  return clips;
}

}  // namespace qf
