#pragma once
// A soft round shadow on the ground: a dark disc that fades out at its rim, laid flat
// under the object it follows. It shrinks and pales as that object rises, so jumps
// and flights read at a glance.
//
//   GameObject* s = world.CreateObject("Shadow", car);
//   s->AddComponent<BlobShadow>()->radius = 2.2f;   // follows `car`, its parent
//
// The component puts a renderer on its own object; every shadow shares one mesh and
// one material, so any number of them is a single draw.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

namespace eng {

class BlobShadow : public Component {
 public:
  float radius = 1.0f;        // on the ground, with the followed object standing
  float aspect = 1.0f;        // length along the followed object's forward over width
  float opacity = 0.4f;       // darkness at the centre, 0..1
  float groundHeight = 0.05f; // world height the disc lies at
  float restHeight = 0.0f;    // world height of `follow` when it stands on the ground
  float fadeHeight = 12.0f;   // this far above its rest the shadow is gone
  Ref<GameObject> follow;     // whose x, z and height it takes; the parent when null
  // When set, the first object of that name under `follow` (or the parent) is taken
  // instead, and found again whenever it is gone: a part of a model swapped at run time.
  std::string followName;

  // How much of the shadow is left at `lift` units above the rest: 1 on the ground,
  // 0 at fadeHeight and above.
  float Strength(float lift) const;

  void OnCreate() override;
  void OnLateFrame() override;

  static const MeshPtr& DiscMesh();
  static const MaterialPtr& SharedMaterial();

 private:
  void Place();
  Ref<MeshRenderer> renderer_;
  class RenderSystem* render_ = nullptr;
  Ref<GameObject> part_;
};

}  // namespace eng
