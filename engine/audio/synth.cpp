#include "engine/audio/synth.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>

#include "engine/app/log.h"

namespace eng {
namespace {

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
double Seconds(float s) { return std::isfinite(s) && s > 0 ? double(s) : 0.0; }

// Smooths the jump of a square or saw wave over one sample each side, which keeps
// high notes from folding back into audible whistles.
double PolyBlep(double t, double dt) {
  if (dt <= 0) return 0;
  // `dt` is the phase advance per sample. With dt = 0.1 the correction is -1 at t = 0, -0.25 at
  // 0.05 and 0 from 0.1 on; just before the wrap it rises towards +1.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

// Rounds a corner of the triangle the same way: the integral of the step's
// correction, for a slope that turns by one per sample. `x` is the distance from the
// corner in samples; it is 0 once the corner is more than a sample away.
double PolyBlamp(double x) {
  const double a = std::abs(x);
  if (a >= 1) return 0;
  const double b = 1 - a;
  return b * b * b / 6;
}

// Distance in samples from `phase` to `corner` on the cycle (the nearest way round).
double FromCorner(double phase, double corner, double dt) {
  double d = phase - corner;
  d -= std::round(d);
  return d / dt;
}

double WaveAt(Wave w, double phase, double dt, double duty) {
  switch (w) {
    case Wave::Sine: return std::sin(2 * std::numbers::pi * phase);
    case Wave::Triangle: {
      // Starts at 0 going up, like the sine, so tones begin without a jump. Its slope
      // turns by 8 cycles' worth (8 dt a sample) at the top and the bottom.
      double v = phase < 0.25 ? 4 * phase : phase < 0.75 ? 2 - 4 * phase : 4 * phase - 4;
      if (dt > 0 && dt < 0.5) {
        v -= 8 * dt * PolyBlamp(FromCorner(phase, 0.25, dt));
        v += 8 * dt * PolyBlamp(FromCorner(phase, 0.75, dt));
      }
      return v;
    }
    case Wave::Saw: {
      double p = phase + 0.5;  // starts at 0
      p -= std::floor(p);
      return 2 * p - 1 - PolyBlep(p, dt);
    }
    case Wave::Square: {
      double v = phase < duty ? 1.0 : -1.0;
      v += PolyBlep(phase, dt);
      double q = phase - duty + 1;
      q -= std::floor(q);
      v -= PolyBlep(q, dt);
      // A pulse of uneven duty sits off centre by (2 duty - 1); a constant offset is
      // no sound, only lost headroom, so the wave is centred on 0.
      return v - (2 * duty - 1);
    }
  }
  return 0;
}

// Small fixed generator so noise is the same on every start and never touches the
// game's own random sequence.
struct XorShift {
  // Must not be 0: the shifts would keep it at 0 and every sample would be -1.
  uint32_t s;
  float Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return float(s) * (2.0f / 4294967295.0f) - 1.0f;
  }
};

}  // namespace

Synth Synth::One(Part p) {
  Synth s;
  s.parts_.push_back(p);
  return s;
}

Synth Synth::Tone(Wave wave, float fromHz, float toHz, float seconds) {
  Part p;
  p.kind = Kind::Tone;
  p.wave = wave;
  p.fromHz = std::max(0.0f, Finite(fromHz, 0));
  p.toHz = std::max(0.0f, Finite(toHz, 0));
  p.length = Seconds(seconds);
  return One(p);
}

Synth Synth::Noise(float seconds) {
  Part p;
  p.kind = Kind::Noise;
  p.length = Seconds(seconds);
  return One(p);
}

// Makes no sound, but its length counts in Duration, so it spaces out what Then or Repeat adds.
Synth Synth::Rest(float seconds) {
  Part p;
  p.length = Seconds(seconds);
  return One(p);
}

// Reads a letter in either case, an optional '#' or lowercase 'b', and an octave from 0 to 9;
// anything else gives 0. Octaves begin at C. "A4" is 12 * 5 + 9 = 69, which is 440 Hz; "Bb3" is 12
// * 4 + 10 = 58, about 233 Hz.
float Synth::NoteHz(std::string_view name) {
  if (name.size() < 2) return 0;
  static constexpr int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const char letter = char(std::toupper(static_cast<unsigned char>(name[0])));
  if (letter < 'A' || letter > 'G') return 0;
  int semi = kSemis[letter - 'A'];
  size_t i = 1;
  if (name[i] == '#') ++semi, ++i;
  else if (name[i] == 'b') --semi, ++i;
  int octave = 0;
  const char* b = name.data() + i;
  const char* e = name.data() + name.size();
  if (b == e) return 0;
  auto [end, ec] = std::from_chars(b, e, octave);
  if (ec != std::errc{} || end != e || octave < 0 || octave > 9) return 0;
  const int midi = 12 * (octave + 1) + semi;
  return float(440.0 * std::pow(2.0, (midi - 69) / 12.0));
}

// Tokens are separated by white space: a note or "-" for a rest, with an optional ":steps" from 1
// to 64. With steps of 0.1 s, "C4:2 - E4" plays C4 from 0 to 0.2 and E4 from 0.3 to 0.4. A bad
// token still takes up its time, so later notes stay in place.
Synth Synth::Notes(Wave wave, float stepSeconds, std::string_view notes) {
  Synth s;
  const double step = Seconds(stepSeconds);
  double t = 0;
  size_t i = 0;
  while (i < notes.size()) {
    while (i < notes.size() && std::isspace(static_cast<unsigned char>(notes[i]))) ++i;
    size_t j = i;
    while (j < notes.size() && !std::isspace(static_cast<unsigned char>(notes[j]))) ++j;
    if (j == i) break;
    std::string_view tok = notes.substr(i, j - i);
    i = j;

    int steps = 1;
    if (const size_t colon = tok.find(':'); colon != std::string_view::npos) {
      std::string_view n = tok.substr(colon + 1);
      auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), steps);
      if (ec != std::errc{} || end != n.data() + n.size() || steps < 1 || steps > 64) {
        LogError("synth: bad length in note '%.*s'; one step used", int(tok.size()), tok.data());
        // Parsing may already have stored a number, as the 4 in ":4x".
        steps = 1;
      }
      tok = tok.substr(0, colon);
    }
    Part p;
    p.start = t;
    p.length = step * steps;
    if (tok != "-") {
      const float hz = NoteHz(tok);
      if (hz > 0) {
        p.kind = Kind::Tone;
        p.wave = wave;
        p.fromHz = p.toHz = hz;
        p.attack = 0.005f;
        // Short notes get a shorter fade: 0.015 s for a note of 0.05 s, and 0.03 s from 0.1 s
        // upwards.
        p.release = float(std::min(0.03, p.length * 0.3));
      } else {
        LogError("synth: '%.*s' is not a note; kept as a rest", int(tok.size()), tok.data());
      }
    }
    s.parts_.push_back(p);
    t += p.length;
  }
  return s;
}

