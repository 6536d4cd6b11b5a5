/*
 * Tests synthesised sound by measuring the samples it yields. A chained description of tones,
 * noise, notes and rests is rendered to raw floats or to a clip, and the result is judged by zero
 * crossings for pitch, by the largest magnitude for level, and by a small Fourier transform for
 * energy folded back from above half the rate. Times in seconds become sample positions through
 * one rounding helper, so windows and expected lengths agree. Apart from one test that mixes
 * through a World, the cases need no audio system.
 */
#include "engine/audio/synth.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audio_fixture.h"

using namespace eng;
using audiotest::LogCapture;

namespace {

constexpr int kRate = Synth::kDefaultRate;

// Counts sign changes within [from, to), two for each cycle of a plain wave. Zero counts as
// positive, so silence gives 0. The pair that straddles `from` is left out, and `to` is clamped,
// so the default reaches the end.
int ZeroCrossings(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
  to = std::min(to, s.size());
  int n = 0;
  for (size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
  return n;
}

// Largest magnitude in [from, to); an empty range gives 0, so an upper bound checked on one passes
// without testing anything.
float Peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
  to = std::min(to, s.size());
  float p = 0;
  for (size_t i = from; i < to; ++i) p = std::max(p, std::abs(s[i]));
  return p;
}

// Rounds rather than truncates: 0.15f is not exactly 0.15, and a product just under a whole number
// would lose a sample.
size_t At(double seconds) { return size_t(std::llround(seconds * kRate)); }

}  // namespace

