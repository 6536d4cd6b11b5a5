/*
 * Drives an object along +Z over tiles taken from the pool. The start makes the pools first,
 * because a tile can only be handed out from an existing one, and then lays the opening tiles.
 * Each frame settles the speed, passes it on to the view and the sound, lays at most one tile and
 * moves last.
 */
#include "demo/runner.h"

#include <algorithm>
#include <cmath>

#include "engine/app/log.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/time/time.h"
#include "demo/pool_manager.h"

void Runner::OnStart() {
  if (eng::GameObject* c = GetWorld().FindWithTag("MainCamera")) cam = c->GetComponent<eng::Camera>();
  aud = gameObject()->GetComponent<eng::AudioSource>();
  if (PoolManager* pm = PoolManager::Instance())
    for (const auto& t : Tiles) pm->CreatePool(t.Get(), 2);
  for (int i = 0; i < starTiles; ++i) TileStep();
}

bool Runner::TileStep() {
  // The draw below must be able to find a template other than the last one; with
  // fewer than two live templates it would never end.
  int usable = 0;
  for (const auto& t : Tiles)
    if (t && int(t->InstanceId()) != prevRand) ++usable;
  if (prevRand == num && usable == 0) {
    if (!reported_) eng::LogError("Runner: needs two tile templates at least; no tile laid");
    reported_ = true;
    return false;
  }
  if (prevRand == num) {
    do {
      const eng::GameObject* t = Tiles[size_t(eng::Random::Range(0, int(Tiles.size())))].Get();
      // A destroyed template counts as the last one used, so the loop draws again.
      num = t ? int(t->InstanceId()) : prevRand;
    } while (num == prevRand);
  }
  if (PoolManager* pm = PoolManager::Instance()) pm->Reuse(num, eng::vec3(0, 0, zPos), eng::kIdentityQuat);
  // Leaves num and prevRand equal, which is what makes the next call draw a new template.
  prevRand = num;
  zPos += kTileLength;
  return true;
}

void Runner::OnFrame() {
  const float dt = eng::Time::DeltaTime();
  if (speed <= 1.2f) {
    // Released, the slowdown is the root of the speed: 0.5 per second at speed 0.25. The max keeps
    // a negative speed from giving NaN.
    acceleration = eng::Input::GetMouseButton(0) ? 0.15f : -std::sqrt(std::max(speed, 0.0f));
    speed += acceleration * dt;
    if (eng::Camera* c = cam.Get()) c->fieldOfView = std::clamp(c->fieldOfView + acceleration * dt * 10.0f, 60.0f, 80.0f);
  }
  speed = std::clamp(speed, 0.0f, 1.0f);
  if (eng::AudioSource* a = aud.Get()) {
    // Speed 0.4 gives a pitch of sqrt(4) = 2; full speed gives 3.16, cut to 3.
    a->SetPitch(std::clamp(std::sqrt(speed * 10.0f), 1.25f, 3.0f));
    a->SetVolume(0.5f);
  }
  // Two tiles put zPos at 100, so a runner starting at z = 0 gets the third once it has moved.
  if (zPos < transform().Position().z + kLookAhead) TileStep();
  transform().Translate(eng::kForward * speed);
}