Synth& Synth::Envelope(float attack, float decay, float sustain, float release) {
  for (Part& p : parts_) {
    p.attack = float(Seconds(attack));
    p.decay = float(Seconds(decay));
    p.sustain = std::clamp(Finite(sustain, 1), 0.0f, 1.0f);
    p.release = float(Seconds(release));
  }
  return *this;
}

Synth& Synth::Volume(float gain) {
  const float g = std::max(0.0f, Finite(gain, 0));
  // Multiplies, so repeated calls add up, whereas the other modifiers replace the earlier value.
  for (Part& p : parts_) p.gain *= g;
  return *this;
}

Synth& Synth::Duty(float duty) {
  const float d = std::clamp(Finite(duty, 0.5f), 0.01f, 0.99f);
  for (Part& p : parts_) p.duty = d;
  return *this;
}

Synth& Synth::Curve(Sweep sweep) {
  for (Part& p : parts_) p.sweep = sweep;
  return *this;
}

Synth& Synth::LowPass(float hz) {
  const float f = std::max(0.0f, Finite(hz, 0));
  for (Part& p : parts_) p.lowPassHz = f;
  return *this;
}

Synth& Synth::Layer(const Synth& other, float at) {
  const double offset = Seconds(at);
  for (Part p : other.parts_) {
    p.start += offset;
    // The part count goes into the seed so that layered copies of one noise differ; identical ones
    // would only add up to a louder copy.
    p.seed = p.seed * 2654435761u + uint32_t(parts_.size()) + 1;
    parts_.push_back(p);
  }
  return *this;
}

Synth& Synth::Then(const Synth& other, float gap) {
  return Layer(other, float(Duration() + Seconds(gap)));
}

Synth& Synth::Repeat(int times) {
  if (times <= 1) return *this;
  const double d = Duration();
  // Length and parts are taken before anything is appended. Three times a 0.5 s sound puts the
  // copies at 0.5 and 1.0.
  const std::vector<Part> once = parts_;
  parts_.reserve(once.size() * size_t(times));
  for (int k = 1; k < times; ++k)
    for (Part p : once) {
      p.start += d * k;  // noise keeps its seed: repeats sound the same
      parts_.push_back(p);
    }
  return *this;
}

