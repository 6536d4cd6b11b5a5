/*
 * Creates clouds as children of its own object. The running path is OnStart, which starts
 * CloudSpawn; that routine draws random values, hands them to the new Cloud and waits before the
 * next.
 */
#include "scenery/cloud_animator.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/tween/tween.h"
#include "scenery/cloud.h"

using eng::GameObject;

void CloudAnimator::OnStart() { StartRoutine(CloudSpawn()); }

eng::Routine CloudAnimator::CloudSpawn() {
  for (;;) {
    // Never near zero, which the division in the wait below relies on. At speed 10 the wait is 1.5
    // or 3 s.
    const float speed = eng::Random::Range(5.0f, 20.0f);
    const float adder = eng::Random::Range(-8.0f, 0.0f);
    const bool big = eng::Random::Range(0, 2) == 1;
    if (GameObject* prefab = CloudPrefab.Get()) {
      GameObject* cloud = GetWorld().Instantiate(prefab, gameObject());
      if (Cloud* c = cloud ? cloud->GetComponent<Cloud>() : nullptr) c->SetParams(big, speed, adder);
    }
    // About 15 or 30 units between one cloud and the next, whatever the speed.
    co_await eng::WaitSeconds{(eng::Random::Range(0, 2) == 0 ? 15.0f : 30.0f) / speed};
  }
}

void CloudAnimator::random_produce_clouds() {
  // The loop below ends only when no child is left, so children must go immediately and not at a
  // later time.
  eng::Transform& t = transform();
  while (t.ChildCount() > 0) GetWorld().DestroyImmediate(t.GetChild(0)->gameObject());
  // The row starts at -85 and stops before 85, or earlier once `count` clouds are made.
  ref_x = start_x + 5;
  const int count = eng::Random::Range(5, 11);
  GameObject* prefab = CloudPrefab.Get();
  int made = 0;
  while (prefab && ref_x < end_x - 5) {
    GameObject* cloud = GetWorld().Instantiate(prefab, gameObject());
    const float y = eng::Random::Range(0, 2) == 1 ? -7.0f : -1.0f;
    cloud->transform().SetLocalPosition(eng::vec3(ref_x, y, 0));
    if (++made == count) break;
    ref_x += float(eng::Random::Range(10, 20));
  }
}

eng::Routine CloudAnimator::Ready2() {
  for (;;) {
    eng::Tween::MoveX(transform(), 90.0f, 0.01f);
    co_await eng::NextFrame{};
  }
}

eng::Routine CloudAnimator::SpawnAndDestroy() {
  GameObject* prefab = CloudPrefab.Get();
  if (!prefab) co_return;
  GameObject* cloud = GetWorld().Instantiate(prefab, gameObject());
  cloud->transform().SetPosition(eng::vec3(110, 0, 0));
  eng::Tween::MoveX(cloud->transform(), -110.0f, 10.0f);
  // The cloud may be removed during the wait, so a reference is kept and checked instead of the
  // raw pointer.
  eng::Ref<GameObject> handle(cloud);
  co_await eng::WaitSeconds{10.0f};
  if (GameObject* c = handle.Get()) GetWorld().Destroy(c);
}
