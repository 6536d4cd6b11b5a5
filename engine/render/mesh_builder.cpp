/*
 * Generates meshes by feeding vertices and triangles to a small Builder, whose Done applies the
 * mesh so that its bounds and validity are set. The basic shapes walk a table or a grid of angles
 * or cells. The voxel builder sweeps its cells slice by slice, finds the faces that touch an empty
 * cell and joins them into rectangles. Triangles run counter-clockwise seen from the side their
 * normal points to; the renderer culls back faces, so a reversed order would make a face vanish.
 */
#include "engine/render/mesh_builder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace eng {

namespace {

// Gathers one mesh. Vertex fills the four streams together, so they keep the equal lengths Apply
// asks for, and returns the new vertex's index for Tri and Quad. The colour may change between
// vertices, as the voxel builder does for each rectangle.
struct Builder {
  MeshPtr mesh;
  vec4 color;
  explicit Builder(const char* name, vec4 c) : mesh(std::make_shared<Mesh>(name)), color(c) {}
  uint32_t Vertex(vec3 p, vec3 n, vec2 uv) {
    mesh->positions.push_back(p);
    mesh->normals.push_back(n);
    mesh->colors.push_back(color);
    mesh->uvs.push_back(uv);
    return uint32_t(mesh->positions.size() - 1);
  }
  void Tri(uint32_t a, uint32_t b, uint32_t c) { mesh->indices.insert(mesh->indices.end(), {a, b, c}); }
  // Quad a-b-c-d counter-clockwise seen from the front.
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Tri(a, b, c);
    Tri(a, c, d);
  }
  MeshPtr Done() {
    mesh->Apply();
    return mesh;
  }
};

// The six faces of a unit cube centred on the origin: normal and four corners CCW from outside.
struct Face {
  vec3 n;
  vec3 c[4];
};
const Face kFaces[6] = {
    {{1, 0, 0}, {{.5f, -.5f, .5f}, {.5f, -.5f, -.5f}, {.5f, .5f, -.5f}, {.5f, .5f, .5f}}},
    {{-1, 0, 0}, {{-.5f, -.5f, -.5f}, {-.5f, -.5f, .5f}, {-.5f, .5f, .5f}, {-.5f, .5f, -.5f}}},
    {{0, 1, 0}, {{-.5f, .5f, .5f}, {.5f, .5f, .5f}, {.5f, .5f, -.5f}, {-.5f, .5f, -.5f}}},
    {{0, -1, 0}, {{-.5f, -.5f, -.5f}, {.5f, -.5f, -.5f}, {.5f, -.5f, .5f}, {-.5f, -.5f, .5f}}},
    {{0, 0, 1}, {{.5f, -.5f, .5f}, {.5f, .5f, .5f}, {-.5f, .5f, .5f}, {-.5f, -.5f, .5f}}},
    {{0, 0, -1}, {{-.5f, -.5f, -.5f}, {-.5f, .5f, -.5f}, {.5f, .5f, -.5f}, {.5f, -.5f, -.5f}}},
};
const vec2 kFaceUv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

}  // namespace

MeshPtr MakeBox(vec3 size, vec4 color) {
  Builder b("Box", color);
  for (const Face& f : kFaces) {
    uint32_t v[4];
    // Faces do not share vertices, because the three that meet at a corner need different normals:
    // 6 faces of 4 make 24 vertices.
    for (int i = 0; i < 4; ++i) v[i] = b.Vertex(f.c[i] * size, f.n, kFaceUv[i]);
    b.Quad(v[0], v[1], v[2], v[3]);
  }
  return b.Done();
}

