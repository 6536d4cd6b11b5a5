/*
 * Builds the roster of voxel animals in code, with no asset files: meshes, colliders, animation
 * clips and price records. One table of looks feeds everything. Each look becomes a list of parts,
 * and that same list is used twice, to create the child objects and to generate clips whose track
 * paths are the part names, so names, rest positions and part order must agree between the two.
 * Each animal yields a rider template with colliders and a run, jump and turn controller, and a
 * display template that only idles. The rider's record points to the display template, and the
 * table order is the roster index.
 */
#include "content/animal_content.h"

#include <functional>
#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/clip.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "player/mesh_collide_script.h"
#include "roster/character.h"

using namespace eng;

namespace {

// Every animal is a handful of voxel parts under the model root. The parts sit right
// below the model, so their colliders are two levels below the player, and part 1 is
// the head, whose height the spark follows.
constexpr float kVoxel = 0.25f;

// Takes channels from 0 to 255 without clamping; alpha is always 1.
vec4 Rgb(int r, int g, int b) { return vec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); }

// Filled by position, so the order of the fields matters to the whole table. The hide covers body,
// head, legs and upper tail, and dark covers hooves, nostrils and tail tip. The decorate functions
// may use a slot for something else: the sheep keeps its wool colour in horn and its dark face in
// hide.
struct Palette {
  vec4 hide, belly, dark, horn, eye;
};

// The gait sets the phase between the legs, and Pace also adds a sideways roll of the body.
// RunClip treats anything that is neither Gallop nor Pace as Amble, so a new value needs its own
// branch there.
enum class Gait { Gallop, Pace, Amble };

// Sizes in voxels; the run cycle in seconds and degrees.
struct AnimalLook {
  // Points at a string literal, so it stays valid after the table itself is gone. It also names
  // the templates and the material.
  const char* name;
  int price;
  bool isFree;
  Palette palette;
  // Widths are best kept even, because the meshes are built from half sizes on either side of x =
  // 0.
  int bodyW, bodyH, bodyL;
  int legL, legW;  // leg length; legW 1: 2 x 2 voxels, 2: 4 x 4
  int headW, headH, headL, snoutL;
  int neck;  // voxels the head sits above the shoulders
  Gait gait;
  // The stride is in seconds and must be above zero, the swing is the largest leg angle in
  // degrees, and the bob is a height in local units, not in voxels.
  float stride, swing, bob;
  // Extra voxels on the body and the head (horns, ears, stripes, humps ...).
  std::function<void(VoxelBuilder& body, VoxelBuilder& head, const AnimalLook& s)> decorate;
};

// A part's position in the list becomes its child index under the model, and its name is both the
// object name and the path of its animation tracks.
struct Part {
  std::string name;
  MeshPtr mesh;
  vec3 rest;          // local position of the part's pivot
  vec3 colliderSize;  // zero: no collider
  vec3 colliderCenter{0.0f};
};

