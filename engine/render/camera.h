#pragma once
// A camera looks along its own +Z with +Y up. Its view is right-handed, so with the
// camera facing world +Z the world's -X shows on the right of the picture and +X on
// the left (the camera's local +X is the picture's left).
//
// Point spaces: viewport (0..1 across the camera's rect, origin bottom-left, z =
// distance in front of the camera along its forward axis) and screen (pixels of the
// render target or the window, origin bottom-left, same z).
#include <vector>

#include "engine/core/component.h"
#include "engine/event/event.h"
#include "engine/render/bounds.h"
#include "engine/render/texture.h"

namespace eng {

enum class ClearFlags { Sky, SolidColor, DepthOnly, Nothing };

struct Ray {
  vec3 origin{0.0f};
  vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
  vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct Rect {
  float x = 0, y = 0, width = 1, height = 1;
};

// Six planes (a, b, c, d) with the inside where a*x + b*y + c*z + d >= 0.
struct Frustum {
  vec4 planes[6];
  static Frustum FromMatrix(const mat4& viewProjection);
  bool Intersects(const Bounds& b) const;
};

class Camera : public Component {
 public:
  Camera() = default;
  Camera(const Camera& o);

  // --- projection ---
  bool orthographic = false;
  float fieldOfView = 60.0f;       // vertical, degrees
  float orthographicSize = 5.0f;   // half the view height in world units
  float nearClip = 0.3f, farClip = 1000.0f;
  // Meshes lying wholly nearer than this (depth along the view) are not drawn: a
  // follow camera set well back from its subject passes scenery that would otherwise
  // fill the picture as a flat slab, cut by the near plane. 0 draws everything.
  float nearHideDepth = 0.0f;
  // The farthest depth of `b` along this camera's view (negative: wholly behind it).
  float FarDepthOf(const Bounds& b) const;
  // Aspect (width / height) follows the pixel rect unless set.
  float Aspect() const;
  void SetAspect(float aspect) { aspect_ = aspect; }
  void ResetAspect() { aspect_ = 0.0f; }

  // --- what and where ---
  Rect viewport;                    // normalised rect of the target
  float depth = 0.0f;               // lower draws first
  uint32_t cullingMask = ~0u;       // bit n draws layer n
  ClearFlags clearFlags = ClearFlags::Sky;
  vec4 backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
  // Draw into this target instead of the window (null = the window).
  RenderTexturePtr targetTexture;

  // Size in pixels of what the camera draws into, and its rect in those pixels.
  int TargetWidth() const;
  int TargetHeight() const;
  Rect PixelRect() const;

  mat4 ViewMatrix() const;
  mat4 ProjectionMatrix() const;
  // Culls with `m` (a view-projection matrix) instead of the drawing one for the
  // current frame only; the renderer drops the override once the frame is drawn.
  void SetCullingMatrixOverride(const mat4& viewProjection);
  void ResetCullingMatrix() { hasCullOverride_ = false; }
  bool HasCullingMatrixOverride() const { return hasCullOverride_; }
  mat4 CullingMatrix() const;
  // Perspective projection with these settings (what the culling widening needs).
  static mat4 Perspective(float fovDegrees, float aspect, float nearClip, float farClip);

  // --- conversions ---
  vec3 WorldToViewportPoint(vec3 world) const;
  vec3 ViewportToWorldPoint(vec3 viewport) const;
  vec3 WorldToScreenPoint(vec3 world) const;
  vec3 ScreenToWorldPoint(vec3 screen) const;
  vec3 ScreenToViewportPoint(vec3 screen) const;
  vec3 ViewportToScreenPoint(vec3 viewport) const;
  Ray ViewportPointToRay(vec2 viewport) const;
  Ray ScreenPointToRay(vec2 screen) const;

  // Is the box inside the culling volume, and is the layer in the mask?
  bool CanSee(const Bounds& worldBounds) const;
  bool SeesLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1u; }

  // Draws this camera now, into its target (outside the frame's normal pass).
  void Render();
  // The camera's picture as RGB bytes, rows from the top, size TargetWidth x
  // TargetHeight of its pixel rect. Empty with no GL context.
  std::vector<uint8_t> ReadPixels(int* width = nullptr, int* height = nullptr);

  // Raised before any camera culls the scene, with that camera.
  static inline Event<Camera&> PreCull;

  void OnEnable() override;
  void OnDisable() override;

 private:
  float aspect_ = 0.0f;
  mat4 cullOverride_{1.0f};
  bool hasCullOverride_ = false;
};

}  // namespace eng
