#pragma once
#include <string>

#include "platform/component.h"

namespace qf {

// The two groups of sounds whose loudness the player sets apart (World::setBusVolume).
enum class AudioBus { Effects, Music };

// A sound on a scene object. Plays through the backend's AudioBackend, at its own volume
// times its bus's.
class AudioSource : public Cloneable<AudioSource> {
 public:
  std::string clip;  // a name from assets/audio
  bool loop = false;
  float volume = 1;
  AudioBus bus = AudioBus::Effects;

  void play();
  void stop();
  bool isPlaying() const;
  void detaching() override { stop(); }
};

}  // namespace qf