// Turns a look into parts, with z pointing forward and left on +X. Everything is stacked up from
// floorY: the hips sit one leg length above it, then the body, then the head. For the bull at
// floorY 0, hipY is 6 * 0.25 = 1.5, bodyY is 1.4 and the head pivot is at 1.4 + 5 * 0.25 = 2.65.
// Body and Head must stay the first two entries.
std::vector<Part> AnimalParts(const AnimalLook& s, float floorY) {
  const Palette& p = s.palette;
  const float hipY = s.legL * kVoxel + floorY;
  // The body sits 0.1 below the hips, so the tops of the legs end inside it rather than level with
  // its underside.
  const float bodyY = hipY - 0.1f;
  // Integer halves: an odd size loses a voxel in the mesh. The rhino's bodyL of 15 gives hl = 7
  // and z from -7 to 6, which is 14 voxels, while its collider is sized from the full 15.
  const int hw = s.bodyW / 2, hl = s.bodyL / 2;
  std::vector<Part> parts;

  VoxelBuilder body(kVoxel), head(kVoxel);
  body.Fill({-hw, 0, -hl}, {hw - 1, s.bodyH - 1, hl - 1}, p.hide);
  body.Fill({-hw + 1, -1, -hl + 2}, {hw - 2, -1, hl - 3}, p.belly);
  const int hhw = s.headW / 2;
  // The head's rows run from -2 to headH - 3, so the pivot lies two voxels above its underside.
  // Horns and Ears compute the same top row, headH - 3, and have to change along with this line.
  head.Fill({-hhw, -2, 0}, {hhw - 1, s.headH - 3, s.headL - 1}, p.hide);
  // The elephant has snoutL 0 and skips this; its trunk comes from its decorate function.
  if (s.snoutL > 0) {
    head.Fill({-hhw + 1, -3, s.headL}, {hhw - 2, 0, s.headL + s.snoutL - 1}, p.belly);
    head.Set(-hhw + 1, -2, s.headL + s.snoutL - 1, p.dark);
    head.Set(hhw - 2, -2, s.headL + s.snoutL - 1, p.dark);
  }
  head.Set(-hhw, 1, s.headL - 1, p.eye);
  head.Set(hhw - 1, 1, s.headL - 1, p.eye);
  // Runs after the basic shapes and before Build, so that stripes, wool and spots can recolour
  // voxels already placed. What it adds does not enlarge the colliders, which are sized from the
  // look's numbers alone.
  if (s.decorate) s.decorate(body, head, s);

  const float bodyTall = s.bodyH * kVoxel;
  // The box is 0.25 taller than the body and centred on it, so it reaches 0.125 past the top and
  // the bottom.
  parts.push_back({"Body", body.Build(), vec3(0, bodyY, 0), vec3(s.bodyW * kVoxel, bodyTall + 0.25f, s.bodyL * kVoxel + 0.1f),
                   vec3(0, bodyTall / 2, 0)});
  const float headLong = (s.headL + s.snoutL) * kVoxel;
  // The head is set 0.15 back into the chest so that no gap shows between the two. The neck value
  // only lifts the pivot; a visible neck has to be drawn into the body by decorate, as the camel
  // and the giraffe do.
  parts.push_back({"Head", head.Build(), vec3(0, bodyY + (s.bodyH - 2 + s.neck) * kVoxel, hl * kVoxel - 0.15f),
                   vec3(s.headW * kVoxel, s.headH * kVoxel + 0.1f, headLong), vec3(0, 0.1f, headLong / 2)});

  // The clips pick out legs by the prefix "Leg" and read the fourth letter, F or B, as front or
  // back.
  const char* legs[4] = {"LegFL", "LegFR", "LegBL", "LegBR"};
  // The leg centre is 1.5 voxels in from the flank. A leg of legW 1 therefore ends half a voxel
  // inside the body's side, and one of legW 2 stands half a voxel outside it.
  const float hipX = (hw - 1.5f) * kVoxel;
  const vec3 hips[4] = {{hipX, hipY, (hl - 2.5f) * kVoxel},
                        {-hipX, hipY, (hl - 2.5f) * kVoxel},
                        {hipX, hipY, -(hl - 2.0f) * kVoxel},
                        {-hipX, hipY, -(hl - 2.0f) * kVoxel}};
  for (int i = 0; i < 4; ++i) {  // pivot at the hip, hoof at the bottom
    VoxelBuilder v(kVoxel);
    const int w = s.legW;
    // The top row is -1, so the leg hangs wholly below its pivot and swings from the hip. The
    // lowest row, -legL, is the hoof and ends exactly at floorY.
    v.Fill({-w, -s.legL + 1, -w}, {w - 1, -1, w - 1}, p.hide);
    v.Fill({-w, -s.legL, -w}, {w - 1, -s.legL, w - 1}, p.dark);
    parts.push_back({legs[i], v.Build(), hips[i], vec3(0.0f)});
  }
  {  // tail, pivot at the rump
    VoxelBuilder v(kVoxel);
    v.Fill({0, -3, -1}, {0, 0, -1}, p.hide);
    v.Fill({-1, -5, -2}, {0, -4, -1}, p.dark);
    parts.push_back({"Tail", v.Build(), vec3(0, bodyY + (s.bodyH - 1) * kVoxel, -hl * kVoxel - 0.05f), vec3(0.0f)});
  }
  return parts;
}

// --- the eight animals -------------------------------------------------------------

