// The clip synthesizer for the page's audio worker (web/audio-worker.js): a clip's JSON
// description in, its mono samples out. The page renders every clip this way instead of
// downloading recordings.
#include <emscripten.h>

#include <exception>
#include <string>
#include <vector>

#include "tools/synth/synth.h"

namespace {
std::vector<float> samples;
int sampleRate = 0;
std::string error;
}  // namespace

extern "C" {

// The number of samples, or -1 with the reason in qf_synth_error().
EMSCRIPTEN_KEEPALIVE int qf_synth_render(const char* description) {
  samples.clear();
  error.clear();
  try {
    const synth::Clip clip =
        synth::parseClip(nlohmann::json::parse(description ? description : ""));
    samples = synth::render(clip);
    sampleRate = clip.sampleRate;
    return static_cast<int>(samples.size());
  } catch (const std::exception& e) {
    error = e.what();
    return -1;
  }
}

EMSCRIPTEN_KEEPALIVE const float* qf_synth_samples() { return samples.data(); }
EMSCRIPTEN_KEEPALIVE int qf_synth_rate() { return sampleRate; }
EMSCRIPTEN_KEEPALIVE const char* qf_synth_error() { return error.c_str(); }

}  // extern "C"

int main() { return 0; }