TEST(Synth, DescriptionsHaveTheirLength) {
  const struct {
    const char* what;
    Synth synth;
    float seconds;
  } cases[] = {
      {"tone", Synth::Tone(Wave::Square, 440, 880, 0.15f), 0.15f},
      {"notes and rests", Synth::Notes(Wave::Sine, 0.1f, "C4 - E4:2"), 0.4f},
      {"then with a gap", Synth::Tone(Wave::Sine, 440, 0.2f).Then(Synth::Noise(0.1f), 0.05f), 0.35f},
      {"layer past the end", Synth::Tone(Wave::Sine, 440, 0.2f).Layer(Synth::Tone(Wave::Saw, 220, 0.2f), 0.3f),
       0.5f},
      {"layer inside", Synth::Tone(Wave::Sine, 440, 0.5f).Layer(Synth::Noise(0.1f), 0.1f), 0.5f},
      {"repeat", Synth::Notes(Wave::Triangle, 0.05f, "A4 B4 -").Repeat(3), 0.45f},
      {"trailing rest", Synth::Tone(Wave::Sine, 440, 0.1f).Then(Synth::Rest(0.2f)), 0.3f},
      {"nonsense length", Synth::Tone(Wave::Sine, 440, -1.0f), 0.0f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(c.synth.Duration(), c.seconds, 1e-6) << c.what;
    auto clip = c.synth.Render(c.what);
    ASSERT_TRUE(clip) << c.what;
    EXPECT_EQ(clip->Frames(), At(c.seconds)) << c.what;
    EXPECT_NEAR(clip->Length(), c.seconds, 1.0 / kRate) << c.what;
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_EQ(clip->SampleRate(), kRate);
  }
  EXPECT_EQ(Synth::Tone(Wave::Sine, 440, 0.5f).Render("r", 22050)->Frames(), 11025u);
}

TEST(Synth, WavesHaveTheirFrequencyAndPeak) {
  const struct {
    Wave wave;
    float fromHz, toHz, volume;
    Sweep sweep;
    // The integral of the frequency over the second. For the exponential glide that is (880 - 440)
    // / ln 2, about 634.8, against 660 for the linear one.
    double cycles;  // over one second
  } cases[] = {
      {Wave::Sine, 440, 440, 0.5f, Sweep::Linear, 440},
      {Wave::Square, 220, 220, 0.3f, Sweep::Linear, 220},
      {Wave::Triangle, 330, 330, 0.8f, Sweep::Linear, 330},
      {Wave::Saw, 550, 550, 0.6f, Sweep::Linear, 550},
      {Wave::Sine, 440, 880, 1.0f, Sweep::Linear, 660},                      // mean of the glide
      {Wave::Sine, 440, 880, 1.0f, Sweep::Exponential, 440 / std::log(2.0)},  // log-frequency glide
      {Wave::Square, 1000, 200, 0.4f, Sweep::Linear, 600},
  };
  for (const auto& c : cases) {
    const auto s = Synth::Tone(c.wave, c.fromHz, c.toHz, 1.0f).Curve(c.sweep).Volume(c.volume).RenderSamples();
    ASSERT_EQ(s.size(), size_t(kRate));
    EXPECT_NEAR(ZeroCrossings(s), 2 * c.cycles, 3) << int(c.wave) << " " << c.fromHz << "->" << c.toHz;
    EXPECT_NEAR(Peak(s), c.volume, 0.03f * c.volume) << int(c.wave) << " " << c.fromHz;
  }
}

TEST(Synth, SweepGlidesFromStartToEnd) {
  const auto s = Synth::Tone(Wave::Sine, 200, 2000, 1.0f).RenderSamples();
  // Tenth of a second at each end: about 209 Hz, then about 1991 Hz.
  EXPECT_NEAR(ZeroCrossings(s, 0, At(0.1)), 2 * 0.1 * 290, 4);
  // The mean pitch of a linear glide over a window is its pitch at the middle: 200 + 1800 * 0.95 =
  // 1910 Hz here, so 191 cycles and 382 crossings. The first window's middle, 0.05 s, gives 290 Hz
  // and 58 crossings.
  EXPECT_NEAR(ZeroCrossings(s, At(0.9), At(1.0)), 2 * 0.1 * 1910, 4);
}

TEST(Synth, EnvelopeShapesTheLevel) {
  // 0.1 s attack, 0.1 s decay to 0.5, sustain, 0.2 s release, on a 1 s tone.
  const auto s = Synth::Tone(Wave::Sine, 1000, 1.0f).Envelope(0.1f, 0.1f, 0.5f, 0.2f).RenderSamples();
  // After 0.01 s of a 0.1 s attack the level has reached a tenth.
  EXPECT_LT(Peak(s, 0, At(0.01)), 0.11f) << "starts from silence";
  EXPECT_NEAR(Peak(s, At(0.095), At(0.105)), 1.0f, 0.02f) << "top of the attack";
  EXPECT_NEAR(Peak(s, At(0.3), At(0.8)), 0.5f, 0.01f) << "sustain level";
  // The release runs from 0.8 s to 1 s, so 0.9 s is half of 0.5. The window is 1 ms, one whole
  // cycle at 1000 Hz, so it is sure to contain a crest.
  EXPECT_NEAR(Peak(s, At(0.8995), At(0.9005)), 0.25f, 0.01f) << "half way through the release";
  EXPECT_LT(Peak(s, At(0.995), s.size()), 0.03f) << "ends in silence";

  // Stages longer than the note shrink together instead of cutting it off.
  const auto shortNote = Synth::Tone(Wave::Sine, 1000, 0.1f).Envelope(0.2f, 0, 1, 0.2f).RenderSamples();
  // The stages ask for 0.4 s in a 0.1 s note, so each shrinks to a quarter, 0.05 s. An unscaled
  // 0.2 s attack would get no higher than 0.5.
  EXPECT_NEAR(Peak(shortNote), 1.0f, 0.02f);
  EXPECT_LT(Peak(shortNote, shortNote.size() - 20, shortNote.size()), 0.02f);
}

TEST(Synth, NotesSequenceAtTheirPitches) {
  const auto s = Synth::Notes(Wave::Sine, 0.25f, "A4 - A5 C4").RenderSamples();
  ASSERT_EQ(s.size(), At(1.0));
  EXPECT_NEAR(ZeroCrossings(s, 0, At(0.25)), 2 * 0.25 * 440, 3);
  EXPECT_EQ(Peak(s, At(0.25), At(0.5)), 0.0f) << "the rest is silent";
  EXPECT_NEAR(ZeroCrossings(s, At(0.5), At(0.75)), 2 * 0.25 * 880, 3);
  EXPECT_NEAR(ZeroCrossings(s, At(0.75), At(1.0)), 2 * 0.25 * 261.63, 3);
  EXPECT_LT(std::abs(s[At(0.25) - 1]), 0.05f) << "each note fades out instead of clicking";
}

// Pitches are equal-tempered from A4 = 440: C4 lies nine semitones below, 440 * 2^(-9/12) =
// 261.626. A malformed name gives 0, and so does the rest's dash, so the result alone can't tell a
// rest from a typo.
TEST(Synth, NoteNames) {
  const struct {
    const char* name;
    float hz;
  } cases[] = {{"A4", 440},     {"a4", 440},     {"A5", 880},      {"C4", 261.626f}, {"C#4", 277.183f},
               {"Db4", 277.183f}, {"Bb3", 233.082f}, {"E2", 82.407f}, {"H4", 0},        {"A", 0},
               {"C#", 0},       {"A10", 0},      {"A4x", 0},       {"", 0},          {"-", 0}};
  for (auto [name, hz] : cases) EXPECT_NEAR(Synth::NoteHz(name), hz, 0.01f) << name;
}

TEST(Synth, BadNotesAreLoggedAndKeptAsRests) {
  // Must exist before Notes is called, since the messages are expected before anything is
  // rendered.
  LogCapture log;
  const Synth s = Synth::Notes(Wave::Sine, 0.1f, "A4 Q9 A4:0 A4:x");
  // Four entries of one step each: a bad length such as ":0" or ":x" falls back to a single step.
  EXPECT_NEAR(s.Duration(), 0.4f, 1e-6) << "the rhythm survives a typo";
  EXPECT_TRUE(log.Has("Q9"));
  EXPECT_TRUE(log.Has("A4:0"));
  EXPECT_TRUE(log.Has("A4:x"));
  const auto samples = s.RenderSamples();
  EXPECT_EQ(Peak(samples, At(0.1), At(0.2)), 0.0f);
}

TEST(Synth, NoiseIsBoundedRepeatableAndFilterable) {
  const auto a = Synth::Noise(0.5f).Volume(0.5f).RenderSamples();
  const auto b = Synth::Noise(0.5f).Volume(0.5f).RenderSamples();
  EXPECT_EQ(a, b) << "the same description gives the same clip on every start";
  EXPECT_LE(Peak(a), 0.5f);
  EXPECT_GT(Peak(a), 0.45f);
  double sq = 0;
  for (float v : a) sq += double(v) * v;
  // The RMS of values spread evenly over [-p, p] is p / sqrt(3), here about 0.289.
  EXPECT_NEAR(std::sqrt(sq / a.size()), 0.5 / std::sqrt(3.0), 0.01) << "white noise fills its range evenly";

  const auto dark = Synth::Noise(0.5f).LowPass(500).RenderSamples();
  EXPECT_LT(ZeroCrossings(dark), ZeroCrossings(a) / 4) << "low-passed noise rumbles";

  const auto twice = Synth::Noise(0.1f).Repeat(2).RenderSamples();
  // Repeat plays the same noise again, sample for sample, instead of drawing new values.
  EXPECT_TRUE(std::equal(twice.begin(), twice.begin() + At(0.1), twice.begin() + At(0.1)));
  const auto layered = Synth::Noise(0.1f).Layer(Synth::Noise(0.1f)).Volume(0.5f).RenderSamples();
  EXPECT_GT(Peak(layered), 0.55f) << "two layered bursts are different noise, not one doubled";
}

TEST(Synth, LayersAddAndLoudMixesAreScaledToFit) {
  // Two in-phase sines of 0.4 sum to 0.8.
  const auto sum = Synth::Tone(Wave::Sine, 500, 0.2f).Volume(0.4f)
                       .Layer(Synth::Tone(Wave::Sine, 500, 0.2f).Volume(0.4f)).RenderSamples();
  EXPECT_NEAR(Peak(sum), 0.8f, 0.01f);
  // Three squares of 0.8 would reach 2.4: scaled to full scale, not clipped flat.
  Synth loud = Synth::Tone(Wave::Square, 300, 0.2f).Volume(0.8f);
  // Layer changes `loud` itself, so its result can be dropped. Each layer brings its own volume.
  loud.Layer(Synth::Tone(Wave::Square, 300, 0.2f).Volume(0.8f)).Layer(Synth::Tone(Wave::Square, 300, 0.2f).Volume(0.8f));
  const auto s = loud.RenderSamples();
  EXPECT_NEAR(Peak(s), 1.0f, 1e-6);
  EXPECT_NEAR(ZeroCrossings(s), 2 * 0.2 * 300, 2);
}

TEST(Synth, RendersPlayableClips) {
  // Chosen before the World exists, so that its audio system can't start with another backend.
  AudioSystem::SetPreferredBackend(AudioBackend::Silent);
  World w;
  auto* src = w.CreateObject("s")->AddComponent<AudioSource>();
  auto clip = Synth::Tone(Wave::Square, 440, 0.3f).Volume(0.5f).Render("beep", AudioSystem::kSilentRate);
  src->PlayOneShot(clip);
  // Two floats for each of the 2048 frames requested.
  std::vector<float> out(2 * 2048);
  w.GetSystem<AudioSystem>().Mix(out.data(), 2048);
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::abs(v));
  EXPECT_NEAR(peak, 0.5f, 0.01f);
  LogCapture log;
  EXPECT_EQ(Synth::Tone(Wave::Sine, 440, 0.1f).Render("bad rate", 0), nullptr);
  EXPECT_TRUE(log.Has("bad rate"));
}