void Horns(VoxelBuilder& head, const AnimalLook& s, vec4 c) {
  // For the bull, hhw and top are both 3: the bars cover x -6 to -4 and 3 to 5 on row 3, and the
  // tips rise to row 5 at x -6 and 5.
  const int hhw = s.headW / 2, top = s.headH - 3;
  head.Fill({-hhw - 3, top, 2}, {-hhw - 1, top, 2}, c);
  head.Fill({hhw, top, 2}, {hhw + 2, top, 2}, c);
  for (int y = 1; y <= 2; ++y) {
    head.Set(-hhw - 3, top + y, 2, c);
    head.Set(hhw + 2, top + y, 2, c);
  }
}

// Each step outward is one voxel shorter, which gives a slanted ear. With size 2 on a head 4 wide,
// the inner column at x = -1 is two voxels tall and the outer one at x = -2 is one tall, mirrored
// at x = 0 and 1.
void Ears(VoxelBuilder& head, const AnimalLook& s, vec4 c, int size) {
  const int hhw = s.headW / 2, top = s.headH - 3;
  for (int i = 0; i < size; ++i) {
    head.Fill({-hhw + 1 - i, top + 1, 1}, {-hhw + 1 - i, top + size - i, 1}, c);
    head.Fill({hhw - 2 + i, top + 1, 1}, {hhw - 2 + i, top + size - i, 1}, c);
  }
}

