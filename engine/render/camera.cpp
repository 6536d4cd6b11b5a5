/*
 * Turns a camera's transform and lens settings into view, projection and culling matrices, and
 * converts points between world, viewport and screen space with them. The matrices are worked out
 * anew on each call, so a change to a field or to the transform shows in the next result. World
 * points pass through view and projection to the viewport, then through the pixel rect to the
 * screen; the way back inverts the same steps. Drawing and pixel reads are handed to the world's
 * RenderSystem, which the camera joins when enabled and leaves when disabled.
 */
#include "engine/render/camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace eng {

// --- frustum ---------------------------------------------------------------------------

Frustum Frustum::FromMatrix(const mat4& m) {
  // Rows of the matrix (GLM is column-major: m[col][row]).
  auto row = [&](int r) { return vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
  // A point is inside the clip volume when -w <= x, y, z <= w. Row 3 gives w and row 0 gives x, so
  // r3 + r0 is w + x, which is >= 0 inside the left plane.
  const vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  Frustum f;
  f.planes[0] = r3 + r0;  // left
  f.planes[1] = r3 - r0;  // right
  f.planes[2] = r3 + r1;  // bottom
  f.planes[3] = r3 - r1;  // top
  f.planes[4] = r3 + r2;  // near
  f.planes[5] = r3 - r2;  // far
  for (vec4& p : f.planes) {
    const float len = glm::length(vec3(p));
    // A plane with no normal is left as it is, which avoids dividing by zero.
    if (len > 0) p /= len;
  }
  return f;
}

// Errs toward visible: a box is rejected only when it lies wholly outside one plane, so one near a
// frustum corner may pass though it is outside.
bool Frustum::Intersects(const Bounds& b) const {
  for (const vec4& p : planes) {
    const vec3 n(p);
    // Distance of the box's most-inside corner.
    const float r = glm::dot(b.extents, glm::abs(n));
    // With normal (1,0,0) and p.w = 5, a box of x extent 2 centred at x = -6 gives 1 and stays; at
    // x = -8 it gives -1 and is culled.
    if (glm::dot(n, b.center) + p.w + r < 0.0f) return false;
  }
  return true;
}

// --- camera ----------------------------------------------------------------------------

Camera::Camera(const Camera& o)
    : Component(o),
      orthographic(o.orthographic),
      fieldOfView(o.fieldOfView),
      orthographicSize(o.orthographicSize),
      nearClip(o.nearClip),
      farClip(o.farClip),
      nearHideDepth(o.nearHideDepth),
      viewport(o.viewport),
      depth(o.depth),
      cullingMask(o.cullingMask),
      clearFlags(o.clearFlags),
      backgroundColor(o.backgroundColor),
      targetTexture(o.targetTexture),
      aspect_(o.aspect_) {}

int Camera::TargetWidth() const { return targetTexture ? targetTexture->Width() : Application::ScreenWidth(); }
int Camera::TargetHeight() const { return targetTexture ? targetTexture->Height() : Application::ScreenHeight(); }

Rect Camera::PixelRect() const {
  const float w = float(TargetWidth()), h = float(TargetHeight());
  const float x0 = Clamp01(viewport.x), y0 = Clamp01(viewport.y);
  // The edges are clamped, not the size, so a rect hanging over the border is cut: x = -0.25 with
  // width 1 covers 0 to 0.75.
  const float x1 = Clamp01(viewport.x + viewport.width), y1 = Clamp01(viewport.y + viewport.height);
  return Rect{x0 * w, y0 * h, std::max(x1 - x0, 0.0f) * w, std::max(y1 - y0, 0.0f) * h};
}

float Camera::Aspect() const {
  if (aspect_ > 0) return aspect_;
  const Rect r = PixelRect();
  return r.height > 0 && r.width > 0 ? r.width / r.height : 1.0f;
}

mat4 Camera::ViewMatrix() const {
  // Inverse of the camera's pose without scale, then turned half a circle about Y:
  // GL's eye looks down -Z, ours down +Z. A rotation, not a mirror, so the winding
  // of faces is kept and the camera's local +X lands on the picture's left.
  const Transform& t = transform();
  const mat4 pose = glm::translate(mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
  const mat4 turn = glm::scale(mat4(1.0f), vec3(-1.0f, 1.0f, -1.0f));
  return turn * glm::inverse(pose);
}

mat4 Camera::Perspective(float fovDegrees, float aspect, float n, float f) {
  fovDegrees = Clamp(fovDegrees, 0.01f, 179.0f);
  // Written as !(a > b) so that NaN is replaced too.
  if (!(aspect > 0)) aspect = 1.0f;
  if (!(n > 0)) n = 0.01f;
  if (!(f > n)) f = n + 0.01f;
  return glm::perspective(fovDegrees * kDeg2Rad, aspect, n, f);
}

mat4 Camera::ProjectionMatrix() const {
  if (!orthographic) return Perspective(fieldOfView, Aspect(), nearClip, farClip);
  const float h = std::max(orthographicSize, 1e-4f), w = h * Aspect();
  const float n = nearClip, f = farClip > nearClip ? farClip : nearClip + 0.01f;
  return glm::ortho(-w, w, -h, h, n, f);
}

// Copying a camera does not carry the override over.
void Camera::SetCullingMatrixOverride(const mat4& m) {
  cullOverride_ = m;
  hasCullOverride_ = true;
}

mat4 Camera::CullingMatrix() const {
  return hasCullOverride_ ? cullOverride_ : ProjectionMatrix() * ViewMatrix();
}

// Tests the volume only, not cullingMask, and rebuilds the frustum on every call.
bool Camera::CanSee(const Bounds& b) const { return Frustum::FromMatrix(CullingMatrix()).Intersects(b); }

float Camera::FarDepthOf(const Bounds& b) const {
  const vec3 fwd = transform().Forward();
  return glm::dot(b.center - transform().Position(), fwd) + glm::dot(b.extents, glm::abs(fwd));
}

vec3 Camera::WorldToViewportPoint(vec3 p) const {
  const vec4 e = ViewMatrix() * vec4(p, 1.0f);
  const vec4 c = ProjectionMatrix() * e;
  // Keeps the division finite for points level with the eye. Behind a perspective camera w is
  // negative, so x and y come out mirrored; a negative z tells such points apart.
  const float w = std::abs(c.w) > 1e-12f ? c.w : 1e-12f;
  return vec3(c.x / w * 0.5f + 0.5f, c.y / w * 0.5f + 0.5f, -e.z);
}

vec3 Camera::ViewportToWorldPoint(vec3 v) const {
  // Unproject the viewport point on the near and far planes, then walk the line to
  // the asked distance in front of the camera (eye depth varies linearly along it).
  const mat4 invP = glm::inverse(ProjectionMatrix());
  const vec2 ndc(v.x * 2.0f - 1.0f, v.y * 2.0f - 1.0f);
  vec4 a = invP * vec4(ndc, -1.0f, 1.0f), b = invP * vec4(ndc, 1.0f, 1.0f);
  a /= a.w;
  b /= b.w;
  const float da = -a.z, db = -b.z;
  // Not clamped, so distances outside the clip range extrapolate. With planes at 1 and 101, a
  // distance of 26 gives t = 0.25.
  const float t = std::abs(db - da) > 1e-12f ? (v.z - da) / (db - da) : 0.0f;
  const vec4 e = a + (b - a) * t;
  return vec3(glm::inverse(ViewMatrix()) * vec4(vec3(e), 1.0f));
}

vec3 Camera::ScreenToViewportPoint(vec3 s) const {
  const Rect r = PixelRect();
  return vec3(r.width > 0 ? (s.x - r.x) / r.width : 0.0f, r.height > 0 ? (s.y - r.y) / r.height : 0.0f, s.z);
}

vec3 Camera::ViewportToScreenPoint(vec3 v) const {
  const Rect r = PixelRect();
  return vec3(r.x + v.x * r.width, r.y + v.y * r.height, v.z);
}

vec3 Camera::WorldToScreenPoint(vec3 p) const { return ViewportToScreenPoint(WorldToViewportPoint(p)); }
vec3 Camera::ScreenToWorldPoint(vec3 s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

// The ray starts on the near plane, not at the camera. Unprojecting both ends serves orthographic
// views too, where rays run parallel.
Ray Camera::ViewportPointToRay(vec2 v) const {
  const vec3 a = ViewportToWorldPoint(vec3(v, nearClip));
  const vec3 b = ViewportToWorldPoint(vec3(v, farClip));
  return Ray{a, Normalized(b - a)};
}

Ray Camera::ScreenPointToRay(vec2 s) const {
  const vec3 v = ScreenToViewportPoint(vec3(s, 0.0f));
  return ViewportPointToRay(vec2(v));
}

void Camera::Render() { GetWorld().GetSystem<RenderSystem>().RenderCamera(*this); }

std::vector<uint8_t> Camera::ReadPixels(int* width, int* height) {
  return GetWorld().GetSystem<RenderSystem>().ReadPixels(*this, width, height);
}

void Camera::OnEnable() { GetWorld().GetSystem<RenderSystem>().Add(this); }
void Camera::OnDisable() {
  // FindSystem may return null, so disabling a camera does not create a RenderSystem merely to
  // leave it.
  if (auto* rs = GetWorld().FindSystem<RenderSystem>()) rs->Remove(this);
}



}  // namespace eng