namespace {
// Side of a cylinder or cone: bottom ring radius r0, top ring radius r1.
MeshPtr MakeTube(const char* name, float r0, float r1, float height, int segments, vec4 color) {
  segments = std::max(segments, 3);
  Builder b(name, color);
  const float h = height * 0.5f;
  // A cone of radius 0.5 and height 1 has slope 0.5, so its normal at angle 0 is (0, 0.5, 1)
  // before normalising; a cylinder has slope 0. The lower limit on the height avoids a division by
  // zero.
  const float slope = (r0 - r1) / std::max(height, 1e-6f);  // normal tilts up as the side narrows
  // Runs one step past the last segment: the first pair is repeated with u = 1, so the last quad
  // does not run its texture back to u = 0. 16 segments make 17 pairs, 34 vertices.
  for (int i = 0; i <= segments; ++i) {
    const float a = 2.0f * kPi * float(i) / float(segments);
    const vec3 dir(std::sin(a), 0.0f, std::cos(a));
    const vec3 n = Normalized(vec3(dir.x, slope, dir.z));
    const float u = float(i) / float(segments);
    b.Vertex(vec3(dir.x * r0, -h, dir.z * r0), n, vec2(u, 0));
    b.Vertex(vec3(dir.x * r1, h, dir.z * r1), n, vec2(u, 1));
  }
  for (int i = 0; i < segments; ++i) {
    // Bottom vertices have even numbers and top ones odd, so a + 1 lies above a, and c is the next
    // bottom vertex.
    const uint32_t a = uint32_t(2 * i), c = a + 2;
    // Seen from outside, increasing angle (+Z toward +X) runs left to right.
    b.Quad(a, c, c + 1, a + 1);
  }
  // Caps get vertices of their own because their flat normal differs from the side's. A radius of
  // 0, as at a cone's apex, needs no cap.
  auto cap = [&](float y, float r, vec3 n) {
    if (r <= 0.0f) return;
    const uint32_t centre = b.Vertex(vec3(0, y, 0), n, vec2(0.5f));
    const uint32_t first = uint32_t(b.mesh->positions.size());
    for (int i = 0; i < segments; ++i) {
      const float a = 2.0f * kPi * float(i) / float(segments);
      b.Vertex(vec3(std::sin(a) * r, y, std::cos(a) * r), n, vec2(0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)));
    }
    for (int i = 0; i < segments; ++i) {
      // The ring has no repeated vertex, so the last triangle wraps: with 8 segments, i = 7 joins
      // vertex 7 to vertex 0.
      const uint32_t p = first + uint32_t(i), q = first + uint32_t((i + 1) % segments);
      // Increasing angle turns counter-clockwise seen from above, so the lower cap swaps two
      // corners to face down.
      if (n.y > 0) b.Tri(centre, p, q);
      else b.Tri(centre, q, p);
    }
  };
  cap(h, r1, kUp);
  cap(-h, r0, -kUp);
  return b.Done();
}
}  // namespace

MeshPtr MakeCylinder(float radius, float height, int segments, vec4 color) {
  return MakeTube("Cylinder", radius, radius, height, segments, color);
}

MeshPtr MakeCone(float radius, float height, int segments, vec4 color) {
  return MakeTube("Cone", radius, 0.0f, height, segments, color);
}

MeshPtr MakeSphere(float radius, int segments, int rings, vec4 color) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  Builder b("Sphere", color);
  for (int r = 0; r <= rings; ++r) {
    const float v = float(r) / float(rings);
    const float phi = kPi * v;  // 0 at the bottom pole
    for (int s = 0; s <= segments; ++s) {
      const float u = float(s) / float(segments);
      const float th = 2.0f * kPi * u;
      const vec3 n(std::sin(phi) * std::sin(th), -std::cos(phi), std::sin(phi) * std::cos(th));
      b.Vertex(n * radius, n, vec2(u, v));
    }
  }
  const uint32_t row = uint32_t(segments + 1);
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      const uint32_t a = uint32_t(r) * row + uint32_t(s), c = a + row;
      // At a pole a whole row of vertices falls on one point, so the bottom band leaves out this
      // triangle and the top band the other one. 16 segments and 12 rings give 16 * 22 = 352
      // triangles.
      if (r > 0) b.Tri(a, a + 1, c);
      if (r < rings - 1) b.Tri(c, a + 1, c + 1);
    }
  return b.Done();
}

