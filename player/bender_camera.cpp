/*
 * Before its own perspective camera culls, swaps in a taller culling matrix with unchanged
 * horizontal reach.
 */
#include "player/bender_camera.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"

using namespace eng;

void BenderCamera::OnStart() {
  if (!_camera) _camera = gameObject()->GetComponent<Camera>();
  preCull_ = Camera::PreCull.Subscribe(this, &BenderCamera::OnPreCull);
}

void BenderCamera::OnDestroy() {
  if (preCull_) Camera::PreCull.Unsubscribe(preCull_);
  preCull_ = 0;
}

void BenderCamera::OnPreCull(Camera& cam) {
  if (&cam != _camera.Get() || !IsActiveAndEnabled() || cam.orthographic) return;
  // The same horizontal extent, a taller vertical one.
  const float f = cam.fieldOfView;
  const float a = cam.Aspect();
  const float f2 = f * (1 + extraCullHeight);
  if (f2 >= 179.0f) return;  // no perspective that wide
  // Width follows aspect times tan(f/2), so the aspect shrinks as the angle grows: 60 degrees with
  // 0.3 extra gives 78, and the aspect is scaled by tan 30 / tan 39, about 0.71.
  const float a2 = a * std::tan(f * kDeg2Rad / 2) / std::tan(f2 * kDeg2Rad / 2);
  cam.SetCullingMatrixOverride(Camera::Perspective(f2, a2, cam.nearClip, cam.farClip) * cam.ViewMatrix());
}
