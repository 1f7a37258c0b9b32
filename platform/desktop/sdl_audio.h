#pragma once
// Sound through SDL2_mixer. Every audio source plays on a mixer channel of its own
// while it sounds; clips are WAV files named after the clip ("music_band1" ->
// <folder>/music_band1.wav), loaded the first time they are played. Without an audio
// device the game runs silent (said in one log line) and sources count as playing from
// play() until stop(), as on the headless stand-in.
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "platform/headless_services.h"
#include "platform/services.h"

struct Mix_Chunk;

namespace qf {

class SdlAudio : public AudioBackend {
 public:
  explicit SdlAudio(std::string clipFolder);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool hasDevice() const { return open_; }
  const std::string& clipFolder() const { return folder_; }

  void play(uint64_t source, const std::string& clip, bool loop, float volume) override;
  void stop(uint64_t source) override;
  bool isPlaying(uint64_t source) const override;
  void setVolume(uint64_t source, float volume) override;

 private:
  Mix_Chunk* chunk(const std::string& clip);

  std::string folder_;
  bool open_ = false;
  bool startedSubsystem_ = false;
  SilentAudio silent_;
  std::map<std::string, Mix_Chunk*> chunks_;
  std::set<std::string> missing_;
  struct Playing {
    int channel;
    Mix_Chunk* chunk;
  };
  std::map<uint64_t, Playing> playing_;
};

}  // namespace qf
