// Procedural meshes: every face must point outward with a matching normal (a flipped
// face disappears under back-face culling), bounds must be right, bad data refused.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/render/mesh.h"
#include "engine/render/mesh_builder.h"

#include <glm/gtc/matrix_transform.hpp>
#include <limits>

using namespace eng;

namespace {

struct Shape {
  const char* name;
  std::function<MeshPtr()> make;
  vec3 min, max;
};

const Shape kShapes[] = {
    {"box", [] { return MakeBox(vec3(2, 4, 6)); }, {-1, -2, -3}, {1, 2, 3}},
    {"cylinder", [] { return MakeCylinder(0.5f, 2.0f, 24); }, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
    {"cone", [] { return MakeCone(1.0f, 3.0f, 8); }, {-1, -1.5f, -1}, {1, 1.5f, 1}},
    {"sphere", [] { return MakeSphere(2.0f, 16, 8); }, {-2, -2, -2}, {2, 2, 2}},
    {"plane", [] { return MakePlane(4, 2, 3, 2); }, {-2, 0, -1}, {2, 0, 1}},
};

// Triangles wound counter-clockwise seen from outside: the face normal agrees with
// the vertex normals and points away from the centre.
void ExpectOutward(const Mesh& m, const std::string& what) {
  int bad = 0;
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    const vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
    const vec3 f = glm::cross(b - a, c - a);
    if (glm::length(f) < 1e-9f) continue;  // pole slivers
    const vec3 n = m.normals[m.indices[t]] + m.normals[m.indices[t + 1]] + m.normals[m.indices[t + 2]];
    const vec3 centroid = (a + b + c) / 3.0f;
    if (glm::dot(f, n) <= 0 || (glm::length(centroid) > 1e-4f && glm::dot(f, centroid) < 0)) ++bad;
  }
  EXPECT_EQ(bad, 0) << what << ": faces wound inward or against their normals";
}

}  // namespace

TEST(MeshBuilders, ShapesAreClosedOutwardAndBounded) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.name);
    MeshPtr m = s.make();
    ASSERT_TRUE(m->IsValid());
    EXPECT_EQ(m->normals.size(), m->positions.size());
    EXPECT_EQ(m->colors.size(), m->positions.size());
    EXPECT_EQ(m->uvs.size(), m->positions.size());
    EXPECT_GT(m->TriangleCount(), 0u);
    ExpectOutward(*m, s.name);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(m->GetBounds().Min()[k], s.min[k], 1e-4f);
      EXPECT_NEAR(m->GetBounds().Max()[k], s.max[k], 1e-4f);
    }
  }
}

TEST(MeshBuilders, ColourGoesOnEveryVertex) {
  const vec4 red(1, 0, 0, 1);
  for (MeshPtr m : {MakeBox(vec3(1), red), MakeCylinder(1, 1, 6, red), MakeCone(1, 1, 6, red), MakeSphere(1, 6, 4, red),
                    MakePlane(1, 1, 1, 1, red)})
    for (const vec4& c : m->colors) EXPECT_EQ(c, red) << m->Name();
}

TEST(VoxelBuilder, InnerFacesAreDropped) {
  VoxelBuilder v(0.5f);
  v.Fill({0, 0, 0}, {2, 1, 0}, vec4(1, 0, 0, 1));  // 3 x 2 x 1 block
  v.mergeFaces = false;
  MeshPtr m = v.Build();
  ASSERT_TRUE(m->IsValid());
  // Outer skin only: 2*(3*2) + 2*(3*1) + 2*(2*1) = 22 unit faces, two triangles each.
  EXPECT_EQ(m->TriangleCount(), 44u);
  ExpectOutward(*m, "voxel block");
  // Joined: one rectangle per side.
  v.mergeFaces = true;
  MeshPtr merged = v.Build();
  EXPECT_EQ(merged->TriangleCount(), 12u);
  ExpectOutward(*merged, "merged block");
  EXPECT_EQ(merged->GetBounds().Max(), m->GetBounds().Max());
  EXPECT_EQ(m->GetBounds().Min(), vec3(0));
  EXPECT_EQ(m->GetBounds().Max(), vec3(1.5f, 1.0f, 0.5f));
}

TEST(VoxelBuilder, CellsFarApartBuildTheSameFaces) {
  // A box of cells too large to copy whole is read from the cells themselves: two
  // pairs of touching cells give the same faces near together as far apart.
  const vec4 red(1, 0, 0, 1);
  for (int apart : {3, 400}) {
    SCOPED_TRACE(apart);
    VoxelBuilder v(1.0f);
    v.Fill({0, 0, 0}, {1, 0, 0}, red);
    v.Fill({apart, apart, apart}, {apart, apart, apart + 1}, red);
    v.mergeFaces = false;
    MeshPtr m = v.Build();
    EXPECT_EQ(m->TriangleCount(), 40u);  // 2 x 10 outer faces
    EXPECT_EQ(m->GetBounds().Max(), vec3(float(apart + 1), float(apart + 1), float(apart + 2)));
  }
}

