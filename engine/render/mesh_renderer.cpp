/*
 * Registers a renderer with the render system while it is enabled, manages its material slots and
 * caches its world box. Materials stay shared until GetMaterialCopy replaces a slot with a clone.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace eng {

MaterialPtr MeshRenderer::GetMaterial(int i) const {
  return i >= 0 && i < int(materials_.size()) ? materials_[size_t(i)] : nullptr;
}

void MeshRenderer::SetMaterial(MaterialPtr m, int i) {
  if (i < 0) return;
  if (i >= int(materials_.size())) materials_.resize(size_t(i) + 1);
  materials_[size_t(i)] = std::move(m);
  // The new material is not a clone of ours, so the next GetMaterialCopy must clone again.
  if (i < int(owned_.size())) owned_[size_t(i)] = false;
}

MaterialPtr MeshRenderer::GetMaterialCopy(int i) {
  if (i < 0 || i >= int(materials_.size()) || !materials_[size_t(i)]) return nullptr;
  if (owned_.size() < materials_.size()) owned_.resize(materials_.size(), false);
  if (!owned_[size_t(i)]) {
    materials_[size_t(i)] = materials_[size_t(i)]->Clone();
    owned_[size_t(i)] = true;
  }
  return materials_[size_t(i)];
}

Material* MeshRenderer::MaterialForSubMesh(int s) const {
  if (materials_.empty()) return nullptr;
  return materials_[size_t(std::min(s, int(materials_.size()) - 1))].get();
}

Bounds MeshRenderer::WorldBounds() const {
  const Transform& t = gameObject()->transform();
  if (!mesh_) return Bounds{t.Position(), vec3(0.0f)};
  // Recomputed when the transform, the mesh or the mesh's data changed. The pointer is compared as
  // well because two meshes can have the same version number.
  if (boundsVersion_ != t.Version() || boundsMesh_ != mesh_.get() || boundsMeshVersion_ != mesh_->Version()) {
    boundsCache_ = mesh_->GetBounds().Transformed(t.LocalToWorld());
    boundsVersion_ = t.Version();
    boundsMesh_ = mesh_.get();
    boundsMeshVersion_ = mesh_->Version();
  }
  return boundsCache_;
}

void MeshRenderer::OnEnable() { GetWorld().GetSystem<RenderSystem>().Add(this); }

void MeshRenderer::OnDisable() {
  if (auto* rs = GetWorld().FindSystem<RenderSystem>()) rs->Remove(this);
}

}  // namespace eng
