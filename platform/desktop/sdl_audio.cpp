/*
 * Plays clips on SDL_mixer channels, one entry in playing_ for a source that was started. play()
 * gets the decoded clip from chunk(), which caches both loaded clips and failed names, and notes
 * the channel together with the chunk. Channels are reused once a sound ends, so the other methods
 * compare the chunk on the channel with the noted one before they touch it. When the device did
 * not open, the calls go to silent_ instead.
 */
#include "platform/desktop/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#if defined(__unix__)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "platform/diagnostics.h"

namespace qf {
namespace {
constexpr int kChannels = 24;

int mixerVolume(float volume) {
  return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// Sound libraries (ALSA above all) print screenfuls to standard error when there is no
// sound card; the game says it in one line of its own instead.
class QuietStderr {
 public:
  // Flushes before the switch, so that text written earlier still reaches the real standard error.
  // Descriptor 2 is replaced only when its copy was saved, since it could not be put back
  // otherwise.
  QuietStderr() {
#if defined(__unix__)
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int null = ::open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
    if (null >= 0) ::close(null);
#endif
  }
  ~QuietStderr() {
#if defined(__unix__)
    if (saved_ >= 0) {
      std::fflush(stderr);
      ::dup2(saved_, 2);
      ::close(saved_);
    }
#endif
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};
}  // namespace

SdlAudio::SdlAudio(std::string clipFolder) : folder_(std::move(clipFolder)) {
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
  QuietStderr quiet;
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      warn(std::string("sound: no audio device (") + SDL_GetError() + "); the game runs silent");
      return;
    }
    // Set only when this object started the subsystem, so the destructor does not shut down audio
    // that was already running.
    startedSubsystem_ = true;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    warn(std::string("sound: no audio device (") + Mix_GetError() + "); the game runs silent");
    return;
  }
  Mix_AllocateChannels(kChannels);
  open_ = true;
}

// The order matters: channels stop before their chunks are freed, and the mixer closes before the
// subsystem it runs on.
SdlAudio::~SdlAudio() {
  if (open_) {
    Mix_HaltChannel(-1);
    for (auto& [name, c] : chunks_) Mix_FreeChunk(c);
    Mix_CloseAudio();
  }
  if (startedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Returns null for a clip that cannot be loaded. Its name goes into missing_, so later plays
// neither try the disk nor warn again. Loaded chunks stay until the destructor, which lets
// playing_ hold plain pointers to them.
Mix_Chunk* SdlAudio::chunk(const std::string& clip) {
  auto it = chunks_.find(clip);
  if (it != chunks_.end()) return it->second;
  if (missing_.count(clip)) return nullptr;
  const std::string path = folder_ + clip + ".wav";
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  if (!file) {
    missing_.insert(clip);
    warn("sound: no file " + path + " for the clip '" + clip + "'; it stays silent");
    return nullptr;
  }
  // The 1 makes SDL_mixer close the file, also when loading fails.
  Mix_Chunk* c = Mix_LoadWAV_RW(file, 1);
  if (!c) {
    missing_.insert(clip);
    warn("sound: cannot read the clip " + path + " (" + Mix_GetError() + "); it stays silent");
    return nullptr;
  }
  chunks_[clip] = c;
  return c;
}

void SdlAudio::play(uint64_t source, const std::string& clip, bool loop, float volume) {
  if (!open_) {
    silent_.play(source, clip, loop, volume);
    return;
  }
  // The source's earlier sound ends even if the new clip turns out to be missing.
  stop(source);
  Mix_Chunk* c = chunk(clip);
  if (!c) return;
  // Channel -1 asks for a free one, and a loop count of -1 repeats without end while 0 plays once.
  // With 24 sounds going, the next gets a negative result.
  const int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
  if (channel < 0) {
    warn("sound: no free channel for '" + clip + "'");
    return;
  }
  Mix_Volume(channel, mixerVolume(volume));
  // A channel now sounds for this source only.
  for (auto it = playing_.begin(); it != playing_.end();)
    it = it->second.channel == channel ? playing_.erase(it) : std::next(it);
  // The stale entries had to go first: two sources with the same clip would both pass the chunk
  // comparison on this channel.
  playing_[source] = {channel, c};
}

void SdlAudio::stop(uint64_t source) {
  if (!open_) {
    silent_.stop(source);
    return;
  }
  auto it = playing_.find(source);
  if (it == playing_.end()) return;
  if (Mix_Playing(it->second.channel) && Mix_GetChunk(it->second.channel) == it->second.chunk)
    Mix_HaltChannel(it->second.channel);
  playing_.erase(it);
}

// A sound that ran out leaves its entry in playing_, so the entry alone does not mean that the
// source is heard.
bool SdlAudio::isPlaying(uint64_t source) const {
  if (!open_) return silent_.isPlaying(source);
  auto it = playing_.find(source);
  if (it == playing_.end()) return false;
  return Mix_Playing(it->second.channel) && Mix_GetChunk(it->second.channel) == it->second.chunk;
}

void SdlAudio::setVolume(uint64_t source, float volume) {
  if (!open_) {
    silent_.setVolume(source, volume);
    return;
  }
  auto it = playing_.find(source);
  if (it != playing_.end() && Mix_GetChunk(it->second.channel) == it->second.chunk)
    Mix_Volume(it->second.channel, mixerVolume(volume));
}

}  // namespace qf
