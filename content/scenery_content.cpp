#include "content/scenery_content.h"

#include <algorithm>

#include "content/asset_cache.h"
#include "engine/core/world.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/blob_shadow.h"
#include "gold/coin_controller.h"
#include "scenery/cloud.h"
#include "scenery/cloud_animator.h"
#include "scenery/cloud_manager.h"

using eng::vec3;
using eng::vec4;

namespace {

// A big cloud is 1.7 times a small one (whose scale is Cloud::kSmallScale).
constexpr float kBigCloudScale = 170.0f;
constexpr vec3 kCloudStart{64, 0, 0};
constexpr vec3 kAnimatorPlace{0, 14, 290};

// Puffs of small voxels: a small cloud (scale 100) is some 22 units long.
// Unlit, with the shading baked by face: white on top, a cool grey underneath.
eng::MeshPtr CloudMesh() {
  eng::VoxelBuilder v(0.013f);
  const vec4 white(1.0f);
  v.Fill({-7, 0, -2}, {7, 0, 2}, white);
  v.Fill({-6, 1, -3}, {6, 1, 3}, white);
  v.Fill({-8, 1, -1}, {8, 1, 1}, white);
  v.Fill({-5, 2, -2}, {-1, 3, 2}, white);
  v.Fill({0, 2, -2}, {4, 2, 2}, white);
  v.Fill({-4, 4, -1}, {-2, 4, 1}, white);
  v.Fill({1, 3, -1}, {3, 3, 1}, white);
  eng::MeshPtr m = v.Build(vec3(0.0f, 0.0f, 0.0f));
  for (size_t i = 0; i < m->positions.size(); ++i) {
    const vec3 n = m->normals[i];
    vec4 c = n.y > 0.5f ? vec4(1.0f, 1.0f, 1.0f, 1) : n.y < -0.5f ? vec4(0.8f, 0.85f, 0.94f, 1) : vec4(0.92f, 0.95f, 1.0f, 1);
    // The face toward the sun a touch warmer than the other sides.
    if (n.x > 0.5f || n.z < -0.5f) c = vec4(0.97f, 0.98f, 1.0f, 1);
    m->colors[i] = c;
  }
  m->Apply();
  return m;
}

}  // namespace

CloudContent BuildClouds(eng::World& world, eng::GameObject* camera) {
  AssetCache& cache = AssetCache::Get();
  CloudContent out;
  out.cloudPrefab = world.CreateTemplate("Cloud");
  out.cloudPrefab->transform().SetLocalPosition(kCloudStart);
  out.cloudPrefab->transform().SetLocalScale(vec3(kBigCloudScale));
  eng::MaterialPtr mat = cache.Material("cloud");
  mat->unlit = true;
  mat->fog = false;  // far beyond the fog, yet white
  out.cloudPrefab->AddComponent<eng::MeshRenderer>(cache.Mesh("cloud", CloudMesh), mat);
  out.cloudPrefab->AddComponent<Cloud>();

  out.layer = world.CreateObject("Clouds");
  auto* manager = out.layer->AddComponent<CloudManager>();
  manager->Camera = camera;
  if (camera) manager->OnPhysicsStep();  // in place from the first frame
  out.animator = world.CreateObject("CloudAnimator", out.layer);
  out.animator->transform().SetLocalPosition(kAnimatorPlace);
  out.animator->AddComponent<CloudAnimator>()->CloudPrefab = out.cloudPrefab;
  return out;
}

void AddGroundShadow(eng::World& world, eng::GameObject* prefab, float restHeight, float opacity) {
  if (!prefab) return;
  auto* r = prefab->GetComponent<eng::MeshRenderer>();
  const eng::MeshPtr& mesh = r ? r->GetMesh() : nullptr;
  if (!mesh) return;
  const vec3 size = mesh->GetBounds().Size() * glm::abs(prefab->transform().LossyScale());
  const float width = std::max(size.x, 0.1f), length = std::max(size.z, 0.1f);
  auto* s = world.CreateObject("Shadow", prefab)->AddComponent<eng::BlobShadow>();
  // A little wider than the model, so its rim shows around it.
  s->radius = width * 0.5f * 1.5f;
  s->aspect = std::max(length / width, 1.0f) * 0.95f;
  s->restHeight = restHeight;
  s->opacity = opacity;
}

void AddRoundShadow(eng::World& world, eng::GameObject* prefab, float radius, float restHeight, float opacity) {
  if (!prefab) return;
  auto* s = world.CreateObject("Shadow", prefab)->AddComponent<eng::BlobShadow>();
  s->radius = radius;
  s->restHeight = restHeight;
  s->opacity = opacity;
}

void DressCoin(eng::World& world, eng::GameObject* coin) {
  coin->AddComponent<CoinController>();
  AddGroundShadow(world, coin, 1.5f, 0.3f);
  if (auto* s = coin->transform().Find("Shadow")) {
    // The coin stands on edge: a round shadow the size of its face.
    auto* bs = s->gameObject()->GetComponent<eng::BlobShadow>();
    bs->radius = 0.75f;
    bs->aspect = 1.0f;
  }
}