// The order is the roster index, and MakeMarketModel tests for 1 and 6 by number, so inserting or
// moving an animal means updating it. The table is built anew on each call.
std::vector<AnimalLook> Looks() {
  std::vector<AnimalLook> out;
  // 0: the bull, free: barrel body, shoulder hump, pale horns.
  out.push_back({"Bull", 0, true,
                 {Rgb(140, 82, 44), Rgb(222, 190, 150), Rgb(70, 40, 24), Rgb(245, 236, 210), Rgb(20, 20, 20)},
                 8, 7, 14, 6, 1, 6, 6, 5, 2, 0, Gait::Gallop, 0.42f, 35, 0.18f,
                 [](VoxelBuilder& b, VoxelBuilder& h, const AnimalLook& s) {
                   b.Fill({-4, 7, -6}, {3, 7, 1}, s.palette.hide);
                   b.Fill({-4, 3, 2}, {3, 3, 2}, s.palette.dark);
                   Horns(h, s, s.palette.horn);
                 }});
  // 1: the pig: low and round, flat snout, floppy ears, quick short steps.
  out.push_back({"Pig", 250, false,
                 {Rgb(240, 160, 170), Rgb(250, 196, 200), Rgb(180, 90, 110), Rgb(250, 196, 200), Rgb(30, 20, 20)},
                 8, 6, 12, 3, 1, 6, 6, 3, 1, 0, Gait::Amble, 0.28f, 40, 0.12f,
                 [](VoxelBuilder& b, VoxelBuilder& h, const AnimalLook& s) {
                   b.Fill({-3, 6, -4}, {2, 6, 3}, s.palette.hide);  // round back
                   // This covers the basic snout's front, including its two nostrils at x -2 and
                   // 1; the next two lines put new ones closer together and one voxel further out.
                   h.Fill({-2, -2, 3}, {1, 0, 3}, s.palette.belly);  // the flat snout
                   h.Set(-1, -1, 4, s.palette.dark);
                   h.Set(0, -1, 4, s.palette.dark);
                   h.Fill({-3, 3, 2}, {-2, 4, 2}, s.palette.dark);
                   h.Fill({1, 3, 2}, {2, 4, 2}, s.palette.dark);
                 }});
  // 2: the sheep: a woolly white coat, a dark face and dark legs.
  out.push_back({"Sheep", 400, false,
                 {Rgb(60, 56, 56), Rgb(235, 232, 222), Rgb(40, 36, 36), Rgb(250, 248, 240), Rgb(250, 250, 250)},
                 8, 6, 12, 5, 1, 4, 5, 4, 1, 0, Gait::Gallop, 0.34f, 30, 0.2f,
                 [](VoxelBuilder& b, VoxelBuilder& h, const AnimalLook& s) {
                   const vec4 wool = s.palette.horn, shade = Rgb(222, 218, 206);
                   // Repaints the whole body box, so the dark hide remains only on the face, the
                   // legs and the tail.
                   b.Fill({-4, 0, -6}, {3, 5, 5}, wool);
                   for (int x = -5; x <= 4; ++x)  // lumpy fleece
                     for (int z = -6; z <= 5; ++z)
                       if ((x + z) % 3 == 0) b.Set(x, 6, z, (x + z) % 2 ? wool : shade);
                   b.Fill({-5, 1, -5}, {-5, 4, 4}, wool);
                   b.Fill({4, 1, -5}, {4, 4, 4}, wool);
                   h.Fill({-2, 2, 0}, {1, 3, 1}, wool);  // the woolly cap
                   Ears(h, s, s.palette.hide, 1);
                 }});
  // 3: the zebra: slim, long legged, black stripes and an upright mane.
  out.push_back({"Zebra", 650, false,
                 {Rgb(245, 245, 240), Rgb(235, 235, 228), Rgb(25, 25, 28), Rgb(25, 25, 28), Rgb(10, 10, 10)},
                 6, 6, 14, 7, 1, 4, 5, 6, 2, 2, Gait::Gallop, 0.38f, 42, 0.16f,
                 [](VoxelBuilder& b, VoxelBuilder& h, const AnimalLook& s) {
                   // Stripes start at z -7, -4, -1, 2 and 5. Below row 3 they shift forward by
                   // one, which puts a kink in each; the last then lands on z 6, still the final
                   // row of the body. Only the outermost columns, x -3 and 2, are painted.
                   for (int z = -7; z <= 6; z += 3)  // stripes from the back down both flanks
                     for (int y = 1; y < 6; ++y)
                       for (int x : {-3, 2}) b.Set(x, y, z + (y < 3 ? 1 : 0), s.palette.dark);
                   for (int z = -7; z <= 6; z += 3) b.Fill({-2, 5, z}, {1, 5, z}, s.palette.dark);
                   b.Fill({-1, 6, 2}, {0, 8, 6}, s.palette.dark);  // the mane up the neck
                   for (int z = 0; z < 6; z += 2) h.Fill({-2, 0, z}, {1, 0, z}, s.palette.dark);
                   h.Fill({-1, 4, 0}, {0, 4, 3}, s.palette.dark);
                   Ears(h, s, s.palette.hide, 2);
                 }});
  // 4: the camel: two humps, long legs, a high small head, a rolling pace.
  out.push_back({"Camel", 900, false,
                 {Rgb(205, 160, 100), Rgb(225, 190, 135), Rgb(130, 95, 55), Rgb(225, 190, 135), Rgb(25, 20, 15)},
                 6, 5, 14, 9, 1, 4, 4, 5, 2, 5, Gait::Pace, 0.5f, 30, 0.22f,
                 [](VoxelBuilder& b, VoxelBuilder& h, const AnimalLook& s) {
                   b.Fill({-2, 5, -4}, {1, 7, -1}, s.palette.hide);
                   b.Fill({-2, 5, 1}, {1, 7, 4}, s.palette.hide);
                   b.Fill({-1, 8, -3}, {0, 8, -2}, s.palette.belly);
                   b.Fill({-1, 8, 2}, {0, 8, 3}, s.palette.belly);
                   // The neck belongs to the body mesh, so it sways and bobs with the body and
                   // does not turn with the head.
                   b.Fill({-1, 3, 6}, {0, 9, 7}, s.palette.hide);  // the neck
                   Ears(h, s, s.palette.dark, 1);
                 }});
  // 5: the rhino: heavy, thick legged, two horns on the nose.
  out.push_back({"Rhino", 1400, false,
                 {Rgb(120, 120, 128), Rgb(150, 150, 156), Rgb(70, 70, 76), Rgb(235, 228, 205), Rgb(15, 15, 15)},
                 10, 7, 15, 4, 2, 6, 5, 5, 2, 0, Gait::Gallop, 0.44f, 28, 0.14f,
                 [](VoxelBuilder& b, VoxelBuilder& h, const AnimalLook& s) {
                   b.Fill({-4, 7, -5}, {3, 7, 3}, s.palette.hide);
                   b.Fill({-5, 2, 1}, {4, 2, 1}, s.palette.dark);  // skin folds
                   b.Fill({-5, 2, -4}, {4, 2, -4}, s.palette.dark);
                   // The front horn stands on the snout, whose top row is 0, and the rear one on
                   // the head, whose top row is 2.
                   h.Fill({-1, 1, 6}, {0, 3, 6}, s.palette.horn);
                   h.Set(-1, 4, 6, s.palette.horn);
                   h.Fill({-1, 3, 4}, {0, 4, 4}, s.palette.horn);
                   Ears(h, s, s.palette.hide, 2);
                 }});
  // 6: the giraffe: spots, very long legs and neck, little horns.
  out.push_back({"Giraffe", 2000, false,
                 {Rgb(235, 190, 80), Rgb(245, 220, 150), Rgb(140, 80, 35), Rgb(140, 80, 35), Rgb(15, 10, 5)},
                 6, 5, 12, 11, 1, 4, 4, 5, 1, 12, Gait::Pace, 0.56f, 26, 0.2f,
                 [](VoxelBuilder& b, VoxelBuilder& h, const AnimalLook& s) {
                   // Ends at row 16, level with the top of the head: the pivot is 5 - 2 + 12 = 15
                   // rows up and the head's top row is 1 above that.
                   b.Fill({-1, 4, 4}, {0, 16, 5}, s.palette.hide);  // the neck
                   for (int y = 0; y < 17; y += 3)
                     for (int z = -6; z <= 5; z += 3) {
                       // The remainder by 5 folds the tall y range onto the five body rows: y = 0,
                       // 3, 6, 9, 12, 15 gives rows 0, 3, 1, 4, 2, 0. The other flank is offset by
                       // two rows, so the sides do not mirror each other.
                       b.Set(-3, y % 5, z + y % 2, s.palette.dark);
                       b.Set(2, (y + 2) % 5, z + (y + 1) % 2, s.palette.dark);
                       // Neck spots do not depend on z, so each pass of the inner loop sets the
                       // same voxel again. They alternate sides going up: y 6 at x 0, y 9 at x -1.
                       if (y >= 5) b.Set((y / 3) % 2 ? -1 : 0, y, 5 + (y % 2) - 1, s.palette.dark);
                     }
                   h.Fill({-2, 3, 1}, {-2, 5, 1}, s.palette.horn);
                   h.Fill({1, 3, 1}, {1, 5, 1}, s.palette.horn);
                   Ears(h, s, s.palette.hide, 1);
                 }});
  // 7: the elephant: huge, wide ears, a trunk and tusks, a heavy amble.
  out.push_back({"Elephant", 3000, false,
                 {Rgb(140, 145, 160), Rgb(160, 165, 178), Rgb(90, 95, 110), Rgb(250, 245, 230), Rgb(20, 20, 25)},
                 12, 9, 14, 6, 2, 8, 7, 4, 0, 1, Gait::Amble, 0.5f, 24, 0.14f,
                 [](VoxelBuilder& b, VoxelBuilder& h, const AnimalLook& s) {
                   b.Fill({-5, 9, -5}, {4, 9, 4}, s.palette.hide);
                   h.Fill({-7, -3, 1}, {-5, 4, 2}, s.palette.belly);  // the ears
                   h.Fill({4, -3, 1}, {6, 4, 2}, s.palette.belly);
                   // Hangs in front of the face, from row -1 down. With the head pivot at 3.4, the
                   // tip's underside at -9 * 0.25 stays about 1.15 above the floor.
                   h.Fill({-1, -8, 4}, {0, -1, 5}, s.palette.hide);  // the trunk
                   h.Fill({-1, -9, 5}, {0, -9, 6}, s.palette.dark);
                   h.Fill({-3, -4, 4}, {-3, -3, 6}, s.palette.horn);  // tusks
                   h.Fill({2, -4, 4}, {2, -3, 6}, s.palette.horn);
                 }});
  return out;
}