// A square at duty 0.1 that swung evenly about zero would average 0.1 - 0.9 = -0.8 of its volume.
// Centring shifts it instead: at volume 0.5 the levels become about 0.9 and -0.1, which keeps the
// full swing of 1.0.
TEST(Synth, EveryWaveIsCentredWhateverItsDuty) {
  const struct {
    Wave wave;
    float duty;
  } cases[] = {{Wave::Square, 0.5f}, {Wave::Square, 0.25f}, {Wave::Square, 0.1f}, {Wave::Square, 0.8f},
               {Wave::Saw, 0.5f},    {Wave::Triangle, 0.5f}, {Wave::Sine, 0.5f}};
  for (const auto& c : cases) {
    // 220 whole cycles, at half scale so that no peak is scaled down.
    const auto s = Synth::Tone(c.wave, 220, 1.0f).Duty(c.duty).Volume(0.5f).RenderSamples();
    double sum = 0;
    for (float v : s) sum += v;
    EXPECT_NEAR(sum / double(s.size()), 0.0, 1e-3) << "wave " << int(c.wave) << ", duty " << c.duty;
    const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
    EXPECT_NEAR(*hi - *lo, 1.0f, 0.05f) << "keeps its swing: wave " << int(c.wave) << ", duty " << c.duty << ": " << *lo << " to " << *hi;
  }
}

