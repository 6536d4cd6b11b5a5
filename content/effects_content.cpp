#include "content/effects_content.h"

#include "content/asset_cache.h"
#include "engine/core/world.h"
#include "engine/render/effects.h"
#include "engine/render/render_system.h"
#include "player/player_controller.h"
#include "scenery/player_effects.h"

using eng::vec3;
using eng::vec4;

namespace {

// Soft puffs that add light: fire, sparks, the nitro's flame.
eng::MaterialPtr Glow() {
  eng::MaterialPtr m = AssetCache::Get().Material("fx.glow");
  m->unlit = true;
  m->fog = false;
  m->additive = true;
  m->texture = eng::SoftParticleTexture();
  return m;
}

// Soft puffs that cover: smoke and dust.
eng::MaterialPtr Smoke() {
  eng::MaterialPtr m = AssetCache::Get().Material("fx.smoke");
  m->unlit = true;
  m->texture = eng::SoftParticleTexture();
  return m;
}

eng::ParticleEmitter* Emitter(eng::World& w, const char* name, eng::GameObject* parent) {
  auto* e = w.CreateObject(name, parent)->AddComponent<eng::ParticleEmitter>();
  e->playOnStart = false;
  return e;
}

}  // namespace

eng::GameObject* BuildPlayerEffects(eng::World& w, PlayerController* player) {
  eng::GameObject* root = w.CreateObject("PlayerEffects");
  auto* fx = root->AddComponent<PlayerEffects>();
  fx->player = player;

  // A pop of gold: fast, short, falling back, big enough to see over the animal from
  // the camera's distance, some 28 units back.
  eng::ParticleEmitter* gold = Emitter(w, "GoldBurst", root);
  gold->transform().SetRotation(eng::Euler(-90, 0, 0));  // +Z up
  gold->rate = 0;
  gold->lifetime = 0.45f;
  gold->speed = 14;
  gold->spread = 70;
  gold->size = 1.5f;
  gold->endSize = 0.3f;
  gold->startColor = vec4(1.0f, 0.9f, 0.35f, 1);
  gold->endColor = vec4(1.0f, 0.55f, 0.1f, 0);
  gold->gravity = vec3(0, -14, 0);
  gold->maxParticles = 80;
  gold->material = Glow();
  fx->goldBurst = gold;

  // A squash: a wide white-hot pop of glass and sparks, thrown out and falling, big
  // enough to read from the camera's distance.
  eng::ParticleEmitter* squash = Emitter(w, "SquashBurst", root);
  squash->transform().SetRotation(eng::Euler(-90, 0, 0));  // +Z up
  squash->rate = 0;
  squash->lifetime = 0.55f;
  squash->speed = 13;
  squash->spread = 80;
  squash->size = 2.2f;
  squash->endSize = 0.4f;
  squash->startColor = vec4(1.0f, 0.97f, 0.8f, 1);
  squash->endColor = vec4(1.0f, 0.45f, 0.15f, 0);
  squash->gravity = vec3(0, -22, 0);
  squash->maxParticles = 120;
  squash->material = Glow();
  fx->squashBurst = squash;

  // The nitro: blue flame left behind in the world as the animal races on, a trail
  // some fifteen units long at boost speed.
  eng::ParticleEmitter* trail = Emitter(w, "NitroTrail", root);
  trail->transform().SetRotation(eng::Euler(0, 180, 0));  // backwards
  trail->rate = 90;
  trail->lifetime = 0.35f;
  trail->speed = 3;
  trail->spread = 35;
  trail->size = 1.5f;
  trail->endSize = 0.3f;
  trail->startColor = vec4(0.45f, 0.85f, 1.0f, 0.9f);
  trail->endColor = vec4(0.15f, 0.25f, 1.0f, 0);
  trail->gravity = vec3(0, 1.5f, 0);
  trail->maxParticles = 60;
  trail->material = Glow();
  fx->nitroTrail = trail;
  return root;
}

eng::GameObject* BuildSnowfall(eng::World& w, eng::GameObject* camera) {
  if (!camera) return nullptr;
  // Born over a wide box ahead of and above the camera, left behind in the world: at
  // running speed the flakes stream past like a snowstorm.
  eng::ParticleEmitter* snow = Emitter(w, "Snowfall", camera);
  snow->transform().SetLocalPosition(vec3(0, 6, 26));
  snow->transform().SetRotation(eng::Euler(90, 0, 0));  // +Z down
  snow->emitBox = vec3(34, 30, 1);
  snow->playOnStart = true;
  snow->rate = 220;
  snow->lifetime = 1.5f;
  snow->speed = 4;
  snow->spread = 20;
  snow->size = 0.5f;
  snow->endSize = 0.4f;
  snow->startColor = vec4(1, 1, 1, 0.95f);
  snow->endColor = vec4(0.95f, 0.97f, 1, 0.6f);
  snow->gravity = vec3(0, -2, 0);
  snow->maxParticles = 360;
  snow->material = Smoke();
  return snow->gameObject();
}

void StyleCrashEffects(eng::World& w, eng::GameObject* tanker) {
  if (!tanker) return;
  if (eng::Transform* t = tanker->transform().Find("Explosion"))
    if (auto* b = t->gameObject()->GetComponent<eng::ParticleEmitter>()) {
      b->material = Glow();
      b->size = 3.2f;
      b->endSize = 1.0f;
      b->startColor = vec4(1.0f, 0.9f, 0.5f, 1);
      b->endColor = vec4(1.0f, 0.3f, 0.05f, 0);
    }
  if (eng::Transform* t = tanker->transform().Find("FireAndSmoke")) {
    if (auto* f = t->gameObject()->GetComponent<eng::ParticleEmitter>()) {
      // The emitter itself becomes the smoke: dark, slow, growing as it rises.
      f->material = Smoke();
      f->startColor = vec4(0.35f, 0.33f, 0.32f, 0.85f);
      f->endColor = vec4(0.55f, 0.55f, 0.58f, 0);
      f->size = 1.6f;
      f->endSize = 3.6f;
      f->lifetime = 2.2f;
    }
    // Flames at the foot of the smoke, switched on and off with it.
    auto* flame = w.CreateObject("Flames", t->gameObject())->AddComponent<eng::ParticleEmitter>();
    flame->transform().SetLocalRotation(eng::Euler(-90, 0, 0));
    flame->rate = 60;
    flame->lifetime = 0.6f;
    flame->speed = 4;
    flame->spread = 25;
    flame->size = 1.8f;
    flame->endSize = 0.5f;
    flame->startColor = vec4(1.0f, 0.75f, 0.25f, 1);
    flame->endColor = vec4(1.0f, 0.2f, 0.05f, 0);
    flame->gravity = vec3(0, 4, 0);
    flame->maxParticles = 60;
    flame->material = Glow();
  }
}
