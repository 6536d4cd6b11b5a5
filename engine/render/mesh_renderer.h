#pragma once
// Draws a mesh with one material per submesh (the last material covers any extra
// submeshes). Drawn by every camera whose culling mask has the object's layer.
#include <vector>

#include "engine/core/component.h"
#include "engine/render/bounds.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace eng {

class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(MeshPtr mesh, MaterialPtr material) : mesh_(std::move(mesh)) {
    if (material) materials_.push_back(std::move(material));
  }
  MeshRenderer(const MeshRenderer& o)
      : Component(o), tint(o.tint), sortingOrder(o.sortingOrder), mesh_(o.mesh_), materials_(o.materials_) {}

  // Multiplies this renderer's colours (alpha included) without a material of its
  // own, so it still batches with every renderer of the same mesh and material. The
  // material alone decides whether the draw is blended.
  vec4 tint{1.0f};
  // Drawing order of blended things (flat sprites): lower first, whatever the
  // distance; equal orders go far to near.
  int sortingOrder = 0;

  const MeshPtr& GetMesh() const { return mesh_; }
  void SetMesh(MeshPtr m) { mesh_ = std::move(m); }

  // The shared materials.
  const std::vector<MaterialPtr>& Materials() const { return materials_; }
  void SetMaterials(std::vector<MaterialPtr> m) { materials_ = std::move(m); }
  MaterialPtr GetMaterial(int i = 0) const;
  void SetMaterial(MaterialPtr m, int i = 0);
  // Gives this renderer its own copy of material i (made on the first call, then the
  // same copy), so changing it leaves every other renderer alone. Null when the
  // renderer has no material i.
  MaterialPtr GetMaterialCopy(int i = 0);
  // Material drawn on submesh s.
  Material* MaterialForSubMesh(int s) const;

  // The mesh's box in world space.
  Bounds WorldBounds() const;

  void OnEnable() override;
  void OnDisable() override;

  int32_t renderIndex = -1;  // slot in the render system's list

 private:
  MeshPtr mesh_;
  std::vector<MaterialPtr> materials_;
  std::vector<bool> owned_;  // which materials are this renderer's own copy
  mutable Bounds boundsCache_;
  mutable uint32_t boundsVersion_ = ~0u, boundsMeshVersion_ = ~0u;
  mutable const Mesh* boundsMesh_ = nullptr;
};

}  // namespace eng
