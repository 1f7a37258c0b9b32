#pragma once
// A small music synthesizer for the game's clips. A clip is described in JSON:
//
//   {"tempo": 100, "length": 32, "loop": true, "gain": 0.5,
//    "echo": {"delay": 0.75, "feedback": 0.3, "mix": 0.25},
//    "instruments": {"bass": {"wave": "triangle", "attack": 0.01, "decay": 0.2,
//                             "sustain": 0.6, "release": 0.1, "volume": 0.5}},
//    "tracks": [{"instrument": "bass", "notes": "C2/2 G2 A2/1 r F2+C3/3", "repeat": 2}]}
//
// Notes are "PITCH/BEATS" separated by spaces; the length may be left out to repeat the
// previous one; "r" is a rest; "C4+E4+G4" is a chord. Instruments: wave (sine, triangle,
// square, saw, noise), harmonics (sine partials, instead of the wave), duty (square),
// attack, decay, sustain, release (seconds; sustain is a level), volume, cutoff (low-pass
// Hz), slide (semitones over the note), vibrato [Hz, semitones], detune (cents, a second
// voice). Tracks may also give volume, transpose (semitones) and at (start beat).
// A looping clip is exactly `length` beats long and what rings past its end wraps round
// to its start, so it loops without a seam.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace synth {

struct Instrument {
  enum class Wave { Sine, Triangle, Square, Saw, Noise };
  Wave wave = Wave::Sine;
  std::vector<double> harmonics;
  double duty = 0.5;
  double attack = 0.01, decay = 0.1, sustain = 0.7, release = 0.1;
  double volume = 0.5;
  double cutoff = 0;
  double slide = 0;
  double vibratoRate = 0, vibratoDepth = 0;
  double detune = 0;
};

struct Note {
  double start = 0;   // beats
  double length = 1;  // beats
  std::vector<double> frequencies;
};

struct Track {
  Instrument instrument;
  double volume = 1;
  std::vector<Note> notes;
};

struct Clip {
  int sampleRate = 22050;
  double tempo = 120;  // beats per minute
  double length = 0;   // beats; 0: up to the end of the last note
  bool loop = false;
  double gain = 0.7;                                    // the loudest sample
  double echoDelay = 0, echoFeedback = 0, echoMix = 0;  // delay in beats
  std::vector<Track> tracks;
};

// Throws std::runtime_error saying what is wrong (and in which track or instrument).
Clip parseClip(const nlohmann::json& j);
// "A4" -> 440 Hz; throws on a bad name.
double noteFrequency(const std::string& name);
// Mono samples in [-1, 1].
std::vector<float> render(const Clip& clip);
// How long the clip sounds, in seconds: a looping clip its length; any other until its
// last note has died away (its echo left aside).
double seconds(const Clip& clip);
// 16-bit mono PCM. False when the file cannot be written.
bool writeWav(const std::string& path, const std::vector<float>& samples, int sampleRate);

}  // namespace synth