// --- clips ---------------------------------------------------------------------------

AnimationTrack PositionTrack(const std::string& path, const std::vector<std::pair<float, vec3>>& keys) {
  AnimationTrack t;
  t.path = path;
  t.kind = TrackKind::Position;
  for (auto& [time, v] : keys) {
    t.times.push_back(time);
    // Values are vec4 for both kinds of track; a position leaves w at 0.
    t.values.push_back(vec4(v, 0));
  }
  return t;
}

// Keys are given as Euler angles in degrees and stored as quaternions in x, y, z, w order.
AnimationTrack RotationTrack(const std::string& path, const std::vector<std::pair<float, vec3>>& keys) {
  AnimationTrack t;
  t.path = path;
  t.kind = TrackKind::Rotation;
  for (auto& [time, euler] : keys) {
    const quat q = Euler(euler);
    t.times.push_back(time);
    t.values.push_back(vec4(q.x, q.y, q.z, q.w));
  }
  return t;
}

// Gallop: diagonal legs swing together. Pace: the legs of one side together (camel,
// giraffe). Amble: each leg a quarter stride after the one before (pig, elephant).
std::shared_ptr<AnimationClip> RunClip(const std::vector<Part>& parts, const AnimalLook& s) {
  // Position keys are full local positions, so each one starts from p.rest; a bare bob would pull
  // the part to the model's origin. Body and head rise twice per stride, at a quarter and three
  // quarters. The last key of each track repeats the first, which lets the cycle close without a
  // jerk.
  auto c = std::make_shared<AnimationClip>("run", true);
  const float stride = s.stride, h = stride / 2, q = stride / 4;
  const float bob = s.bob;
  for (const Part& p : parts) {
    const std::string& n = p.name;
    if (n == "Body" || n == "Head")
      c->AddTrack(PositionTrack(n, {{0, p.rest}, {q, p.rest + vec3(0, bob, 0)}, {h, p.rest},
                                    {h + q, p.rest + vec3(0, bob, 0)}, {stride, p.rest}}));
    if (n == "Head") c->AddTrack(RotationTrack(n, {{0, {4, 0, 0}}, {h, {-6, 0, 0}}, {stride, {4, 0, 0}}}));
    if (n == "Body" && s.gait == Gait::Pace)  // the rolling sway of a pacer
      c->AddTrack(RotationTrack(n, {{0, {0, 0, 4}}, {h, {0, 0, -4}}, {stride, {0, 0, 4}}}));
    if (n.rfind("Leg", 0) == 0) {
      // The phase is added to the time, so a larger one puts the leg further ahead. In an amble,
      // BR with 0.25 reaches its peak at 0.75 of the stride, and the peaks come in the order FL,
      // BL, FR, BR.
      float phase = 0;  // in strides
      if (s.gait == Gait::Gallop) phase = (n == "LegFL" || n == "LegBR") ? 0.0f : 0.5f;
      else if (s.gait == Gait::Pace) phase = (n == "LegFL" || n == "LegBL") ? 0.0f : 0.5f;
      else phase = n == "LegFL" ? 0.0f : n == "LegBR" ? 0.25f : n == "LegFR" ? 0.5f : 0.75f;
      std::vector<std::pair<float, vec3>> keys;
      for (int k = 0; k <= 8; ++k) {
        const float t = stride * float(k) / 8;
        // Nine samples of one full cosine. For the bull's front left leg, k = 0, 2, 4 and 8 give
        // 35, 0, -35 and 35 degrees.
        keys.push_back({t, {s.swing * std::cos(6.2831853f * (float(k) / 8 + phase)), 0, 0}});
      }
      c->AddTrack(RotationTrack(n, keys));
      // Holds the leg at its hip, because the jump clips move the legs' positions too.
      c->AddTrack(PositionTrack(n, {{0, p.rest}, {stride, p.rest}}));
    }
    if (n == "Tail") c->AddTrack(RotationTrack(n, {{0, {-30, 0, 15}}, {h, {-40, 0, -15}}, {stride, {-30, 0, 15}}}));
  }
  return c;
}

