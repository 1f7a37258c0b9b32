#include "platform/headless_services.h"

namespace qf {

void SilentAudio::play(uint64_t source, const std::string& clip, bool loop, float volume) {
  playing_[source] = Sound{clip, loop, volume};
}

void SilentAudio::stop(uint64_t source) { playing_.erase(source); }

bool SilentAudio::isPlaying(uint64_t source) const { return playing_.count(source) != 0; }

std::vector<std::string> SilentAudio::playingClips() const {
  std::vector<std::string> clips;
  for (const auto& [source, sound] : playing_) clips.push_back(sound.clip);
  return clips;
}

}  // namespace qf
