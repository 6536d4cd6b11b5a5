/*
 * Synthesises the game's music and effects from tones, notes and noise, and hands them to the
 * sound manager. The whole set is made once, behind a shared future: start-up may begin it on
 * another thread, and Sounds() either waits for that work or does it on the spot. AssignSounds
 * then pairs clips with slots purely by position.
 */
#include "content/sounds.h"

#include <future>
#include <mutex>

#include "engine/audio/synth.h"
#include "services/sound/sound_manager.h"

using eng::Synth;
using eng::Wave;

namespace {

// The mix's balance: the music sits well under the effects (about -20 dBFS RMS on
// its own), the effects carry the play (the whole near -16 LUFS).
constexpr float kMusicLevel = 0.25f;
constexpr float kEffectsLevel = 1.0f;

// An effect's clip at the effects' level.
eng::AudioClipPtr Effect(Synth s, const char* name) { return s.Volume(kEffectsLevel).Render(name); }

// A bouncy loop in C major: lead, bass and a soft off-beat hat, eight bars.
eng::AudioClipPtr Background() {
  // The parts must come out equally long to loop cleanly: 32 lead notes of 0.15 s, 16 bass notes
  // of 0.3 s and 16 hat patterns of 0.3 s each make 4.8 s.
  const float step = 0.15f;
  Synth lead = Synth::Notes(Wave::Square,
                            step,
                            "C5 E5 G5 E5 C5 E5 G5 C6 "
                            "B4 D5 G5 D5 B4 D5 G5 B5 "
                            "A4 C5 E5 C5 A4 C5 E5 A5 "
                            "F4 A4 C5 A4 G4 B4 D5 G5");
  lead.Duty(0.25f).Volume(0.28f).LowPass(3500);  // bright enough to lead, not shrill
  Synth bass = Synth::Notes(Wave::Triangle, step * 2, "C3 C3 G2 G2 G2 G2 D3 D3 A2 A2 E3 E3 F2 F2 G2 G2");
  bass.Volume(0.5f);
  Synth hat = Synth::Rest(step);
  hat.Then(Synth::Noise(0.03f).LowPass(7000).Envelope(0.001f, 0.02f, 0, 0.005f).Volume(0.12f));
  // Rest 0.15, noise 0.03 and rest 0.12 add up to 0.3 s. A change to the noise's length has to be
  // made here too, or the hat drifts off the beat.
  hat.Then(Synth::Rest(step - 0.03f)).Repeat(16);
  lead.Layer(bass).Layer(hat);
  // Repeated after layering, so all three parts double together, to 9.6 s.
  lead.Repeat(2);
  return lead.Volume(kMusicLevel).Render("background");
}

eng::AudioClipPtr Button() {
  return Effect(Synth::Tone(Wave::Square, 1200, 900, 0.05f).Envelope(0.001f, 0.04f, 0, 0.005f).Volume(0.35f), "button");
}

eng::AudioClipPtr Coin() {
  Synth s = Synth::Tone(Wave::Square, 988, 0.06f);
  s.Then(Synth::Tone(Wave::Square, 1319, 0.14f)).Envelope(0.002f, 0.05f, 0.6f, 0.06f).Duty(0.3f).Volume(0.35f);
  return Effect(s, "coin");
}

eng::AudioClipPtr GameOver() {
  Synth s = Synth::Notes(Wave::Triangle, 0.22f, "G4 F#4 F4 E4:3");
  s.Layer(Synth::Notes(Wave::Square, 0.22f, "G3 F#3 F3 E3:3").Duty(0.4f).Volume(0.25f));
  return Effect(s.Volume(0.6f), "gameOver");
}

eng::AudioClipPtr Tick() {
  return Effect(Synth::Tone(Wave::Sine, 2200, 0.025f).Envelope(0.001f, 0.02f, 0, 0.003f).Volume(0.4f), "tick");
}

eng::AudioClipPtr Rewarded() {
  return Effect(Synth::Notes(Wave::Square, 0.08f, "C5 E5 G5 C6 E6 G6:3").Duty(0.3f).Volume(0.35f), "rewarded");
}

eng::AudioClipPtr Unlock() {
  // The number after a colon is a note's length in steps: the lead's 10 steps of 0.1 s and the
  // bass's 5 of 0.2 s both last one second.
  Synth s = Synth::Notes(Wave::Square, 0.1f, "G4 C5 E5 G5:2 E5 G5:4");
  s.Layer(Synth::Notes(Wave::Triangle, 0.2f, "C3 C3 G3 C4:2").Volume(0.5f));
  return Effect(s.Volume(0.4f), "unlock");
}

eng::AudioClipPtr HitCar() {
  Synth s = Synth::Noise(0.35f).LowPass(1200).Envelope(0.001f, 0.3f, 0, 0.04f);
  s.Layer(Synth::Tone(Wave::Saw, 160, 50, 0.3f).Envelope(0.001f, 0.25f, 0, 0.04f).Volume(0.6f));
  return Effect(s.Volume(0.7f), "hitCar");
}

eng::AudioClipPtr HitGold() {
  Synth s = Synth::Tone(Wave::Sine, 1568, 0.05f);
  s.Then(Synth::Tone(Wave::Sine, 2093, 0.12f)).Envelope(0.001f, 0.08f, 0.3f, 0.05f);
  // 3136 Hz is twice 1568, a faint octave above the first tone that brightens the strike.
  s.Layer(Synth::Tone(Wave::Square, 3136, 0.04f).Envelope(0.001f, 0.03f, 0, 0.01f).Volume(0.15f));
  return Effect(s.Volume(0.4f), "hitGold");
}

eng::AudioClipPtr Nitro() {
  // An exponential sweep covers equal ratios in equal times, so the rise sounds even: halfway from
  // 150 to 900 Hz it is near 367, not 525.
  Synth s = Synth::Tone(Wave::Saw, 150, 900, 0.7f).Curve(eng::Sweep::Exponential).LowPass(3000);
  s.Envelope(0.02f, 0.2f, 0.7f, 0.2f).Layer(Synth::Noise(0.7f).LowPass(2500).Envelope(0.05f, 0.3f, 0.4f, 0.2f).Volume(0.4f));
  return Effect(s.Volume(0.5f), "nitro");
}

eng::AudioClipPtr NitroReverse() {
  Synth s = Synth::Tone(Wave::Saw, 900, 150, 0.6f).Curve(eng::Sweep::Exponential).LowPass(2500);
  return Effect(s.Envelope(0.01f, 0.2f, 0.6f, 0.2f).Volume(0.45f), "nitroReverse");
}

eng::AudioClipPtr Jump() {
  return Effect(Synth::Tone(Wave::Square, 300, 750, 0.18f).Duty(0.35f).Envelope(0.002f, 0.12f, 0.3f, 0.04f).Volume(0.35f), "jump");
}

eng::AudioClipPtr Squeeze() {
  Synth s = Synth::Tone(Wave::Square, 420, 90, 0.22f).Duty(0.2f).Envelope(0.001f, 0.18f, 0.1f, 0.03f);
  s.Layer(Synth::Noise(0.15f).LowPass(1800).Envelope(0.001f, 0.12f, 0, 0.02f).Volume(0.5f));
  return Effect(s.Volume(0.5f), "squeeze");
}

eng::AudioClipPtr Wiuw() {
  Synth s = Synth::Tone(Wave::Sine, 500, 1400, 0.18f);
  // The second tone starts at the 1400 Hz where the first ends, so the pitch turns without a jump.
  s.Then(Synth::Tone(Wave::Sine, 1400, 350, 0.3f)).Envelope(0.01f, 0.1f, 0.8f, 0.1f);
  return Effect(s.Volume(0.45f), "Wiuw");
}

eng::AudioClipPtr Turn() {
  return Effect(Synth::Noise(0.16f).LowPass(1500).Envelope(0.03f, 0.08f, 0.2f, 0.05f).Volume(0.35f), "Turn");
}

eng::AudioClipPtr Rocket() {
  Synth s = Synth::Noise(0.9f).LowPass(900).Envelope(0.01f, 0.4f, 0.5f, 0.3f);
  s.Layer(Synth::Tone(Wave::Saw, 80, 40, 0.9f).LowPass(600).Envelope(0.01f, 0.5f, 0.3f, 0.3f).Volume(0.6f));
  s.Layer(Synth::Noise(0.25f).Envelope(0.001f, 0.2f, 0, 0.04f).Volume(0.5f));  // the blast
  return Effect(s.Volume(0.8f), "Rocket");
}

GameSounds Make() {
  GameSounds g;
  // The order is the manager's slot order, since AssignSounds goes by index alone; a clip added or
  // moved here must match its slot there.
  g.clips = {Background(), Button(), Coin(),   GameOver(), Tick(), Rewarded(),
             Unlock(),     HitCar(), HitGold(), Nitro(), NitroReverse(), Jump(), Squeeze(), Wiuw(), Turn(), Rocket()};
  return g;
}

}  // namespace

namespace {
std::once_flag gStarted;
std::shared_future<GameSounds> gSounds;

void Start(std::launch how) {
  // Only the first call takes effect, so a later deferred start cannot replace a background one
  // already begun. Sharing the future lets get() be called again and again.
  std::call_once(gStarted, [how] { gSounds = std::async(how, Make).share(); });
}
}  // namespace

#ifdef __EMSCRIPTEN__
// No threads in the page: the sounds are made where they are first needed.
void PrepareSoundsInBackground() {}
#else
void PrepareSoundsInBackground() { Start(std::launch::async); }
#endif

const GameSounds& Sounds() {
  Start(std::launch::deferred);  // made here and now unless a start-up began it
  // Blocks until the set is ready; a deferred start runs Make on this thread. The reference points
  // into the future's shared state, which gSounds keeps for the rest of the program.
  return gSounds.get();
}

void AssignSounds(Korvo::SoundManager& manager) {
  const GameSounds& s = Sounds();
  // Needs at least kSlotCount clips in the set. Nothing is rendered again for another manager,
  // which gets the same clips.
  for (int i = 0; i < Korvo::SoundManager::kSlotCount; ++i) manager.Slot(i)->clip = s.clips[size_t(i)];
}