std::shared_ptr<AnimationClip> IdleClip(const std::vector<Part>& parts) {
  auto c = std::make_shared<AnimationClip>("idle", true);
  for (const Part& p : parts) {
    const std::string& n = p.name;
    if (n == "Body" || n == "Head")
      c->AddTrack(PositionTrack(n, {{0, p.rest}, {0.8f, p.rest + vec3(0, 0.06f, 0)}, {1.6f, p.rest}}));
    if (n == "Head") c->AddTrack(RotationTrack(n, {{0, {8, 0, 0}}, {0.8f, {8, 6, 0}}, {1.6f, {8, 0, 0}}}));
    if (n.rfind("Leg", 0) == 0) {
      // Constant keys bring the legs back to hanging straight at the hips, whatever swing or tuck
      // another clip gave them.
      c->AddTrack(RotationTrack(n, {{0, {0, 0, 0}}, {1.6f, {0, 0, 0}}}));
      c->AddTrack(PositionTrack(n, {{0, p.rest}, {1.6f, p.rest}}));
    }
    if (n == "Tail") c->AddTrack(RotationTrack(n, {{0, {-10, 0, 10}}, {0.8f, {-10, 0, -10}}, {1.6f, {-10, 0, 10}}}));
  }
  return c;
}

// Every part rises on one arc, so the colliders rise with the model; `roll` leans the
// animal into a lane change made in the air.
std::shared_ptr<AnimationClip> JumpClip(const char* name, const std::vector<Part>& parts, float height,
                                        float length, float roll) {
  auto c = std::make_shared<AnimationClip>(name, false);
  const int kKeys = 8;
  for (const Part& p : parts) {
    const std::string& n = p.name;
    std::vector<std::pair<float, vec3>> keys;
    for (int k = 0; k <= kKeys; ++k) {
      const float s = float(k) / kKeys;
      // A parabola that is zero at both ends and peaks at `height` halfway: with height 4, s =
      // 0.25 gives 3 and s = 0.5 gives 4.
      keys.push_back({s * length, p.rest + vec3(0, 4 * height * s * (1 - s), 0)});
    }
    c->AddTrack(PositionTrack(n, keys));
    if (n.rfind("Leg", 0) == 0) {
      // Front and back legs fold in opposite directions. At a length of 0.75 they are tucked from
      // 0.225 s to 0.6 s and straight again on landing.
      const float tuck = n[3] == 'F' ? -50.0f : 50.0f;
      c->AddTrack(RotationTrack(n, {{0, {0, 0, 0}}, {length * 0.3f, {tuck, 0, 0}}, {length * 0.8f, {tuck, 0, 0}},
                                    {length, {0, 0, 0}}}));
    }
    if (n == "Body" || n == "Head")
      c->AddTrack(RotationTrack(n, {{0, {0, 0, 0}}, {length * 0.5f, {-8, 0, roll}}, {length, {0, 0, 0}}}));
  }
  return c;
}

