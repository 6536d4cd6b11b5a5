// The renderer's draw keys and their radix sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/draw_order.h"
#include "engine/render/material.h"

using namespace eng;

TEST(DrawOrder, TheRadixSortIsTheStableSortOfTheKeys) {
  uint64_t state = 7;  // splitmix64
  auto rng = [&] {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  };
  // Sizes around the insertion-sort cut, and key sets with many equal keys and
  // with differences only in the high or the low bytes.
  for (size_t n : {0, 1, 2, 31, 32, 33, 500})
    for (uint64_t mask : {~uint64_t(0), uint64_t(0x3), uint64_t(0xFF00000000000000), uint64_t(0xF0F0)}) {
      std::vector<uint64_t> keys(n);
      for (uint64_t& k : keys) k = rng() & mask;
      std::vector<uint32_t> order(n), scratch;
      for (uint32_t i = 0; i < n; ++i) order[i] = i;
      std::vector<uint32_t> want = order;
      std::stable_sort(want.begin(), want.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
      SortByDrawKey(keys, order, scratch);
      EXPECT_EQ(order, want) << "n " << n << " mask " << std::hex << mask;
    }
}

TEST(DrawOrder, KeysPutOpaqueThenBlendedThenParticles) {
  const uint64_t opaqueFar = OpaqueDrawKey(900, 900, 3, 500.0f);
  const uint64_t blendedNear = BlendedDrawKey(-100, 0.0f, 1, 1, 0);
  const uint64_t particle = ParticleDrawKey(0);
  EXPECT_LT(opaqueFar, blendedNear);
  EXPECT_LT(blendedNear, particle);
  EXPECT_EQ(DrawClass(opaqueFar), 0);
  EXPECT_EQ(DrawClass(blendedNear), 1);
  EXPECT_EQ(DrawClass(particle), 2);

  // Opaque: one material and mesh together, near first inside them.
  EXPECT_LT(OpaqueDrawKey(5, 7, 0, 3.0f), OpaqueDrawKey(5, 7, 0, 4.0f));
  EXPECT_LT(OpaqueDrawKey(5, 7, 0, 900.0f), OpaqueDrawKey(5, 8, 0, 1.0f));
  EXPECT_LT(OpaqueDrawKey(5, 8, 1, 900.0f), OpaqueDrawKey(6, 1, 0, 1.0f));
  // Blended: sorting order first, then far to near.
  EXPECT_LT(BlendedDrawKey(0, 50.0f, 1, 1, 0), BlendedDrawKey(0, 10.0f, 1, 1, 0));
  EXPECT_LT(BlendedDrawKey(-1, 1.0f, 1, 1, 0), BlendedDrawKey(0, 500.0f, 1, 1, 0));
  // Particles: one run per emitter, in emitter order.
  EXPECT_LT(ParticleDrawKey(1), ParticleDrawKey(2));
  // Distances beyond the field's reach and nonsense ones stay in their class.
  EXPECT_EQ(DrawClass(OpaqueDrawKey(1, 1, 0, 1e9f)), 0);
  EXPECT_EQ(DrawClass(BlendedDrawKey(0, -5.0f, 1, 1, 0)), 1);
  EXPECT_EQ(DrawClass(BlendedDrawKey(0, std::nanf(""), 1, 1, 0)), 1);
}

TEST(DrawOrder, EveryMaterialAndItsCloneHaveTheirOwnNumber) {
  Material a("a");
  const auto b = a.Clone();
  Material c = a;
  EXPECT_NE(a.drawId.Value(), b->drawId.Value());
  EXPECT_NE(a.drawId.Value(), c.drawId.Value());
  const uint32_t before = c.drawId.Value();
  c = *b;
  EXPECT_EQ(c.drawId.Value(), before) << "assigning a look keeps the object's own number";
}
