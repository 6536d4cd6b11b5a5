#pragma once
// Procedural meshes: the game's art is built from these. Every shape is centred on
// the origin, has outward normals, counter-clockwise front faces and a vertex colour.
// Cylinders and cones stand along +Y.
#include <cstdint>
#include <unordered_map>

#include "engine/render/mesh.h"

namespace eng {

MeshPtr MakeBox(vec3 size = vec3(1.0f), vec4 color = vec4(1.0f));
MeshPtr MakeCylinder(float radius = 0.5f, float height = 1.0f, int segments = 16, vec4 color = vec4(1.0f));
// Apex at +height/2, base at -height/2.
MeshPtr MakeCone(float radius = 0.5f, float height = 1.0f, int segments = 16, vec4 color = vec4(1.0f));
MeshPtr MakeSphere(float radius = 0.5f, int segments = 16, int rings = 12, vec4 color = vec4(1.0f));
// Lies in XZ facing +Y; `cellsX` x `cellsZ` quads.
MeshPtr MakePlane(float width = 1.0f, float depth = 1.0f, int cellsX = 1, int cellsZ = 1,
                  vec4 color = vec4(1.0f));

// Coloured unit cells merged into one mesh. Faces between two filled cells are never
// emitted, and touching outer faces of one colour in one plane are joined into
// rectangles, so a solid block of any size costs only its six sides.
class VoxelBuilder {
 public:
  explicit VoxelBuilder(float voxelSize = 1.0f) : size_(voxelSize) {}

  void Set(int x, int y, int z, vec4 color);
  void Erase(int x, int y, int z);
  bool Has(int x, int y, int z) const;
  // Fills every cell of [min, max] (both corners included).
  void Fill(glm::ivec3 min, glm::ivec3 max, vec4 color);
  size_t CellCount() const { return cells_.size(); }
  void Clear() { cells_.clear(); }

  // Join same-coloured faces into rectangles (on by default); off gives one quad
  // per visible cell face.
  bool mergeFaces = true;

  // Cell (x, y, z) spans [x, x+1] * voxelSize - pivot, and likewise on y and z.
  MeshPtr Build(vec3 pivot = vec3(0.0f)) const;

 private:
  // Boxes of up to this many cells are copied into a dense grid while building.
  static constexpr size_t kDenseCells = size_t(1) << 20;
  static uint64_t Key(int x, int y, int z) {
    return (uint64_t(uint32_t(x + (1 << 20)) & 0x1FFFFF) << 42) | (uint64_t(uint32_t(y + (1 << 20)) & 0x1FFFFF) << 21) |
           uint64_t(uint32_t(z + (1 << 20)) & 0x1FFFFF);
  }
  struct Cell {
    glm::ivec3 pos;
    vec4 color;
  };
  float size_;
  std::unordered_map<uint64_t, Cell> cells_;
};

}  // namespace eng