MeshPtr MakePlane(float width, float depth, int cellsX, int cellsZ, vec4 color) {
  cellsX = std::max(cellsX, 1);
  cellsZ = std::max(cellsZ, 1);
  Builder b("Plane", color);
  for (int z = 0; z <= cellsZ; ++z)
    for (int x = 0; x <= cellsX; ++x) {
      const float u = float(x) / float(cellsX), v = float(z) / float(cellsZ);
      b.Vertex(vec3((u - 0.5f) * width, 0.0f, (v - 0.5f) * depth), kUp, vec2(u, v));
    }
  const uint32_t row = uint32_t(cellsX + 1);
  for (int z = 0; z < cellsZ; ++z)
    for (int x = 0; x < cellsX; ++x) {
      const uint32_t a = uint32_t(z) * row + uint32_t(x);
      // Goes along +Z first and then +X, which is counter-clockwise seen from above. A row has
      // cellsX + 1 vertices, so a + row is the same x one step further in z.
      b.Quad(a, a + row, a + row + 1, a + 1);
    }
  return b.Done();
}

// --- voxels ----------------------------------------------------------------------------

void VoxelBuilder::Set(int x, int y, int z, vec4 color) { cells_[Key(x, y, z)] = Cell{{x, y, z}, color}; }
void VoxelBuilder::Erase(int x, int y, int z) { cells_.erase(Key(x, y, z)); }
bool VoxelBuilder::Has(int x, int y, int z) const { return cells_.count(Key(x, y, z)) != 0; }

// The corners may come in either order on each axis, and cells already set take the new colour.
// From (0, 0, 0) to (1, 1, 1) it sets 8 cells.
void VoxelBuilder::Fill(glm::ivec3 a, glm::ivec3 b, vec4 color) {
  const glm::ivec3 mn = glm::min(a, b), mx = glm::max(a, b);
  for (int x = mn.x; x <= mx.x; ++x)
    for (int y = mn.y; y <= mx.y; ++y)
      for (int z = mn.z; z <= mx.z; ++z) Set(x, y, z, color);
}

