/*
 * Packs what decides a draw's place in the frame into one integer, then sorts indices by it. The
 * class takes the top two bits, and each lower field only breaks ties in those above. Masks and
 * shifts must agree, or one field spills into the next.
 */
#include "engine/render/draw_order.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

namespace eng {

namespace {
std::atomic<uint32_t> gNextDrawId{1};

uint64_t Bits(uint64_t v, int bits) { return v & ((uint64_t(1) << bits) - 1); }

// Distance in 1/64 units, clamped to what the field holds; negatives and NaN read as 0.
uint64_t Quantize(float distance, float perUnit, int bits) {
  // The farthest value saturates: 16 bits at 64 steps per unit end just short of 1024 units.
  const float top = float((uint64_t(1) << bits) - 1);
  const float q = distance * perUnit;
  if (!(q > 0)) return 0;
  return uint64_t(std::min(q, top));
}

}  // namespace

// Relaxed order is enough, as only uniqueness matters.
uint32_t DrawId::Next() { return gNextDrawId.fetch_add(1, std::memory_order_relaxed); }

uint64_t OpaqueDrawKey(uint32_t material, uint32_t mesh, int subMesh, float distance) {
  return Bits(material, 20) << 42 | Bits(mesh, 20) << 22 | Bits(uint64_t(subMesh), 6) << 16 |
         Quantize(distance, 64.0f, 16);
}

uint64_t BlendedDrawKey(int sortingOrder, float distance, uint32_t material, uint32_t mesh, int subMesh) {
  // The bias keeps negative orders first: -1 becomes 32767 and 0 becomes 32768.
  const uint64_t order = uint64_t(std::clamp(sortingOrder, -32768, 32767) + 32768);
  // Distance 1 gives 4194047 and distance 2 gives 4193791, so the farther one sorts earlier.
  const uint64_t far = Bits(~Quantize(distance, 256.0f, 22), 22);  // far first
  return uint64_t(1) << 62 | order << 46 | far << 24 | Bits(material, 12) << 12 | Bits(mesh, 8) << 4 |
         Bits(uint64_t(subMesh), 4);
}

uint64_t ParticleDrawKey(int emitter) { return uint64_t(2) << 62 | Bits(uint64_t(std::max(emitter, 0)), 16) << 46; }

void SortByDrawKey(const std::vector<uint64_t>& keys, std::vector<uint32_t>& order, std::vector<uint32_t>& scratch) {
  const size_t n = order.size();
  if (n < 2) return;
  // Short lists: an insertion sort beats eight counting passes.
  if (n <= 32) {
    for (size_t i = 1; i < n; ++i)
      for (size_t j = i; j > 0 && keys[order[j]] < keys[order[j - 1]]; --j) std::swap(order[j], order[j - 1]);
    return;
  }
  // Least significant byte first; a byte all keys share is skipped.
  uint64_t same = ~uint64_t(0);
  const uint64_t first = keys[order[0]];
  for (size_t i = 1; i < n; ++i) same &= ~(keys[order[i]] ^ first);
  scratch.resize(n);
  std::array<uint32_t, 256> count;
  for (int shift = 0; shift < 64; shift += 8) {
    if (((same >> shift) & 0xFF) == 0xFF) continue;
    count.fill(0);
    for (size_t i = 0; i < n; ++i) ++count[(keys[order[i]] >> shift) & 0xFF];
    // Turns counts into start offsets: 2, 0, 3 become 0, 2, 2.
    uint32_t sum = 0;
    for (uint32_t& c : count) {
      const uint32_t k = c;
      c = sum;
      sum += k;
    }
    // Walking forward keeps equal bytes in order, which the later passes rely on.
    for (size_t i = 0; i < n; ++i) scratch[count[(keys[order[i]] >> shift) & 0xFF]++] = order[i];
    order.swap(scratch);
  }
}

}  // namespace eng
