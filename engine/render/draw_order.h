#pragma once
// The renderer's draw order as one 64-bit key per item, sorted by a radix sort
// instead of a comparison sort each frame.
//
//   opaque     0 | material 20 | mesh 20 | submesh 6 | distance 16 (near first)
//   blended    1 | sorting order 16 | distance 22 (far first) | material 12 | mesh 8 | submesh 4
//   particles  2 | emitter 16 | 0
//
// Material and mesh numbers come from DrawId, new for every object and every copy.
// Two that share the low bits only cost an extra draw call: batches are still cut
// where the material or mesh really changes.
#include <cstdint>
#include <vector>

namespace eng {

class DrawId {
 public:
  DrawId() : value_(Next()) {}
  DrawId(const DrawId&) : value_(Next()) {}
  DrawId& operator=(const DrawId&) { return *this; }  // an object keeps its own number
  uint32_t Value() const { return value_; }

 private:
  static uint32_t Next();
  uint32_t value_;
};

uint64_t OpaqueDrawKey(uint32_t material, uint32_t mesh, int subMesh, float distance);
uint64_t BlendedDrawKey(int sortingOrder, float distance, uint32_t material, uint32_t mesh, int subMesh);
uint64_t ParticleDrawKey(int emitter);
// The class of a key: 0 opaque, 1 blended, 2 particles.
inline int DrawClass(uint64_t key) { return int(key >> 62); }

// Sorts `order` (indices into `keys`) by key, ascending and stable: equal keys keep
// the order they came in. `scratch` is working room, kept by the caller so a frame
// allocates nothing once the lists have grown.
void SortByDrawKey(const std::vector<uint64_t>& keys, std::vector<uint32_t>& order, std::vector<uint32_t>& scratch);

}  // namespace eng
