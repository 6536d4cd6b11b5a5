/*
 * Copies projection, clipping, culling and background settings from the `source` camera to `shot`.
 * Position and rotation are left alone, and nothing happens unless both cameras exist.
 */
#include "player/shot_camera.h"

#include "engine/render/camera.h"

void ShotCamera::Match() {
  eng::Camera* from = source.Get();
  eng::Camera* to = shot.Get();
  if (!from || !to) return;
  to->orthographic = from->orthographic;
  to->fieldOfView = from->fieldOfView;
  to->orthographicSize = from->orthographicSize;
  to->nearClip = from->nearClip;
  to->farClip = from->farClip;
  to->nearHideDepth = from->nearHideDepth;
  to->cullingMask = from->cullingMask;
  to->clearFlags = from->clearFlags;
  to->backgroundColor = from->backgroundColor;
}
