#pragma once
// A general object pool keyed by a template's instance id: a fixed number of copies,
// handed out in turn, and switched off once they fall more than 25 units behind the
// camera. The pool never grows: a copy comes round again after every other one.
//
//   PoolManager::Instance()->CreatePool(tile, 8);
//   PoolManager::Instance()->Reuse(tile->InstanceId(), where, eng::kIdentityQuat);
#include <deque>
#include <unordered_map>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/service_registry.h"

namespace eng {
class Camera;
}

class PoolManager : public eng::Component {
 public:
  static PoolManager* Instance() { return eng::Services::Get<PoolManager>(); }

  std::unordered_map<int, std::deque<eng::Ref<eng::GameObject>>> pool;
  eng::Ref<eng::Camera> cam;

  PoolManager() = default;
  PoolManager(const PoolManager& o) : eng::Component(o), cam(o.cam) {}

  // Makes `numberOfObj` inactive copies of `gameObj`; a second call for the same
  // template does nothing.
  void CreatePool(eng::GameObject* gameObj, int numberOfObj);
  // The next copy, activated and placed; null when no pool was made for the key.
  eng::GameObject* Reuse(int gameObjKey, eng::vec3 position, eng::quat orientation);
  eng::GameObject* Reuse(int gameObjKey);

  void OnCreate() override;
  void OnDestroy() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  eng::GameObject* Next(int key);
};
