#pragma once
// Clips made from a description instead of files.
//
//   auto coin = Synth::Tone(Wave::Square, 988, 0.06f)
//                   .Then(Synth::Tone(Wave::Square, 1319, 0.12f))
//                   .Envelope(0.002f, 0.03f, 0.6f, 0.05f).Volume(0.4f)
//                   .Render("coin");
//   auto crash = Synth::Noise(0.4f).LowPass(900).Envelope(0, 0.35f, 0, 0).Render("crash");
//   auto tune  = Synth::Notes(Wave::Triangle, 0.15f, "C5 E5 G5 E5 F5:2 D5:2")
//                   .Layer(Synth::Notes(Wave::Square, 0.3f, "C3 C3 F2 G2").Volume(0.3f))
//                   .Repeat(4).Render("music");
//
// A description is a list of parts (a tone, a noise burst or a rest), each with its
// start time, length, envelope, gain and filter. The shaping calls (Envelope, Volume,
// Duty, Curve, LowPass) apply to every part described so far, so call them on a note
// or a phrase before composing it with others. Rendering is deterministic: the same
// description always gives the same samples.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace eng {

enum class Wave { Sine, Square, Triangle, Saw };
// How a tone glides from its start to its end frequency.
enum class Sweep { Linear, Exponential };

class Synth {
 public:
  // The rate the mixer asks the sound device for, so that clips play as rendered.
  static constexpr int kDefaultRate = 48000;

  // A tone of `seconds` whose pitch glides from `fromHz` to `toHz`.
  static Synth Tone(Wave wave, float fromHz, float toHz, float seconds);
  static Synth Tone(Wave wave, float hz, float seconds) { return Tone(wave, hz, hz, seconds); }
  // White noise.
  static Synth Noise(float seconds);
  static Synth Rest(float seconds);
  // Notes one after another, `stepSeconds` each, written as "C4 D#4 Bb3 - G4:2":
  // a letter, an optional # or b, an octave; "-" is a rest; ":N" holds for N steps.
  // Notes get a short attack and release so they do not click; Envelope overrides it.
  // A token that is not a note is logged and kept as a rest.
  static Synth Notes(Wave wave, float stepSeconds, std::string_view notes);
  // Frequency of a note name ("A4" = 440 Hz); 0 when the name is not a note.
  static float NoteHz(std::string_view name);

  // Attack, decay and release in seconds, sustain as a level 0-1. When they do not
  // fit in a part they shrink in proportion.
  Synth& Envelope(float attack, float decay, float sustain, float release);
  Synth& Volume(float gain);  // multiplies
  // High fraction of a square wave's cycle (0.5 = even). Every wave is centred on 0
  // and band-limited, whatever its duty and pitch.
  Synth& Duty(float duty);
  Synth& Curve(Sweep sweep);
  // Two-pole low-pass at `hz` (0 turns it off): darker noise, softer edges.
  Synth& LowPass(float hz);

  // Plays `other` together with this, starting `at` seconds in.
  Synth& Layer(const Synth& other, float at = 0);
  // Plays `other` after everything described so far (and `gap` seconds of silence).
  Synth& Then(const Synth& other, float gap = 0);
  // The whole description `times` times in a row.
  Synth& Repeat(int times);

  float Duration() const;
  // Mono samples. A mix whose peak would go past 1 is scaled down to fit.
  std::vector<float> RenderSamples(int sampleRate = kDefaultRate) const;
  std::shared_ptr<AudioClip> Render(std::string name, int sampleRate = kDefaultRate) const;

 private:
  enum class Kind : uint8_t { Tone, Noise, Rest };
  struct Part {
    Kind kind = Kind::Rest;
    Wave wave = Wave::Sine;
    Sweep sweep = Sweep::Linear;
    double fromHz = 0, toHz = 0;
    double start = 0, length = 0;
    float attack = 0, decay = 0, sustain = 1, release = 0;
    float gain = 1, duty = 0.5f, lowPassHz = 0;
    uint32_t seed = 1;
  };
  static Synth One(Part p);
  void RenderPart(const Part& p, int rate, std::vector<float>& out) const;

  std::vector<Part> parts_;
};

}  // namespace eng
