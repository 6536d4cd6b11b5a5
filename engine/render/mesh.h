#pragma once
// A triangle mesh: positions, normals, colours, uvs and indices, with submeshes that
// each take one material of a renderer. Meshes are shared through shared_ptr; the GPU
// copy is made on first draw and remade after any change.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/draw_order.h"

#include "engine/math/math.h"
#include "engine/render/bounds.h"

namespace eng {

class Mesh {
 public:
  struct SubMesh {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
  };

  Mesh() = default;
  explicit Mesh(std::string name) : name_(std::move(name)) {}
  ~Mesh();
  Mesh(const Mesh& o);
  Mesh& operator=(const Mesh&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }

  // Vertex streams. Normals, colours and uvs are optional: an empty stream means
  // "up", white and (0, 0); otherwise it must match positions in length.
  std::vector<vec3> positions;
  std::vector<vec3> normals;
  std::vector<vec4> colors;
  std::vector<vec2> uvs;
  std::vector<uint32_t> indices;
  // Ranges of `indices`; empty means one submesh with every index.
  std::vector<SubMesh> subMeshes;

  int SubMeshCount() const { return subMeshes.empty() ? 1 : int(subMeshes.size()); }
  SubMesh GetSubMesh(int i) const;
  size_t VertexCount() const { return positions.size(); }
  size_t TriangleCount() const { return indices.size() / 3; }

  // Call after editing the streams: refreshes the bounds, checks the data and marks
  // the GPU copy stale. Returns false (and logs) for inconsistent data, which is
  // then not drawn.
  bool Apply();
  bool IsValid() const { return valid_; }
  const Bounds& GetBounds() const { return bounds_; }
  // Recomputes normals from the triangles (flat per face when vertices are not shared).
  void RecalculateNormals();
  void Clear();

  // Adds `other` transformed by `m` (normals by its rotation), as part of the last submesh.
  void Append(const Mesh& other, const mat4& m, vec4 tint = vec4(1.0f));

  // Bumped by Apply(); the renderer re-uploads when it changes.
  uint32_t Version() const { return version_; }

  // GPU side, used by the renderer (needs a current GL context).
  struct Gpu {
    uint32_t vao = 0, vbo = 0, ibo = 0, instanceVbo = 0;
    uint32_t version = 0, context = 0;
  };
  Gpu& GpuData() const { return gpu_; }
  uint32_t DrawNumber() const { return drawId_.Value(); }  // in the draw order; a copy gets its own

 private:
  std::string name_;
  Bounds bounds_;
  uint32_t version_ = 0;
  DrawId drawId_;
  bool valid_ = false;
  mutable Gpu gpu_;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace eng
