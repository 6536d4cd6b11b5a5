// Transforms: world and local poses, re-parenting, children, change versions.
#include <gtest/gtest.h>

#include "engine/core/world.h"

using namespace eng;

namespace {
void ExpectNear(vec3 a, vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Members initialise in declaration order, so the world comes first and the references p and c
// bind to objects that already exist. The child starts without a parent, which lets each test
// choose when and how to attach it.
struct TransformTest : ::testing::Test {
  World w;
  GameObject* parent = w.CreateObject("parent");
  GameObject* child = w.CreateObject("child");
  Transform& p = parent->transform();
  Transform& c = child->transform();
  void SetUp() override {
    p.SetPosition({10, 0, 0});
    p.SetRotation(AngleAxis(90, kUp));  // its forward is world +X
    p.SetLocalScale(vec3(2));
    c.SetPosition({0, 1, 0});
  }
};
}  // namespace

TEST_F(TransformTest, LocalAndWorldPosesThroughAParent) {
  c.SetParent(&p, false);  // keep the local pose: it lands 2x scaled, turned, offset
  ExpectNear(c.LocalPosition(), {0, 1, 0});
  // The parent doubles (0, 1, 0) to (0, 2, 0), its turn about the up axis leaves that alone, and
  // its position adds 10 on x.
  ExpectNear(c.Position(), {10, 2, 0});
  c.SetLocalPosition({0, 0, 1});
  // Local +Z doubles to 2 and turns onto world +X, so x is 10 + 2.
  ExpectNear(c.Position(), {12, 0, 0});
  ExpectNear(c.Forward(), kRight);
  ExpectNear(p.TransformPoint({0, 0, 1}), {12, 0, 0});
  ExpectNear(p.InverseTransformPoint({12, 0, 0}), {0, 0, 1});

  c.SetPosition({10, 0, -4});  // world in, local out
  // The world offset from the parent is (0, 0, -4). The parent's right axis points along world -Z,
  // so that is 4 to its right, halved by its scale.
  ExpectNear(c.LocalPosition(), {2, 0, 0});
  c.SetRotation(kIdentityQuat);
  EXPECT_NEAR(Angle(c.LocalRotation(), AngleAxis(-90, kUp)), 0, 1e-3);
  ExpectNear(c.LossyScale(), vec3(2));
}

TEST_F(TransformTest, ReparentKeepingTheWorldPose) {
  const quat turn = AngleAxis(30, kRight);
  c.SetRotation(turn);
  c.SetParent(&p, true);
  ExpectNear(c.Position(), {0, 1, 0});
  EXPECT_NEAR(Angle(c.Rotation(), turn), 0, 1e-3);
  // Under a parent of scale 2, keeping world scale 1 needs a local scale of 0.5; detaching must
  // bring it back to 1.
  ExpectNear(c.LossyScale(), vec3(1));
  c.SetParent(nullptr, true);
  ExpectNear(c.Position(), {0, 1, 0});
  ExpectNear(c.LocalScale(), vec3(1));
  EXPECT_EQ(c.Parent(), nullptr);
}

TEST_F(TransformTest, ParentingLoopsAreRefused) {
  c.SetParent(&p);
  // The child already hangs under p, so this would close a loop. A refused call leaves the
  // existing parent as it was.
  p.SetParent(&c);
  EXPECT_EQ(p.Parent(), nullptr);
  c.SetParent(&c);
  EXPECT_EQ(c.Parent(), &p);
}

TEST_F(TransformTest, ChildrenByIndexNameAndOrder) {
  c.SetParent(&p);
  GameObject* second = w.CreateObject("second", parent);
  w.CreateObject("leaf", second);
  EXPECT_EQ(p.ChildCount(), 2);
  EXPECT_EQ(p.GetChild(1), &second->transform());
  EXPECT_EQ(p.GetChild(2), nullptr);
  EXPECT_EQ(p.GetChild(-1), nullptr);
  EXPECT_EQ(p.Find("second/leaf")->gameObject()->Name(), "leaf");
  EXPECT_EQ(p.Find("leaf"), nullptr) << "only direct children by plain name";
  second->transform().SetSiblingIndex(0);
  EXPECT_EQ(p.GetChild(0), &second->transform());
  EXPECT_EQ(c.GetSiblingIndex(), 1);
  EXPECT_TRUE(p.Find("second/leaf")->IsChildOf(&p));
  EXPECT_EQ(p.Find("second/leaf")->Root(), &p);
}

TEST_F(TransformTest, VersionMovesWithItAndItsAncestors) {
  c.SetParent(&p);
  GameObject* leaf = w.CreateObject("leaf", child);
  const uint32_t pv = p.Version(), cv = c.Version(), lv = leaf->transform().Version();
  p.SetPosition({1, 2, 3});
  EXPECT_NE(p.Version(), pv);
  EXPECT_NE(c.Version(), cv);
  EXPECT_NE(leaf->transform().Version(), lv);
  const uint32_t after = p.Version();
  leaf->transform().SetLocalScale(vec3(3));
  EXPECT_EQ(p.Version(), after) << "a child moving does not move its parent";
  // The cached world matrix follows a parent that moved after it was read.
  ExpectNear(leaf->transform().Position(), c.Position());
  // The reads above may have cached matrices, so this second move would expose a stale one.
  p.SetPosition({-5, 0, 0});
  ExpectNear(leaf->transform().Position(), c.Position());
  ExpectNear(c.Position(), vec3(-15, 1, 0));  // kept its world offset of (-10, 1, 0)
}

// The child's own active flag is never touched: only its place in the hierarchy switches it off,
// so detaching is enough to bring it back.
TEST_F(TransformTest, ReparentUnderAnInactiveParentDeactivates) {
  parent->SetActive(false);
  c.SetParent(&p);
  EXPECT_FALSE(child->ActiveInHierarchy());
  c.SetParent(nullptr);
  EXPECT_TRUE(child->ActiveInHierarchy());
}
