#include "engine/render/mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace eng {

namespace {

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
  const float slope = (r0 - r1) / std::max(height, 1e-6f);  // normal tilts up as the side narrows
  for (int i = 0; i <= segments; ++i) {
    const float a = 2.0f * kPi * float(i) / float(segments);
    const vec3 dir(std::sin(a), 0.0f, std::cos(a));
    const vec3 n = Normalized(vec3(dir.x, slope, dir.z));
    const float u = float(i) / float(segments);
    b.Vertex(vec3(dir.x * r0, -h, dir.z * r0), n, vec2(u, 0));
    b.Vertex(vec3(dir.x * r1, h, dir.z * r1), n, vec2(u, 1));
  }
  for (int i = 0; i < segments; ++i) {
    const uint32_t a = uint32_t(2 * i), c = a + 2;
    // Seen from outside, increasing angle (+Z toward +X) runs left to right.
    b.Quad(a, c, c + 1, a + 1);
  }
  auto cap = [&](float y, float r, vec3 n) {
    if (r <= 0.0f) return;
    const uint32_t centre = b.Vertex(vec3(0, y, 0), n, vec2(0.5f));
    const uint32_t first = uint32_t(b.mesh->positions.size());
    for (int i = 0; i < segments; ++i) {
      const float a = 2.0f * kPi * float(i) / float(segments);
      b.Vertex(vec3(std::sin(a) * r, y, std::cos(a) * r), n, vec2(0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)));
    }
    for (int i = 0; i < segments; ++i) {
      const uint32_t p = first + uint32_t(i), q = first + uint32_t((i + 1) % segments);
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
      b.Quad(a, a + row, a + row + 1, a + 1);
    }
  return b.Done();
}

// --- voxels ----------------------------------------------------------------------------

void VoxelBuilder::Set(int x, int y, int z, vec4 color) { cells_[Key(x, y, z)] = Cell{{x, y, z}, color}; }
void VoxelBuilder::Erase(int x, int y, int z) { cells_.erase(Key(x, y, z)); }
bool VoxelBuilder::Has(int x, int y, int z) const { return cells_.count(Key(x, y, z)) != 0; }

void VoxelBuilder::Fill(glm::ivec3 a, glm::ivec3 b, vec4 color) {
  const glm::ivec3 mn = glm::min(a, b), mx = glm::max(a, b);
  for (int x = mn.x; x <= mx.x; ++x)
    for (int y = mn.y; y <= mx.y; ++y)
      for (int z = mn.z; z <= mx.z; ++z) Set(x, y, z, color);
}

MeshPtr VoxelBuilder::Build(vec3 pivot) const {
  Builder b("Voxels", vec4(1.0f));
  // Walk the cells in a fixed order so the same cells always give the same mesh.
  std::vector<const Cell*> order;
  order.reserve(cells_.size());
  for (const auto& [k, c] : cells_) order.push_back(&c);
  std::sort(order.begin(), order.end(), [](const Cell* a, const Cell* b) {
    if (a->pos.x != b->pos.x) return a->pos.x < b->pos.x;
    if (a->pos.y != b->pos.y) return a->pos.y < b->pos.y;
    return a->pos.z < b->pos.z;
  });
  for (const Cell* c : order) {
    const vec3 centre = (vec3(c->pos) + 0.5f) * size_ - pivot;
    b.color = c->color;
    for (const Face& f : kFaces) {
      const glm::ivec3 nb = c->pos + glm::ivec3(f.n);
      if (Has(nb.x, nb.y, nb.z)) continue;  // hidden inside the solid
      uint32_t v[4];
      for (int i = 0; i < 4; ++i) v[i] = b.Vertex(centre + f.c[i] * size_, f.n, kFaceUv[i]);
      b.Quad(v[0], v[1], v[2], v[3]);
    }
  }
  return b.Done();
}

}  // namespace eng
