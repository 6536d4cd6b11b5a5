/*
 * Keeps a mesh's editable streams and the state derived from them in step. Apply checks the
 * streams, refreshes the box and bumps the version by which the renderer notices a change. Append
 * and RecalculateNormals only edit the streams, so the caller must run Apply afterwards; Clear
 * runs it itself. The GL names in gpu_ are made by the renderer but freed by the destructor here.
 */
#include "engine/render/mesh.h"

#include <cmath>

#include "engine/app/log.h"
#include "engine/render/gl.h"

namespace eng {

Mesh::Mesh(const Mesh& o)
    : positions(o.positions),
      normals(o.normals),
      colors(o.colors),
      uvs(o.uvs),
      indices(o.indices),
      subMeshes(o.subMeshes),
      name_(o.name_),
      bounds_(o.bounds_),
      version_(o.version_),
      valid_(o.valid_) {}  // the GPU copy is the original's own

Mesh::~Mesh() {
  // Buffers of an older context died with it; only this context's are ours to free.
  if (gpu_.vao && gpu_.context == GlContextGeneration() && HasGlContext()) {
    glDeleteVertexArrays(1, &gpu_.vao);
    const GLuint bufs[3] = {gpu_.vbo, gpu_.ibo, gpu_.instanceVbo};
    glDeleteBuffers(3, bufs);
  }
}

// Without submeshes the whole index list comes back, whatever i is. Otherwise an i out of range
// gives an empty range, which the renderer skips.
Mesh::SubMesh Mesh::GetSubMesh(int i) const {
  if (subMeshes.empty()) return SubMesh{0, uint32_t(indices.size())};
  if (i < 0 || i >= int(subMeshes.size())) return SubMesh{};
  return subMeshes[size_t(i)];
}

bool Mesh::Apply() {
  // Bumped before the checks, so rejected data counts as a change too. On a failure bounds_ keeps
  // its previous box.
  ++version_;
  valid_ = false;
  const size_t n = positions.size();
  auto bad = [&](const char* what) {
    LogError("mesh '%s': %s; it will not be drawn", name_.c_str(), what);
    return false;
  };
  if ((!normals.empty() && normals.size() != n) || (!colors.empty() && colors.size() != n) ||
      (!uvs.empty() && uvs.size() != n))
    return bad("a vertex stream's length differs from the positions'");
  if (indices.size() % 3 != 0) return bad("index count is not a multiple of 3");
  for (uint32_t i : indices)
    if (i >= n) return bad("an index points past the last vertex");
  // Added in 64 bits: firstIndex 4294967295 plus indexCount 3 would wrap to 2 in 32 bits and pass.
  for (const SubMesh& s : subMeshes)
    if (uint64_t(s.firstIndex) + s.indexCount > indices.size() || s.indexCount % 3 != 0)
      return bad("a submesh range lies outside the indices");
  for (const vec3& p : positions)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return bad("a position is not finite");
  if (n == 0) {
    bounds_ = Bounds{};
  } else {
    vec3 mn = positions[0], mx = positions[0];
    for (const vec3& p : positions) {
      mn = glm::min(mn, p);
      mx = glm::max(mx, p);
    }
    bounds_ = Bounds::FromMinMax(mn, mx);
  }
  valid_ = true;
  return true;
}

void Mesh::RecalculateNormals() {
  normals.assign(positions.size(), vec3(0.0f));
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
    if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
    // Left unnormalised: its length is twice the triangle's area, so larger triangles weigh more
    // at a shared vertex.
    const vec3 f = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    normals[a] += f;
    normals[b] += f;
    normals[c] += f;
  }
  for (vec3& v : normals) v = Normalized(v);
}

void Mesh::Clear() {
  positions.clear();
  normals.clear();
  colors.clear();
  uvs.clear();
  indices.clear();
  subMeshes.clear();
  Apply();
}

void Mesh::Append(const Mesh& o, const mat4& m, vec4 tint) {
  const uint32_t base = uint32_t(positions.size());
  const size_t n = o.positions.size();
  // Fill the optional streams of both sides so they stay aligned.
  if (normals.size() < base) normals.resize(base, kUp);
  if (colors.size() < base) colors.resize(base, vec4(1.0f));
  if (uvs.size() < base) uvs.resize(base, vec2(0.0f));
  // The inverse transpose keeps normals perpendicular under uneven scale: scaling x by 2 turns (1,
  // 1, 0) into (0.5, 1, 0) before normalising.
  const mat3 nm = glm::transpose(glm::inverse(mat3(m)));
  for (size_t i = 0; i < n; ++i) {
    positions.push_back(vec3(m * vec4(o.positions[i], 1.0f)));
    normals.push_back(Normalized(nm * (o.normals.empty() ? kUp : o.normals[i])));
    colors.push_back((o.colors.empty() ? vec4(1.0f) : o.colors[i]) * tint);
    uvs.push_back(o.uvs.empty() ? vec2(0.0f) : o.uvs[i]);
  }
  // A mirroring transform flips the winding; swap two corners to keep faces outward.
  const bool flip = glm::determinant(mat3(m)) < 0.0f;
  const size_t first = indices.size();
  for (size_t t = 0; t + 2 < o.indices.size(); t += 3) {
    indices.push_back(base + o.indices[t]);
    indices.push_back(base + o.indices[t + (flip ? 2 : 1)]);
    indices.push_back(base + o.indices[t + (flip ? 1 : 2)]);
  }
  // With no submeshes nothing needs updating, since the implied range already covers the new
  // indices.
  if (!subMeshes.empty()) subMeshes.back().indexCount += uint32_t(indices.size() - first);
}

}  // namespace eng
