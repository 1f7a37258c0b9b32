/*
 * Turns a JSON clip description into audio samples and stores them as a WAV file. Parsing checks
 * the values and expands note strings into notes timed in beats, with frequencies in Hz. Rendering
 * adds a voice for each pitch into one growing buffer of doubles, then applies echo, loop folding,
 * loudness scaling and the closing fade, in that order, since each step works on the result of the
 * one before. Beats become seconds and sample positions during rendering, through the tempo and
 * sample rate.
 */
#include "tools/synth/synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>

namespace synth {
namespace {
using nlohmann::json;

constexpr double kPi = 3.14159265358979323846;

// Callers further out catch the error and put their own place in front, so a message can read
// "track 0: note 'H2/1': 'H2' is not a note like A4 or C#3".
[[noreturn]] void bad(const std::string& what) { throw std::runtime_error(what); }

double number(const json& j, const char* key, double fallback, double lo, double hi) {
  if (!j.contains(key)) return fallback;
  if (!j[key].is_number()) bad(std::string("'") + key + "' must be a number");
  const double v = j[key].get<double>();
  // Written as a negated test so that NaN, which fails both comparisons, is rejected too.
  if (!(v >= lo && v <= hi))
    bad(std::string("'") + key + "' must be from " + std::to_string(lo) + " to " +
        std::to_string(hi));
  return v;
}

Instrument parseInstrument(const json& j) {
  if (!j.is_object()) bad("must be an object");
  Instrument in;
  const std::string wave = j.value("wave", "sine");
  if (wave == "sine")
    in.wave = Instrument::Wave::Sine;
  else if (wave == "triangle")
    in.wave = Instrument::Wave::Triangle;
  else if (wave == "square")
    in.wave = Instrument::Wave::Square;
  else if (wave == "saw")
    in.wave = Instrument::Wave::Saw;
  else if (wave == "noise")
    in.wave = Instrument::Wave::Noise;
  else
    bad("unknown wave '" + wave + "' (sine, triangle, square, saw, noise)");
  if (j.contains("harmonics")) {
    // An empty list is refused because wave() takes empty harmonics to mean that the named
    // waveform is used.
    if (!j["harmonics"].is_array() || j["harmonics"].empty())
      bad("'harmonics' must be a list of amplitudes");
    for (const json& h : j["harmonics"]) {
      if (!h.is_number()) bad("'harmonics' must be a list of amplitudes");
      in.harmonics.push_back(h.get<double>());
    }
  }
  in.duty = number(j, "duty", 0.5, 0.01, 0.99);
  in.attack = number(j, "attack", 0.01, 0, 10);
  in.decay = number(j, "decay", 0.1, 0, 10);
  in.sustain = number(j, "sustain", 0.7, 0, 1);
  in.release = number(j, "release", 0.1, 0, 10);
  in.volume = number(j, "volume", 0.5, 0, 4);
  in.cutoff = number(j, "cutoff", 0, 0, 20000);
  in.slide = number(j, "slide", 0, -96, 96);
  in.detune = number(j, "detune", 0, 0, 100);
  if (j.contains("vibrato")) {
    const json& v = j["vibrato"];
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
      bad("'vibrato' must be [Hz, semitones]");
    in.vibratoRate = v[0].get<double>();
    in.vibratoDepth = v[1].get<double>();
  }
  return in;
}

// Walks the tokens with a running beat t. A length carries over to later tokens, rests included:
// "C4/2 G4 r/1 A4" from beat 0 starts its notes at 0, 2 and 5, the last one beat long. A rest
// moves t on without leaving a note.
std::vector<Note> parseNotes(const std::string& text, double at, int transpose) {
  std::vector<Note> notes;
  std::istringstream in(text);
  std::string token;
  double length = 1, t = at;
  while (in >> token) {
    const size_t slash = token.find('/');
    const std::string pitch = token.substr(0, slash);
    if (slash != std::string::npos) {
      const std::string len = token.substr(slash + 1);
      char* end = nullptr;
      length = std::strtod(len.c_str(), &end);
      // strtod accepts empty text without complaint, hence the separate test for "C4/"; a
      // character left over after the number is an error as well.
      if (len.empty() || *end != '\0' || !(length > 0) || length > 1024)
        bad("note '" + token + "': the length after '/' must be a positive number of beats");
    }
    if (pitch != "r") {
      Note n;
      n.start = t;
      n.length = length;
      std::string part;
      std::istringstream chord(pitch);
      while (std::getline(chord, part, '+')) {
        try {
          // Each semitone multiplies the frequency by the twelfth root of two, so a transpose of
          // 12 doubles it.
          n.frequencies.push_back(noteFrequency(part) * std::pow(2.0, transpose / 12.0));
        } catch (const std::exception& e) {
          bad("note '" + token + "': " + e.what());
        }
      }
      // Reached by a token such as "/2", whose pitch part is empty.
      if (n.frequencies.empty()) bad("note '" + token + "' has no pitch");
      notes.push_back(n);
    }
    t += length;
  }
  return notes;
}

// Gives one raw sample. Phase counts cycles, so just its fraction matters; noise is generator
// state that the caller keeps from one sample to the next.
double wave(const Instrument& in, double phase, uint32_t& noise) {
  const double p = phase - std::floor(phase);
  if (!in.harmonics.empty()) {
    double s = 0;
    // Entry 0 is the fundamental and entry k sounds at k + 1 times its frequency. The sum is not
    // limited here; render() scales the finished mix.
    for (size_t k = 0; k < in.harmonics.size(); ++k)
      s += in.harmonics[k] * std::sin(2 * kPi * p * (k + 1));
    return s;
  }
  switch (in.wave) {
    case Instrument::Wave::Sine:
      return std::sin(2 * kPi * p);
    case Instrument::Wave::Triangle:
      return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    case Instrument::Wave::Square:
      return p < in.duty ? 0.8 : -0.8;
    case Instrument::Wave::Saw:
      return 2 * p - 1;
    case Instrument::Wave::Noise:
      // Unsigned wrap-around is part of the generator. The upper 24 bits are mapped to -1 up to
      // just below 1, and phase plays no part, so pitch does not change the noise.
      noise = noise * 1664525u + 1013904223u;
      return static_cast<double>(noise >> 8) / static_cast<double>(1u << 23) - 1.0;
  }
  return 0;
}

// Envelope level at time t (seconds) of a note held for `held` seconds.
double envelope(const Instrument& in, double t, double held) {
  // Level while the note is held: up to 1 over the attack, then down to sustain. With attack 0.01,
  // decay 0.2 and sustain 0.6, the level at 0.11 s is 1 - 0.4 * 0.5 = 0.8.
  auto sustained = [&](double u) {
    if (u < in.attack) return in.attack > 0 ? u / in.attack : 1.0;
    u -= in.attack;
    if (u < in.decay) return 1.0 - (1.0 - in.sustain) * (in.decay > 0 ? u / in.decay : 1.0);
    return in.sustain;
  };
  if (t < held) return sustained(t);
  // The release starts from the level actually reached, so a note shorter than its attack does not
  // jump. The squared fall leaves a quarter of that level halfway through.
  const double from = sustained(held);
  if (in.release <= 0) return 0;
  const double r = (t - held) / in.release;
  return r >= 1 ? 0 : from * (1 - r) * (1 - r);
}

// Adds one pitch of one note to the mix, lengthening the buffer when the note and its release run
// past the end. Voices overlap by summing, so notes need not arrive in time order.
void addVoice(std::vector<double>& out, const Clip& clip, const Instrument& in, double volume,
              const Note& note, double frequency, uint32_t seed) {
  const double secondsPerBeat = 60.0 / clip.tempo;
  const double rate = clip.sampleRate;
  const double held = note.length * secondsPerBeat;
  const double total = held + in.release;
  const size_t first = static_cast<size_t>(std::llround(note.start * secondsPerBeat * rate));
  const size_t count = static_cast<size_t>(std::ceil(total * rate));
  if (out.size() < first + count) out.resize(first + count, 0.0);
  // Coefficient of a one-pole low-pass filter. With no cutoff it is 1, which makes low equal to
  // the input and leaves the sound unchanged.
  const double alpha = in.cutoff > 0 ? 1 - std::exp(-2 * kPi * in.cutoff / rate) : 1;
  double phase = 0, low = 0;
  uint32_t noise = seed;
  for (size_t i = 0; i < count; ++i) {
    const double t = i / rate;
    double semis = 0;
    // The slide is complete when the held part ends and stays there through the release.
    if (in.slide != 0) semis += in.slide * std::min(t / std::max(held, 1e-6), 1.0);
    if (in.vibratoDepth != 0) semis += in.vibratoDepth * std::sin(2 * kPi * in.vibratoRate * t);
    // Phase is accumulated rather than computed from t, so a changing pitch bends the wave without
    // a jump.
    phase += (semis == 0 ? frequency : frequency * std::pow(2.0, semis / 12.0)) / rate;
    double s = wave(in, phase, noise);
    low += alpha * (s - low);
    s = low;
    out[first + i] += s * envelope(in, t, held) * in.volume * volume;
  }
}

}  // namespace

double noteFrequency(const std::string& name) {
  // Semitones above C, since octave numbers change at C and not at A.
  static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2) bad("'" + name + "' is not a note like A4 or C#3");
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  if (letter < 'A' || letter > 'G') bad("'" + name + "' is not a note like A4 or C#3");
  int semitone = base[letter - 'A'];
  size_t i = 1;
  // The letter may be in either case but the flat sign is a small b, so "bb3" is B flat.
  if (name[i] == '#') {
    ++semitone;
    ++i;
  } else if (name[i] == 'b') {
    --semitone;
    ++i;
  }
  if (i >= name.size()) bad("'" + name + "' needs an octave number");
  char* end = nullptr;
  const long octave = std::strtol(name.c_str() + i, &end, 10);
  if (*end != '\0' || octave < 0 || octave > 9) bad("'" + name + "' needs an octave from 0 to 9");
  // C4 gives 12 * 5 + 0 = 60 and A4 gives 69, the 440 Hz reference. A flat may reach below its
  // octave: Cb4 is 59, the same as B3.
  const int midi = 12 * (static_cast<int>(octave) + 1) + semitone;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Instruments are read before tracks because each track looks its instrument up by name and keeps
// a copy.
Clip parseClip(const json& j) {
  if (!j.is_object()) bad("a clip must be a JSON object");
  Clip c;
  c.sampleRate = static_cast<int>(number(j, "sampleRate", 22050, 8000, 96000));
  c.tempo = number(j, "tempo", 120, 20, 400);
  c.length = number(j, "length", 0, 0, 4096);
  c.gain = number(j, "gain", 0.7, 0, 1);
  if (j.contains("loop")) {
    if (!j["loop"].is_boolean()) bad("'loop' must be true or false");
    c.loop = j["loop"].get<bool>();
  }
  // render() folds the tail of a loop back at this length, so it cannot be left to the notes.
  if (c.loop && c.length <= 0) bad("a looping clip needs its 'length' in beats");
  // Without this object the mix stays 0 and render() skips the echo; an empty object turns it on
  // with the defaults below.
  if (j.contains("echo")) {
    const json& e = j["echo"];
    c.echoDelay = number(e, "delay", 0.5, 0.01, 16);
    c.echoFeedback = number(e, "feedback", 0.3, 0, 0.9);
    c.echoMix = number(e, "mix", 0.3, 0, 1);
  }
  std::map<std::string, Instrument> instruments;
  if (j.contains("instruments")) {
    if (!j["instruments"].is_object()) bad("'instruments' must be an object of name -> instrument");
    for (auto& [name, desc] : j["instruments"].items()) {
      try {
        instruments[name] = parseInstrument(desc);
      } catch (const std::exception& e) {
        bad("instrument '" + name + "': " + e.what());
      }
    }
  }
  if (!j.contains("tracks") || !j["tracks"].is_array()) bad("needs 'tracks': [ ... ]");
  for (size_t i = 0; i < j["tracks"].size(); ++i) {
    const json& t = j["tracks"][i];
    const std::string where = "track " + std::to_string(i) + ": ";
    try {
      if (!t.is_object()) bad("must be an object");
      const std::string name = t.value("instrument", "");
      auto it = instruments.find(name);
      if (it == instruments.end()) bad("no instrument '" + name + "'");
      Track track;
      track.instrument = it->second;
      track.volume = number(t, "volume", 1, 0, 4);
      const int repeat = static_cast<int>(number(t, "repeat", 1, 1, 256));
      const int transpose = static_cast<int>(number(t, "transpose", 0, -48, 48));
      double at = number(t, "at", 0, 0, 4096);
      if (!t.contains("notes") || !t["notes"].is_string()) bad("needs 'notes'");
      // Parsed once from beat 0; the copies made for each repeat are shifted by the start beat and
      // the patterns before them.
      const std::vector<Note> once = parseNotes(t["notes"].get<std::string>(), 0, transpose);
      // The pattern's length: up to the end of its last note or rest.
      double patternBeats = 0;
      {
        // The notes alone cannot give this length, since a closing rest leaves none. "C4/2 r/2"
        // lasts 4 beats, so its second repeat starts at beat 4. The lengths were already checked
        // by parseNotes.
        std::istringstream in(t["notes"].get<std::string>());
        std::string tok;
        double len = 1;
        while (in >> tok) {
          const size_t slash = tok.find('/');
          if (slash != std::string::npos) len = std::strtod(tok.c_str() + slash + 1, nullptr);
          patternBeats += len;
        }
      }
      for (int r = 0; r < repeat; ++r) {
        for (Note n : once) {
          n.start += at;
          track.notes.push_back(n);
        }
        at += patternBeats;
      }
      c.tracks.push_back(std::move(track));
    } catch (const std::exception& e) {
      bad(where + e.what());
    }
  }
  return c;
}

double seconds(const Clip& clip) {
  const double beat = 60.0 / clip.tempo;
  if (clip.length > 0) return clip.length * beat;
  // Takes the latest end over all notes, as a long early note can outlast the last one to start.
  double end = 0;
  for (const Track& t : clip.tracks)
    for (const Note& n : t.notes)
      end = std::max(end, (n.start + n.length) * beat + t.instrument.release);
  return end;
}

std::vector<float> render(const Clip& clip) {
  std::vector<double> mix;
  // A fixed start and step give the same output on every run, while each voice gets its own noise
  // sequence.
  uint32_t seed = 12345;
  for (const Track& t : clip.tracks) {
    for (const Note& n : t.notes) {
      for (double f : n.frequencies) {
        addVoice(mix, clip, t.instrument, t.volume, n, f, seed += 7919);
        // A second, quieter voice slightly higher in pitch; 10 cents turns 440 Hz into about 442.5
        // Hz.
        if (t.instrument.detune > 0)
          addVoice(mix, clip, t.instrument, t.volume * 0.7, n,
                   f * std::pow(2.0, t.instrument.detune / 1200.0), seed += 7919);
      }
    }
  }
  const double rate = clip.sampleRate;
  const size_t length =
      clip.length > 0 ? static_cast<size_t>(std::llround(clip.length * 60.0 / clip.tempo * rate))
                      : mix.size();
  if (clip.echoMix > 0 && clip.echoDelay > 0) {
    const size_t delay =
        static_cast<size_t>(std::llround(clip.echoDelay * 60.0 / clip.tempo * rate));
    // Let the echoes ring out (a few repeats) before folding a loop's tail round.
    const size_t tail = delay * 6;
    mix.resize(std::max(mix.size(), length) + tail, 0.0);
    std::vector<double> wet(mix.size(), 0.0);
    // Each echo feeds the next: with feedback 0.3 a click returns at 1, 0.3 and 0.09 of its level,
    // before the mix factor. The dry mix must stay untouched until this loop is done.
    for (size_t i = delay; i < mix.size(); ++i)
      wet[i] = (mix[i - delay] + wet[i - delay] * clip.echoFeedback);
    for (size_t i = 0; i < mix.size(); ++i) mix[i] += wet[i] * clip.echoMix;
  }
  if (mix.size() < length) mix.resize(length, 0.0);
  std::vector<double> out(mix.begin(), mix.begin() + static_cast<std::ptrdiff_t>(length));
  if (clip.loop && length > 0) {
    // The modulo lets a tail longer than the clip wrap more than once: with a length of 100,
    // sample 250 lands on 50.
    for (size_t i = length; i < mix.size(); ++i) out[i % length] += mix[i];
  } else if (!clip.loop) {
    out.assign(mix.begin(), mix.end());
  }
  // Measured after echo and folding, which can both raise the level. The loudest sample ends up at
  // gain, and a silent mix gets scale 0 instead of a division by zero.
  double peak = 0;
  for (double s : out) peak = std::max(peak, std::abs(s));
  const double scale = peak > 0 ? clip.gain / peak : 0;
  std::vector<float> samples(out.size());
  for (size_t i = 0; i < out.size(); ++i) samples[i] = static_cast<float>(out[i] * scale);
  if (!clip.loop && !samples.empty()) {
    // A short fade at the end so a one-shot never clicks.
    const size_t fade = std::min<size_t>(samples.size(), static_cast<size_t>(rate * 0.01));
    // Runs backwards from the last sample, which becomes 0. Loops are left out because a fade
    // would be heard as a dip at the seam.
    for (size_t i = 0; i < fade; ++i)
      samples[samples.size() - 1 - i] *= static_cast<float>(i) / fade;
  }
  return samples;
}

bool writeWav(const std::string& path, const std::vector<float>& samples, int sampleRate) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // WAV numbers are little-endian, so bytes are written lowest first whatever the host's order.
  auto u32 = [&](uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16),
                                static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
  };
  auto u16 = [&](uint16_t v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
  };
  const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  // This size leaves out the first 8 bytes of the file: 100 samples make 200 data bytes and a
  // value of 236.
  u32(36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<uint32_t>(sampleRate));
  u32(static_cast<uint32_t>(sampleRate) * 2);
  u16(2);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(bytes);
  for (float s : samples) {
    // The clamp keeps the rounded value inside 16 bits; full scale is 32767 in both directions.
    const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    u16(static_cast<uint16_t>(static_cast<int16_t>(v)));
  }
  // The error flag must be read before the stream is closed. fclose stands first in the next test
  // so that it runs even after a failed write, and it can itself fail while flushing.
  const bool ok = std::ferror(f) == 0;
  return std::fclose(f) == 0 && ok;
}

}  // namespace synth
