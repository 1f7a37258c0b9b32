#pragma once
#include <string>

#include "platform/component.h"

namespace qf {

// A sound on a scene object. Plays through the backend's AudioBackend.
class AudioSource : public Cloneable<AudioSource> {
 public:
  std::string clip;  // a name from assets/audio
  bool loop = false;
  float volume = 1;

  void play();
  void stop();
  bool isPlaying() const;
  void detaching() override { stop(); }
};

}  // namespace qf