// Power of the harmonics a note really has, against everything else a tone holds
// (what folded back from above half the rate), over a raised-cosine-windowed tenth of a second.
double FoldedBackDb(const std::vector<float>& s, double hz) {
  const size_t n = size_t(kRate) / 10;  // 10 Hz bins
  std::vector<double> x(n), cosT(n), sinT(n);
  for (size_t i = 0; i < n; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n));
    x[i] = w * s[i + size_t(kRate) / 10];  // past the attack
    cosT[i] = std::cos(2 * M_PI * double(i) / double(n));
    sinT[i] = std::sin(2 * M_PI * double(i) / double(n));
  }
  double harmonic = 0, other = 0;
  for (size_t k = 1; k < n / 2; ++k) {
    double re = 0, im = 0;
    // `at` is i * k modulo n, stepped by addition, so one table of n sines and cosines serves
    // every bin.
    for (size_t i = 0, at = 0; i < n; ++i, at = (at + k) % n) re += x[i] * cosT[at], im -= x[i] * sinT[at];
    const double p = re * re + im * im;
    const double f = double(k) * kRate / double(n);
    // The nearest harmonic, with 30 Hz of slack for the window's spread. For 2790 Hz, the bin at
    // 5600 is 20 Hz from the second harmonic and counts as harmonic; 5620 is 40 Hz away and counts
    // as other. Requiring h >= 1 keeps bins below half the note out of the harmonics.
    const double h = std::round(f / hz);
    (h >= 1 && std::abs(f - h * hz) <= 30 ? harmonic : other) += p;
  }
  return 10 * std::log10(other / harmonic);
}

TEST(Synth, HighNotesDoNotFoldBack) {
  // A high note whose overtones go far past 24 kHz; what folds back lands between them.
  constexpr float kHz = 2790;
  const struct {
    Wave wave;
    float duty;
    // Upper limit for the folded share. A triangle's overtones fall with the square of their
    // number, a square's or saw's just in proportion to it, so the triangle has less to fold and a
    // stricter limit.
    double worstDb;
  } cases[] = {
      {Wave::Square, 0.5f, -22}, {Wave::Square, 0.25f, -22}, {Wave::Saw, 0.5f, -22}, {Wave::Triangle, 0.5f, -42}};
  for (const auto& c : cases) {
    // 0.3 s leaves a tenth of a second on either side of the stretch measured, clear of the tone's
    // start and end.
    const auto s = Synth::Tone(c.wave, kHz, 0.3f).Duty(c.duty).RenderSamples();
    const double folded = FoldedBackDb(s, kHz);
    EXPECT_LT(folded, c.worstDb) << "wave " << int(c.wave) << ", duty " << c.duty;
  }
}
