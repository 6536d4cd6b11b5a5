#pragma once
// Camera effects and particles.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/material.h"

namespace eng {

// Full-screen motion blur on the camera of the same object: each frame is blended
// with the previous result, so moving things leave a trail. Switch it with
// SetEnabled; it starts afresh each time it is switched on.
class MotionBlur : public Component {
 public:
  // Share of the previous frame kept in each new one, 0 (off) .. 0.95.
  float amount = 0.6f;
  void OnEnable() override { restart = true; }
  bool restart = true;  // the renderer starts the trail again from the next picture
};

// Billboard particles: quads that always face the camera, emitted from the object's
// position in a cone around its +Z, fading from startColor to endColor.
class ParticleEmitter : public Component {
 public:
  ParticleEmitter();
  ParticleEmitter(const ParticleEmitter& o);

  float rate = 20.0f;            // particles per second while playing
  float lifetime = 1.0f;         // seconds
  float speed = 3.0f;            // units per second at birth
  float spread = 25.0f;          // half-angle of the emission cone, degrees
  float size = 0.3f;             // world units, start
  float endSize = 0.1f;          // world units, at death
  vec4 startColor{1.0f, 0.9f, 0.4f, 1.0f};
  vec4 endColor{1.0f, 0.3f, 0.1f, 0.0f};
  vec3 gravity{0.0f, -4.0f, 0.0f};
  // Births spread over a box of this size around the emitter (its own axes); zero:
  // all from its position.
  vec3 emitBox{0.0f};
  int maxParticles = 500;
  bool playOnStart = true;
  bool worldSpace = true;        // particles stay where they were born as the emitter moves
  MaterialPtr material;          // unlit, blended; made on first use when absent

  void Play() { playing_ = true; }
  void Stop() { playing_ = false; }  // live particles finish their lives
  void Clear() { particles_.clear(); }
  bool IsPlaying() const { return playing_; }
  // Emits n particles at once, playing or not (capped by maxParticles).
  void Emit(int n);
  size_t ParticleCount() const { return particles_.size(); }

  struct Particle {
    vec3 position, velocity;
    float age, life;
  };
  const std::vector<Particle>& Particles() const { return particles_; }
  // Bounds of the live particles in world space.
  struct Bounds WorldBounds() const;

  void OnStart() override;
  void OnFrame() override;
  void OnEnable() override;
  void OnDisable() override;

  int32_t renderIndex = -1;

 private:
  float Rand();
  std::vector<Particle> particles_;
  float carry_ = 0.0f;  // fraction of a particle owed from the last frame
  uint32_t seed_;
  bool playing_ = false;
};

}  // namespace eng