MeshPtr VoxelBuilder::Build(vec3 pivot) const {
  Builder b("Voxels", vec4(1.0f));
  // No cells give an empty mesh, and the return also keeps the box below from being computed out
  // of its starting extremes.
  if (cells_.empty()) return b.Done();
  glm::ivec3 lo(INT32_MAX), hi(INT32_MIN);
  for (const auto& [k, c] : cells_) {
    lo = glm::min(lo, c.pos);
    hi = glm::max(hi, c.pos);
  }
  // Both ends are included: cells 2 to 5 make 4.
  const glm::ivec3 dim = hi - lo + 1;
  // Colour of a cell in the box [lo, hi], or none: from a dense copy of the box, or
  // from the cells themselves for a box too large to copy.
  const size_t volume = size_t(dim.x) * size_t(dim.y) * size_t(dim.z);
  std::vector<const vec4*> dense;
  // The limit is 1048576 cells: a box of 100 x 100 x 100 is copied, one of 128 x 128 x 128 is
  // looked up in the map. The box counts, not the filled cells, so two cells far apart can exceed
  // it.
  if (volume <= kDenseCells) {
    dense.assign(volume, nullptr);
    for (const auto& [k, c] : cells_) {
      const glm::ivec3 r = c.pos - lo;
      dense[(size_t(r.z) * size_t(dim.y) + size_t(r.y)) * size_t(dim.x) + size_t(r.x)] = &c.color;
    }
  }
  auto colorAt = [&](glm::ivec3 p) -> const vec4* {
    if (!dense.empty()) {
      const glm::ivec3 r = p - lo;
      // Outside the box nothing is filled, so faces on its border count as visible.
      if (r.x < 0 || r.y < 0 || r.z < 0 || r.x >= dim.x || r.y >= dim.y || r.z >= dim.z) return nullptr;
      return dense[(size_t(r.z) * size_t(dim.y) + size_t(r.y)) * size_t(dim.x) + size_t(r.x)];
    }
    auto it = cells_.find(Key(p.x, p.y, p.z));
    return it == cells_.end() ? nullptr : &it->second.color;
  };
  // For each face direction (axis d, side s) sweep the slices across d. The face's
  // plane axes (u, v) are chosen so that u x v points along +d: corners in the
  // order (u0,v0) (u1,v0) (u1,v1) (u0,v1) then run counter-clockwise seen from +d.
  std::vector<const vec4*> mask;
  std::vector<uint8_t> used;
  for (int d = 0; d < 3; ++d) {
    // Cyclic choice: d = 1 (y) gives u = 2 (z) and v = 0 (x), and z cross x is y.
    const int u = (d + 1) % 3, v = (d + 2) % 3;
    for (int side = 1; side >= -1; side -= 2) {
      vec3 n(0.0f);
      n[d] = float(side);
      mask.assign(size_t(dim[u]) * size_t(dim[v]), nullptr);
      used.assign(mask.size(), 0);
      for (int slice = lo[d]; slice <= hi[d]; ++slice) {
        // Visible faces of this slice.
        for (int j = 0; j < dim[v]; ++j)
          for (int i = 0; i < dim[u]; ++i) {
            glm::ivec3 p;
            p[d] = slice;
            p[u] = lo[u] + i;
            p[v] = lo[v] + j;
            glm::ivec3 q = p;
            q[d] += side;
            const vec4* c = colorAt(p);
            // A face shows when its cell is filled and the neighbour on this side is not.
            mask[size_t(j) * size_t(dim[u]) + size_t(i)] = c && !colorAt(q) ? c : nullptr;
          }
        std::fill(used.begin(), used.end(), uint8_t(0));
        for (int j = 0; j < dim[v]; ++j)
          for (int i = 0; i < dim[u]; ++i) {
            const size_t at = size_t(j) * size_t(dim[u]) + size_t(i);
            const vec4* c = mask[at];
            if (!c || used[at]) continue;
            // Colours are compared by value, and a face already inside a rectangle cannot be taken
            // again.
            auto same = [&](int ii, int jj) {
              const size_t k = size_t(jj) * size_t(dim[u]) + size_t(ii);
              return !used[k] && mask[k] && *mask[k] == *c;
            };
            // Widens along u first, then adds rows along v while the full width matches. A row of
            // three faces under a row of two gives a 3 x 1 and a 2 x 1 rectangle.
            int w = 1, h = 1;
            if (mergeFaces) {
              while (i + w < dim[u] && same(i + w, j)) ++w;
              for (bool grow = true; grow && j + h < dim[v];) {
                for (int k = 0; k < w; ++k)
                  if (!same(i + k, j + h)) {
                    grow = false;
                    break;
                  }
                if (grow) ++h;
              }
            }
            for (int jj = 0; jj < h; ++jj)
              for (int ii = 0; ii < w; ++ii) used[size_t(j + jj) * size_t(dim[u]) + size_t(i + ii)] = 1;
            // Corners in cell units, then to world.
            auto corner = [&](int du, int dv) {
              vec3 p;
              // Cell 4 spans 4 to 5, so its face toward +d lies at 5 and the one toward -d at 4.
              p[d] = float(slice + (side > 0 ? 1 : 0));
              p[u] = float(lo[u] + i + du);
              p[v] = float(lo[v] + j + dv);
              return p * size_ - pivot;
            };
            b.color = *c;
            // Texture coordinates count cells, so a 3 x 2 rectangle runs to (3, 2) instead of
            // stretching one picture over it.
            const uint32_t a0 = b.Vertex(corner(0, 0), n, vec2(0, 0));
            const uint32_t a1 = b.Vertex(corner(w, 0), n, vec2(float(w), 0));
            const uint32_t a2 = b.Vertex(corner(w, h), n, vec2(float(w), float(h)));
            const uint32_t a3 = b.Vertex(corner(0, h), n, vec2(0, float(h)));
            // The same corners seen from the other side run clockwise, so the -d faces take them
            // in reverse.
            if (side > 0) b.Quad(a0, a1, a2, a3);
            else b.Quad(a0, a3, a2, a1);
          }
      }
    }
  }
  return b.Done();
}

}  // namespace eng
