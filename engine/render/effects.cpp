/*
 * Simulates an emitter's particles: Emit adds births, while OnFrame ages, moves and removes the
 * living and then emits what the rate owes. Positions are in world space or the emitter's own
 * space, as worldSpace says, and WorldBounds converts the latter.
 */
#include "engine/render/effects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/bounds.h"
#include "engine/render/render_system.h"
#include "engine/time/time.h"

namespace eng {

namespace {
uint32_t gEmitterSeed = 0x9E3779B9u;
}

// Particles draw from their own generator: how many sparks fly must never shift the
// game's random sequence.
ParticleEmitter::ParticleEmitter() : seed_(gEmitterSeed += 0x6D2B79F5u) {}
// Live particles, the owed fraction and the playing state are not copied, and the copy gets a seed
// of its own.
ParticleEmitter::ParticleEmitter(const ParticleEmitter& o)
    : Component(o),
      rate(o.rate),
      lifetime(o.lifetime),
      speed(o.speed),
      spread(o.spread),
      size(o.size),
      endSize(o.endSize),
      startColor(o.startColor),
      endColor(o.endColor),
      gravity(o.gravity),
      emitBox(o.emitBox),
      maxParticles(o.maxParticles),
      playOnStart(o.playOnStart),
      worldSpace(o.worldSpace),
      material(o.material),
      seed_(gEmitterSeed += 0x6D2B79F5u) {}

float ParticleEmitter::Rand() {
  // xorshift32, uniform in [0, 1).
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  // The top 24 bits fit a float exactly, so the result cannot round up to 1.
  return float(seed_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleEmitter::Emit(int n) {
  // Room turns negative if maxParticles was lowered below the live count; the test below then
  // emits nothing.
  const int room = std::max(maxParticles, 0) - int(particles_.size());
  n = std::min(n, room);
  if (n <= 0) return;
  const Transform& t = transform();
  const vec3 origin = worldSpace ? t.Position() : vec3(0.0f);
  const quat rot = worldSpace ? t.Rotation() : kIdentityQuat;
  // Equal steps in z cover equal areas of a sphere, so z is drawn evenly between this cosine and
  // 1; drawing the angle evenly would crowd the axis.
  const float cosMax = std::cos(Clamp(spread, 0.0f, 180.0f) * kDeg2Rad);
  for (int i = 0; i < n; ++i) {
    // Uniform direction inside the cone around +Z.
    const float z = 1.0f - Rand() * (1.0f - cosMax);
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    const float a = 2.0f * kPi * Rand();
    const vec3 dir = rot * vec3(r * std::cos(a), r * std::sin(a), z);
    vec3 at = origin;
    if (emitBox.x != 0 || emitBox.y != 0 || emitBox.z != 0)
      at += rot * (emitBox * vec3(Rand() - 0.5f, Rand() - 0.5f, Rand() - 0.5f));
    particles_.push_back(Particle{at, dir * speed, 0.0f, std::max(lifetime, 1e-3f)});
  }
}

void ParticleEmitter::OnStart() {
  // Room for every particle up front: a burst in play never touches the heap.
  particles_.reserve(size_t(std::max(maxParticles, 0)));
  if (playOnStart) playing_ = true;
}

void ParticleEmitter::OnFrame() {
  const float dt = Time::DeltaTime();
  // Age and move; dead ones are swapped out.
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.life) {
      // The last particle now sits at i and has not been aged yet, so i must not advance.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    ++i;
  }
  if (playing_ && rate > 0) {
    // At rate 20 and 60 frames a second a third of a particle is owed per frame, giving one birth
    // about every third frame. Births refused for lack of room are dropped, not owed.
    carry_ += rate * dt;
    const int n = int(carry_);
    carry_ -= float(n);
    Emit(n);
  }
}

Bounds ParticleEmitter::WorldBounds() const {
  if (particles_.empty()) return Bounds{transform().Position(), vec3(0.0f)};
  vec3 mn = particles_[0].position, mx = mn;
  for (const Particle& p : particles_) {
    mn = glm::min(mn, p.position);
    mx = glm::max(mx, p.position);
  }
  const float pad = std::max(size, endSize);
  Bounds b = Bounds::FromMinMax(mn - pad, mx + pad);
  return worldSpace ? b : b.Transformed(transform().LocalToWorld());
}

void ParticleEmitter::OnEnable() { GetWorld().GetSystem<RenderSystem>().Add(this); }
void ParticleEmitter::OnDisable() {
  if (auto* rs = GetWorld().FindSystem<RenderSystem>()) rs->Remove(this);
}

}  // namespace eng