float Synth::Duration() const {
  double d = 0;
  // The latest end counts, not the sum, since parts may overlap.
  for (const Part& p : parts_) d = std::max(d, p.start + p.length);
  return float(d);
}

void Synth::RenderPart(const Part& p, int rate, std::vector<float>& out) const {
  if (p.kind == Kind::Rest || p.gain <= 0) return;
  const int64_t first = std::llround(p.start * rate);
  // Start and length are rounded separately and can overshoot the buffer: half a frame each rounds
  // to 1 + 1, while the whole sound is 1 frame long.
  const int64_t count = std::min<int64_t>(std::llround(p.length * rate), int64_t(out.size()) - first);
  if (count <= 0) return;

  // Envelope stages shrink together when they do not fit the part.
  double a = p.attack, d = p.decay, r = p.release;
  // Attack, decay and release of 0.1, 0.05 and 0.05 s in a part of 0.1 s are each halved.
  if (a + d + r > p.length && a + d + r > 0) {
    const double k = p.length / (a + d + r);
    a *= k, d *= k, r *= k;
  }
  const double sustain = p.sustain;
  auto before = [&](double t) {  // attack, decay, sustain
    // A stage of zero length fails its test, so it is skipped and never divided by.
    if (t < a) return t / a;
    if (t < a + d) return 1.0 - (1.0 - sustain) * (t - a) / d;
    return sustain;
  };
  const double releaseAt = p.length - r;
  const double releaseFrom = r > 0 ? before(releaseAt) : 0.0;

  // A frequency ratio needs both ends above 0; otherwise the sweep is linear. Halfway from 200 to
  // 800 Hz is 400 exponentially and 500 linearly.
  const bool exponential = p.sweep == Sweep::Exponential && p.fromHz > 0 && p.toHz > 0;
  const double ratio = exponential ? p.toHz / p.fromHz : 1.0;
  // An alpha of 1 makes both filter stages below pass the signal through unchanged.
  const double alpha = p.lowPassHz > 0 ? 1.0 - std::exp(-2 * std::numbers::pi * p.lowPassHz / rate) : 1.0;
  XorShift noise{p.seed ? p.seed * 747796405u + 2891336453u : 1u};
  if (!noise.s) noise.s = 1;

  double phase = 0, lp1 = 0, lp2 = 0;
  for (int64_t n = 0; n < count; ++n) {
    const double t = double(n) / rate;
    const double u = p.length > 0 ? t / p.length : 0;
    double v;
    if (p.kind == Kind::Noise) {
      v = noise.Next();
    } else {
      const double hz = exponential ? p.fromHz * std::pow(ratio, u) : p.fromHz + (p.toHz - p.fromHz) * u;
      const double dt = hz / rate;
      v = WaveAt(p.wave, phase, dt, p.duty);
      // Phase is accumulated step by step, so a changing frequency bends the wave without a jump.
      phase += dt;
      phase -= std::floor(phase);
    }
    const double env = t >= releaseAt && r > 0 ? releaseFrom * (p.length - t) / r : before(t);
    v *= env * p.gain;
    lp1 += alpha * (v - lp1);
    lp2 += alpha * (lp1 - lp2);
    out[size_t(first + n)] += float(lp2);
  }
}

std::vector<float> Synth::RenderSamples(int sampleRate) const {
  if (sampleRate <= 0) {
    LogError("synth: sample rate %d is not positive", sampleRate);
    return {};
  }
  std::vector<float> out(size_t(std::llround(double(Duration()) * sampleRate)), 0.0f);
  for (const Part& p : parts_) RenderPart(p, sampleRate, out);
  float peak = 0;
  for (float s : out) peak = std::max(peak, std::abs(s));
  // Scaling the whole buffer keeps the wave's shape and the balance between parts; quieter sounds
  // are not raised.
  if (peak > 1) {
    const float k = 1 / peak;
    for (float& s : out) s *= k;
  }
  return out;
}

std::shared_ptr<AudioClip> Synth::Render(std::string name, int sampleRate) const {
  if (sampleRate <= 0) {
    LogError("synth: clip '%s' asks for sample rate %d", name.c_str(), sampleRate);
    return nullptr;
  }
  return AudioClip::Create(std::move(name), RenderSamples(sampleRate), 1, sampleRate);
}

}  // namespace eng
