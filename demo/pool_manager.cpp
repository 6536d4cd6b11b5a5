/*
 * Keeps one queue of copies per template id and rotates it. Handing a copy out moves it from the
 * front to the back and activates it, so one still in use is taken again once its turn comes.
 * Every frame the copies left behind the camera are switched off but keep their place in the
 * queue.
 */
#include "demo/pool_manager.h"

#include "engine/app/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"

namespace {
constexpr float kBehindCamera = 25.0f;
}

void PoolManager::OnCreate() { eng::Services::Provide<PoolManager>(this, this); }

void PoolManager::OnDestroy() { eng::Services::Withdraw<PoolManager>(this); }

void PoolManager::OnStart() {
  if (eng::GameObject* c = GetWorld().FindWithTag("MainCamera")) cam = c->GetComponent<eng::Camera>();
}

void PoolManager::CreatePool(eng::GameObject* gameObj, int numberOfObj) {
  if (!gameObj) return;
  const int key = int(gameObj->InstanceId());
  // Tested before pool[key] below, which creates the entry: even a pool of 0 copies counts as
  // made.
  if (pool.count(key)) return;
  auto& queue = pool[key];
  for (int i = 0; i < numberOfObj; ++i) {
    eng::GameObject* copy = GetWorld().Instantiate(gameObj);
    if (!copy) break;
    copy->SetActive(false);
    queue.emplace_back(copy);
  }
}

eng::GameObject* PoolManager::Next(int key) {
  auto it = pool.find(key);
  if (it == pool.end()) {
    eng::LogError("PoolManager: no pool for key %d; nothing handed out", key);
    return nullptr;
  }
  auto& queue = it->second;
  // A copy destroyed by someone else leaves the rotation.
  while (!queue.empty() && !queue.front().Get()) queue.pop_front();
  if (queue.empty()) return nullptr;
  // Held by value, since the pop destroys the front element. A queue A, B, C hands out A and
  // becomes B, C, A.
  eng::Ref<eng::GameObject> copy = queue.front();
  queue.pop_front();
  queue.push_back(copy);
  copy->SetActive(true);
  return copy.Get();
}

eng::GameObject* PoolManager::Reuse(int gameObjKey, eng::vec3 position, eng::quat orientation) {
  eng::GameObject* copy = Next(gameObjKey);
  if (copy) copy->transform().SetPositionAndRotation(position, orientation);
  return copy;
}

// Leaves the copy where it last stood; only the other overload places it.
eng::GameObject* PoolManager::Reuse(int gameObjKey) { return Next(gameObjKey); }

void PoolManager::OnFrame() {
  eng::Camera* c = cam.Get();
  if (!c) return;
  // With the camera at z = 100, copies whose origin is below z = 75 go off.
  const float camZ = c->transform().Position().z;
  for (auto& [key, queue] : pool)
    for (const eng::Ref<eng::GameObject>& r : queue)
      if (eng::GameObject* copy = r.Get(); copy && copy->transform().Position().z + kBehindCamera < camZ)
        copy->SetActive(false);
}