// A quick tilt, at its fullest after 0.1 s and gone by 0.25 s. It has no height keys for body or
// head and no swing for the legs.
std::shared_ptr<AnimationClip> LeanClip(const char* name, const std::vector<Part>& parts, float roll) {
  auto c = std::make_shared<AnimationClip>(name, false);
  for (const Part& p : parts) {
    const std::string& n = p.name;
    if (n == "Body" || n == "Head")
      c->AddTrack(RotationTrack(n, {{0, {0, 0, 0}}, {0.1f, {0, 0, roll}}, {0.25f, {0, 0, 0}}}));
    if (n.rfind("Leg", 0) == 0) c->AddTrack(PositionTrack(n, {{0, p.rest}, {0.25f, p.rest}}));
  }
  return c;
}

// The states and parameters the player drives: "GameStart" starts the run; "jump",
// "turn_left" and "turn_right" are held for a moment by the player's routines.
std::shared_ptr<AnimatorController> RiderController(const std::vector<Part>& parts, const AnimalLook& s) {
  // Nothing here names a starting state; idle is added first. The state and parameter names are
  // what the player code must use, so renaming one breaks that link.
  auto ac = std::make_shared<AnimatorController>();
  ac->AddParameter("GameStart", AnimatorParameterType::Bool);
  ac->AddParameter("jump", AnimatorParameterType::Bool);
  ac->AddParameter("turn_left", AnimatorParameterType::Bool);
  ac->AddParameter("turn_right", AnimatorParameterType::Bool);
  ac->AddState("idle", IdleClip(parts));
  ac->AddState("run", RunClip(parts, s));
  ac->AddState("jump", JumpClip("jump", parts, 4.0f, 0.75f, 0));
  // No transition leads into the two jump-turn states. They have only the way back to run, so they
  // play when code starts them by name.
  ac->AddState("JumpTurnLeft", JumpClip("JumpTurnLeft", parts, 4.0f, 0.75f, -18));
  ac->AddState("JumpTurnRight", JumpClip("JumpTurnRight", parts, 4.0f, 0.75f, 18));
  // Toward +X the animal leans onto its left side (screen left), and the reverse.
  ac->AddState("TurnLeft", LeanClip("TurnLeft", parts, -14));
  ac->AddState("TurnRight", LeanClip("TurnRight", parts, 14));
  ac->AddTransition("idle", "run").If("GameStart").Duration(0.1f);
  // A jump can cut a lean short, whereas the turn parameters are answered only from run.
  for (const char* from : {"run", "TurnLeft", "TurnRight"}) ac->AddTransition(from, "jump").If("jump");
  ac->AddTransition("run", "TurnLeft").If("turn_left");
  ac->AddTransition("run", "TurnRight").If("turn_right");
  // An exit time of 1 lets the clip play through before the blend back to run: 0.75 s for the
  // jumps, 0.25 s for the leans.
  for (const char* st : {"TurnLeft", "TurnRight", "jump", "JumpTurnLeft", "JumpTurnRight"})
    ac->AddTransition(st, "run").ExitTime(1.0f).Duration(0.05f);
  return ac;
}

