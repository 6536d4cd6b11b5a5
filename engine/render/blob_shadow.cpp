#include "engine/render/blob_shadow.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace eng {

const MeshPtr& BlobShadow::DiscMesh() {
  // Unit radius in XZ facing up: dark over the middle half, then fading to nothing.
  static const MeshPtr mesh = [] {
    auto m = std::make_shared<Mesh>("BlobShadow");
    constexpr int kSegments = 20;
    const float rings[] = {0.0f, 0.55f, 0.8f, 1.0f};
    const float alphas[] = {1.0f, 0.85f, 0.4f, 0.0f};
    m->positions.push_back(vec3(0.0f));
    m->colors.push_back(vec4(1, 1, 1, alphas[0]));
    for (int r = 1; r < 4; ++r)
      for (int i = 0; i < kSegments; ++i) {
        const float a = 2.0f * kPi * float(i) / kSegments;
        m->positions.push_back(vec3(std::sin(a) * rings[r], 0.0f, std::cos(a) * rings[r]));
        m->colors.push_back(vec4(1, 1, 1, alphas[r]));
      }
    m->normals.assign(m->positions.size(), kUp);
    auto ring = [](int r, int i) { return uint32_t(1 + (r - 1) * kSegments + (i % kSegments)); };
    // Counter-clockwise seen from above (+Y): increasing angle runs from +Z toward +X.
    for (int i = 0; i < kSegments; ++i) m->indices.insert(m->indices.end(), {0u, ring(1, i), ring(1, i + 1)});
    for (int r = 1; r < 3; ++r)
      for (int i = 0; i < kSegments; ++i)
        m->indices.insert(m->indices.end(), {ring(r, i), ring(r + 1, i + 1), ring(r, i + 1), ring(r, i),
                                             ring(r + 1, i), ring(r + 1, i + 1)});
    m->Apply();
    return m;
  }();
  return mesh;
}

const MaterialPtr& BlobShadow::SharedMaterial() {
  static const MaterialPtr mat = [] {
    // Alpha below 1 makes it blended; each shadow's own darkness is its renderer's tint.
    auto m = std::make_shared<Material>("BlobShadow", vec4(0.05f, 0.07f, 0.12f, 0.99f));
    m->unlit = true;
    return m;
  }();
  return mat;
}

float BlobShadow::Strength(float lift) const {
  if (fadeHeight <= 0.0f) return lift > 0.0f ? 0.0f : 1.0f;
  return Clamp01(1.0f - std::max(lift, 0.0f) / fadeHeight);
}

void BlobShadow::OnCreate() {
  renderer_ = gameObject()->GetComponent<MeshRenderer>();
  if (!renderer_) renderer_ = gameObject()->AddComponent<MeshRenderer>(DiscMesh(), SharedMaterial());
  render_ = &GetWorld().GetSystem<RenderSystem>();
  Place();
}

void BlobShadow::OnLateFrame() {
  // Nothing is drawn in a run without a picture (the renderer counts nothing either):
  // the disc need not follow.
  if (render_ && render_->Headless() && !render_->HeadlessCounting()) return;
  Place();
}

namespace {
Transform* FindInTree(Transform* t, const std::string& name) {
  for (Transform* c : t->Children()) {
    if (c->gameObject()->Name() == name) return c;
    if (Transform* f = FindInTree(c, name)) return f;
  }
  return nullptr;
}
}  // namespace

void BlobShadow::Place() {
  Transform& t = transform();
  GameObject* target = follow.Get();
  Transform* root = target ? &target->transform() : t.Parent();
  if (!root) return;
  const Transform* from = root;
  if (!followName.empty()) {
    if (!part_)
      if (Transform* f = FindInTree(root, followName)) part_ = f->gameObject();
    if (const GameObject* part = part_.Get()) from = &part->transform();
  }
  const vec3 p = from->Position();
  const float s = Strength(p.y - restHeight);
  // Up in the air the shadow tightens to half its size as it fades.
  const float size = radius * (0.5f + 0.5f * s);
  // Lies flat, turned only about the vertical with what it follows.
  const vec3 fwd = from->Forward();
  const float yaw = (std::abs(fwd.x) + std::abs(fwd.z) > 1e-4f) ? std::atan2(fwd.x, fwd.z) : 0.0f;
  const quat flat = glm::angleAxis(yaw, kUp);
  t.SetPositionAndRotation(vec3(p.x, groundHeight, p.z), flat);
  // Undo the scale of the parents, so the disc keeps its size on a scaled model.
  const vec3 parentScale = t.Parent() ? glm::max(glm::abs(t.Parent()->LossyScale()), vec3(1e-4f)) : vec3(1.0f);
  t.SetLocalScale(vec3(size, 1.0f, size * aspect) / parentScale);
  if (MeshRenderer* r = renderer_.Get()) r->tint = vec4(1, 1, 1, opacity * s);
}

}  // namespace eng