TEST(VoxelBuilder, KeepsPerCellColourAndPivot) {
  VoxelBuilder v(1.0f);
  const vec4 red(1, 0, 0, 1), blue(0, 0, 1, 1);
  v.Set(0, 0, 0, red);
  v.Set(1, 0, 0, blue);
  v.Set(1, 0, 0, blue);  // setting twice is one cell
  EXPECT_EQ(v.CellCount(), 2u);
  MeshPtr m = v.Build(vec3(1, 0, 0.5f));
  EXPECT_EQ(m->TriangleCount(), 20u);  // 10 outer faces: two colours never join
  for (size_t i = 0; i < m->positions.size(); ++i) {
    // The red cell sits left of the pivot, the blue one right of it.
    const float x = m->positions[i].x;
    if (x < -0.01f) {
      EXPECT_EQ(m->colors[i], red);
    }
    if (x > 0.01f) {
      EXPECT_EQ(m->colors[i], blue);
    }
  }
  EXPECT_EQ(m->GetBounds().center, vec3(0, 0.5f, 0));
  v.Erase(0, 0, 0);
  EXPECT_FALSE(v.Has(0, 0, 0));
  EXPECT_EQ(v.Build()->TriangleCount(), 12u);
  v.Clear();
  EXPECT_EQ(v.Build()->TriangleCount(), 0u);
}

TEST(VoxelBuilder, JoinsOnlyFlushFacesOfOneColour) {
  // An L of one colour: its top is one L-shaped area, which needs two rectangles;
  // a different colour on one cell splits what it touches.
  const vec4 red(1, 0, 0, 1), blue(0, 0, 1, 1);
  VoxelBuilder v;
  v.Fill({0, 0, 0}, {2, 0, 0}, red);
  v.Set(0, 0, 1, red);
  MeshPtr m = v.Build();
  ExpectOutward(*m, "L");
  size_t up = 0;
  float area = 0;
  for (size_t t = 0; t < m->indices.size(); t += 3) {
    const vec3 a = m->positions[m->indices[t]], b = m->positions[m->indices[t + 1]], c = m->positions[m->indices[t + 2]];
    const vec3 f = glm::cross(b - a, c - a);
    if (f.y > 0.5f * glm::length(f)) {
      ++up;
      area += 0.5f * glm::length(f);
    }
  }
  EXPECT_EQ(up, 4u) << "two rectangles on top";
  EXPECT_NEAR(area, 4.0f, 1e-5f) << "covering exactly the four cells";
  // The surface is the same with and without joining.
  v.Set(2, 0, 0, blue);
  v.mergeFaces = false;
  const MeshPtr plain = v.Build();
  v.mergeFaces = true;
  const MeshPtr joined = v.Build();
  EXPECT_LT(joined->TriangleCount(), plain->TriangleCount());
  auto coloured = [](const Mesh& mesh, vec4 col) {
    float sum = 0;
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
      if (mesh.colors[mesh.indices[t]] != col) continue;
      const vec3 a = mesh.positions[mesh.indices[t]], b = mesh.positions[mesh.indices[t + 1]],
                 c = mesh.positions[mesh.indices[t + 2]];
      sum += 0.5f * glm::length(glm::cross(b - a, c - a));
    }
    return sum;
  };
  EXPECT_NEAR(coloured(*joined, red), coloured(*plain, red), 1e-4f);
  EXPECT_NEAR(coloured(*joined, blue), 5.0f, 1e-4f) << "the blue cell shows five faces";
}

TEST(Mesh, ApplyRefusesInconsistentData) {
  struct Case {
    const char* what;
    std::function<void(Mesh&)> spoil;
  };
  const Case cases[] = {
      {"index past the end", [](Mesh& m) { m.indices[2] = 99; }},
      {"short normal stream", [](Mesh& m) { m.normals.pop_back(); }},
      {"partial triangle", [](Mesh& m) { m.indices.push_back(0); }},
      {"submesh out of range", [](Mesh& m) { m.subMeshes = {{0, 3}, {3, 600}}; }},
      {"not finite", [](Mesh& m) { m.positions[0].x = std::numeric_limits<float>::quiet_NaN(); }},
  };
  for (const Case& c : cases) {
    Mesh m(*MakeBox());
    ASSERT_TRUE(m.Apply());
    c.spoil(m);
    EXPECT_FALSE(m.Apply()) << c.what;
    EXPECT_FALSE(m.IsValid()) << c.what;
  }
}

TEST(Mesh, AppendTransformsAndKeepsMirroredFacesOutward) {
  Mesh combined("tree");
  combined.Append(*MakeCylinder(0.2f, 1.0f, 8), glm::translate(mat4(1.0f), vec3(0, 0.5f, 0)));
  const size_t trunk = combined.TriangleCount();
  // A mirror (negative scale) would turn faces inside out unless the winding is swapped.
  combined.Append(*MakeBox(), glm::scale(glm::translate(mat4(1.0f), vec3(0, 2, 0)), vec3(-1, 1, 1)), vec4(0, 1, 0, 1));
  ASSERT_TRUE(combined.Apply());
  EXPECT_EQ(combined.TriangleCount(), trunk + 12);
  EXPECT_NEAR(combined.GetBounds().Max().y, 2.5f, 1e-5f);
  EXPECT_NEAR(combined.GetBounds().Min().y, 0.0f, 1e-5f);
  // The mirrored box's faces must still face out from its own centre.
  int inward = 0;
  for (size_t t = trunk * 3; t < combined.indices.size(); t += 3) {
    const vec3 a = combined.positions[combined.indices[t]], b = combined.positions[combined.indices[t + 1]],
               c = combined.positions[combined.indices[t + 2]];
    if (glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - vec3(0, 2, 0)) < 0) ++inward;
  }
  EXPECT_EQ(inward, 0);
  EXPECT_EQ(combined.colors.back(), vec4(0, 1, 0, 1));
}