// The carousel's idle: the animal breathes and looks about.
std::shared_ptr<AnimatorController> DisplayController(const std::vector<Part>& parts) {
  auto ac = std::make_shared<AnimatorController>();
  ac->AddState("idle", IdleClip(parts));
  return ac;
}

// Creates the parts as direct children of root in list order, which fixes their child indices. The
// animator must sit on this same root, since the track paths are bare part names. Legs and tail
// have a zero collider size and never get a box, and with `colliders` false no part does.
void AddParts(World& world, GameObject* root, const std::vector<Part>& parts, const MaterialPtr& material,
              bool colliders) {
  for (const Part& p : parts) {
    GameObject* go = world.CreateObject(p.name, root);
    go->transform().SetLocalPosition(p.rest);
    go->AddComponent<MeshRenderer>(p.mesh, material);
    if (colliders && p.colliderSize.x > 0) {
      go->AddComponent<BoxCollider>(p.colliderSize, p.colliderCenter);
      go->AddComponent<MeshCollideScript>();
    }
  }
}

Character* AddRecord(GameObject* go, const AnimalLook& s) {
  auto* record = go->AddComponent<Character>();
  record->characterName = s.name;
  record->price = s.price;
  record->isFree = s.isFree;
  return record;
}

// The display model: child 0 an empty anchor, child 1 the animal (the carousel puts
// that child on its render layer). The pig and the giraffe are modelled about their
// middle; the carousel raises them back onto the floor line.
GameObject* MakeMarketModel(World& world, const AnimalLook& s, int index, const MaterialPtr& material) {
  GameObject* root = world.CreateTemplate(std::string(s.name) + "Market");
  world.CreateObject("Anchor", root);
  GameObject* model = world.CreateObject("Model", root);
  // The animals are picked by roster index: 6 is the giraffe and 1 is the pig.
  const float raise = index == 6 ? 3.0f : index == 1 ? 1.8f : 0.0f;
  // The raise is divided by the display scale because the parts are laid out before scaling.
  // Lowering the floor moves the rest positions, so the idle clip has to be made from this list
  // and not from the rider's.
  const std::vector<Part> parts = AnimalParts(s, -raise / kDisplayScaleCentred);
  AddParts(world, model, parts, material, false);
  model->AddComponent<Animator>(DisplayController(parts));
  AddRecord(root, s);
  return root;
}

}  // namespace

// Lists names and free flags in the same order as MakeAnimalTemplates, without needing a world or
// building a mesh.
std::vector<AnimalEntry> AnimalRoster() {
  std::vector<AnimalEntry> out;
  for (const AnimalLook& s : Looks()) out.push_back({s.name, s.isFree});
  return out;
}

// Returns one rider template per look, in table order. The display template is not in the returned
// list; it is reached through MarketModel on the rider's record.
std::vector<GameObject*> MakeAnimalTemplates(World& world) {
  std::vector<GameObject*> out;
  const std::vector<AnimalLook> looks = Looks();
  for (size_t i = 0; i < looks.size(); ++i) {
    const AnimalLook& s = looks[i];
    // The tint is plain white because the colours are in the voxels. Rider and display model share
    // this one material, so a change to it shows on both.
    auto material = std::make_shared<Material>(std::string(s.name) + "Hide", vec4(1.0f));
    GameObject* root = world.CreateTemplate(s.name);
    const std::vector<Part> parts = AnimalParts(s, 0.0f);
    AddParts(world, root, parts, material, true);
    root->AddComponent<Animator>(RiderController(parts, s));
    Character* record = AddRecord(root, s);
    record->MarketModel = MakeMarketModel(world, s, int(i), material);
    out.push_back(root);
  }
  return out;
}
