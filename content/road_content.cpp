/*
 * Builds the road segments, lamps, zoo gate and seasonal roadside props out of simple shapes
 * merged into a few meshes. Meshes, materials and textures come from the asset cache under string
 * keys, while the objects that use them are created in the world given by the caller.
 * BuildRoadContent makes the geometry that does not depend on the season; BuildSeason sets the
 * water colours and fills a season asset with colours, a land texture and prop templates. The two
 * share the cached road materials, so a key spelled differently in one place would break that
 * link.
 */
#include "content/road_content.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "content/asset_cache.h"
#include "content/physics_layers.h"
#include "engine/anim/animator.h"
#include "engine/anim/clip.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "scenery/river_crossing.h"
#include "scenery/water_anim_speed.h"

using eng::GameObject;
using eng::MeshPtr;
using eng::vec3;
using eng::vec4;

namespace {

// --- palette ---------------------------------------------------------------------------

constexpr vec4 kAsphalt{0.26f, 0.28f, 0.33f, 1};
constexpr vec4 kMarking{0.97f, 0.97f, 0.93f, 1};
constexpr vec4 kBarrierWhite{0.96f, 0.96f, 0.96f, 1};
constexpr vec4 kBarrierRed{0.93f, 0.27f, 0.24f, 1};
constexpr vec4 kBark{0.52f, 0.34f, 0.2f, 1};
constexpr vec4 kPine{0.16f, 0.62f, 0.33f, 1};
constexpr vec4 kLeaf{0.45f, 0.8f, 0.27f, 1};
constexpr vec4 kBush{0.3f, 0.7f, 0.3f, 1};
constexpr vec4 kDirt{0.58f, 0.4f, 0.24f, 1};
constexpr vec4 kStone{0.6f, 0.62f, 0.66f, 1};
constexpr vec4 kStoneDark{0.45f, 0.47f, 0.52f, 1};
constexpr vec4 kSnow{0.95f, 0.97f, 1.0f, 1};
constexpr vec4 kIce{0.78f, 0.86f, 0.96f, 1};
constexpr vec4 kPole{0.3f, 0.32f, 0.36f, 1};
constexpr vec4 kGlow{1.0f, 0.93f, 0.55f, 1};
constexpr vec4 kGateStone{0.78f, 0.7f, 0.58f, 1};
constexpr vec4 kGateGreen{0.18f, 0.55f, 0.3f, 1};
constexpr vec4 kGateSign{1.0f, 0.82f, 0.2f, 1};

// --- mesh helpers ----------------------------------------------------------------------

struct Part {
  MeshPtr mesh;
  vec3 at{0.0f};
  vec3 rotation{0.0f};  // degrees
};

// Merges parts into one mesh: one renderer and one draw for a whole prop.
MeshPtr Merge(std::initializer_list<Part> parts) {
  auto m = std::make_shared<eng::Mesh>();
  for (const Part& p : parts) {
    // The part turns about its own origin first and is then moved. The bare tree's branch, for
    // example, tilts by 30 degrees and only then goes up to 3.6; in the other order the offset
    // would be swung round as well.
    const eng::mat4 xf = glm::translate(eng::mat4(1.0f), p.at) * glm::mat4_cast(eng::Euler(p.rotation));
    m->Append(*p.mesh, xf);
  }
  m->Apply();
  return m;
}

// Segments stand with a slight tilt, so two neighbours meet with a step of a few
// hundredths of a unit and the end wall of the nearer piece shows in it as a dark
// line across the road. Shaded like the top, that wall reads as more road.
MeshPtr ShadeEndsLikeTop(MeshPtr m) {
  // Changes the mesh it is given and returns the same pointer, so pass it only freshly built
  // meshes. On a box just the two end faces have a normal along z; the top and the long sides keep
  // theirs.
  for (vec3& n : m->normals)
    if (std::abs(n.z) > 0.5f) n = eng::kUp;
  m->Apply();
  return m;
}

// The land strips overlap their neighbours a little, so the step leaves no gap.
constexpr float kLandOverlap = 0.2f;

// Pieces that ask for the same key share one material, which is how BuildSeason can tint the water
// and ripples of the segments at once.
eng::MaterialPtr Shared(const std::string& key) { return AssetCache::Get().Material(key); }

// Without a mesh the child is a bare node and the material is ignored; the river's root and the
// lane markers are made this way.
GameObject* Child(eng::World& w, GameObject* parent, const char* name, vec3 at, MeshPtr mesh,
                  eng::MaterialPtr material, const char* tag = nullptr) {
  GameObject* go = w.CreateObject(name, parent);
  go->transform().SetLocalPosition(at);
  if (tag) go->SetTag(tag);
  if (mesh) go->AddComponent<eng::MeshRenderer>(std::move(mesh), std::move(material));
  return go;
}

// Small deterministic noise, so the textures look the same in every run and the
// game's own random sequence is left alone.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  // Unsigned arithmetic wraps on overflow by definition, so the large multipliers are harmless and
  // the result is the same on every platform.
  uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

eng::TexturePtr SpeckledTexture(vec4 base, vec4 speck, vec4 accent, uint32_t seed) {
  constexpr int kSize = 32;
  std::vector<uint8_t> px(size_t(kSize * kSize * 4));
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const uint32_t h = Hash(uint32_t(x), uint32_t(y), seed);
      // The accent test comes first: a hash of 44 divides by both 11 and 4 and becomes accent.
      // Roughly one texel in eleven is accent, a quarter of the rest is speck, and the remainder
      // is base.
      const vec4 c = (h % 11 == 0) ? accent : (h % 4 == 0) ? speck : base;
      // Brightness varies from 0.94 to just under 1. It is taken from the hash shifted by eight
      // bits, so it does not simply follow the choice of colour.
      const float shade = 0.94f + 0.06f * float((h >> 8) % 100) / 100.0f;
      uint8_t* p = &px[size_t((y * kSize + x) * 4)];
      for (int i = 0; i < 3; ++i) p[i] = uint8_t(eng::Clamp01(c[i] * shade) * 255.0f);
      p[3] = 255;
    }
  auto t = std::make_shared<eng::Texture>(kSize, kSize, std::move(px));
  // Point filtering keeps the texels as hard-edged squares instead of blurring 32 of them over a
  // wide strip.
  t->SetFilter(eng::FilterMode::Point);
  return t;
}

// --- the segment -----------------------------------------------------------------------

constexpr float kHalf = kRoadSegmentLength * 0.5f;
// Lane centres, four units apart; the dividing lines at -6, -2, 2 and 6 lie halfway between them.
constexpr float kLaneXs[5] = {-8, -4, 0, 4, 8};

// Dashed line along the segment at x.
MeshPtr DashedLine(float width) {
  // Measured from the near end, the dashes cover 1 to 5 and 11 to 15. The gap of 6 carries on
  // evenly into the next segment only if a segment is 20 long, so changing the length means
  // changing these offsets.
  return Merge({{eng::MakeBox(vec3(width, 0.04f, 4), kMarking), {0, 0, -kHalf + 3}},
                {eng::MakeBox(vec3(width, 0.04f, 4), kMarking), {0, 0, -kHalf + 13}}});
}

// A river that crosses under the road near the segment's far end, between the tree
// sites; RiverCrossing shows it on some segments only. Ripples drift downstream on a
// looping clip whose pace WaterAnimSpeed sets.
constexpr float kRiverZ = 6.6f, kRiverWidth = 4.2f;
// One step of 10 units in 4 seconds is a drift of 2.5 units per second at the clip's own pace.
constexpr float kRippleStep = 10.0f, kFlowLoop = 4.0f;

void AddRiver(eng::World& w, GameObject* seg) {
  AssetCache& cache = AssetCache::Get();
  GameObject* river = Child(w, seg, "River", vec3(0.0f), nullptr, nullptr);
  auto* crossing = river->AddComponent<RiverCrossing>();
  crossing->segmentLength = kRoadSegmentLength;
  // Two sheets leave the road free: each is 49.5 wide and centred 35.5 out, so it runs from 10.75,
  // the outer face of the white barrier, to 60.25. At -0.02 the water lies 0.03 above the land,
  // which keeps the two surfaces from flickering.
  GameObject* water = Child(w, river, "Water", vec3(0, -0.02f, kRiverZ), cache.Mesh("river.water", [] {
    return Merge({{eng::MakePlane(49.5f, kRiverWidth, 1, 1, vec4(1)), {-35.5f, 0, 0}},
                  {eng::MakePlane(49.5f, kRiverWidth, 1, 1, vec4(1)), {35.5f, 0, 0}}});
  }), Shared("road.water"));
  crossing->water = water;
  // Low banks of the land's own look along both shores.
  Child(w, water, "Banks", vec3(0.0f), cache.Mesh("river.banks", [] {
    // A bank is 0.14 high and centred 0.03 above the water, so it spans -0.06 to 0.08 in the
    // segment. Its foot thus sinks just below the land at -0.05 and no gap shows.
    const vec3 bank(49.5f, 0.14f, 0.5f);
    const float edge = kRiverWidth * 0.5f;
    return Merge({{eng::MakeBox(bank, vec4(0.85f, 0.8f, 0.72f, 1)), {-35.5f, 0.03f, -edge}},
                  {eng::MakeBox(bank, vec4(0.85f, 0.8f, 0.72f, 1)), {-35.5f, 0.03f, edge}},
                  {eng::MakeBox(bank, vec4(0.85f, 0.8f, 0.72f, 1)), {35.5f, 0.03f, -edge}},
                  {eng::MakeBox(bank, vec4(0.85f, 0.8f, 0.72f, 1)), {35.5f, 0.03f, edge}}});
  }), Shared("road.land"));
  MeshPtr ripple = cache.Mesh("river.ripple", [] { return eng::MakeBox(vec3(2.6f, 0.02f, 0.22f), vec4(1)); });
  auto flow = std::make_shared<eng::AnimationClip>("flow", true);
  int n = 0;
  for (int side : {-1, 1})
    for (int i = 0; i < 5; ++i) {
      // Each ripple moves one step downstream per loop, so the row repeats seamlessly.
      const float x = side < 0 ? -60.0f + kRippleStep * float(i) : 11.0f + kRippleStep * float(i);
      const float z = (i % 2 == 0 ? -0.7f : 0.8f);
      // The counter runs on across both sides, giving Ripple0 to Ripple9. The clip finds its
      // targets by these names, so they must be unique under the water object and equal to the
      // names of its tracks.
      const std::string name = "Ripple" + std::to_string(n++);
      Child(w, water, name.c_str(), vec3(x, 0.02f, z), ripple, Shared("road.ripple"));
      flow->Position(name, {{0.0f, vec3(x, 0.02f, z)}, {kFlowLoop, vec3(x + kRippleStep, 0.02f, z)}});
    }
  auto ac = std::make_shared<eng::AnimatorController>();
  ac->AddState("flow", flow);
  water->AddComponent<eng::Animator>(ac);
  water->AddComponent<WaterAnimSpeed>()->speedMultiplier = 0.8f;
  // Only the water and what hangs below it starts hidden. The river node that carries
  // RiverCrossing stays active and holds the pointer needed to show it.
  water->SetActive(false);
}

void FillSegment(eng::World& w, GameObject* seg) {
  AssetCache& cache = AssetCache::Get();
  // The visible slab is 0.2 thick and centred at -0.1, so its top is at height 0. The collider is
  // 1 deep with its centre another 0.4 down, at -0.5, and so ends at the same surface.
  GameObject* slab =
      Child(w, seg, "Road", vec3(0, -0.1f, 0),
            cache.Mesh("road.slab",
                       [] { return ShadeEndsLikeTop(eng::MakeBox(vec3(20, 0.2f, kRoadSegmentLength), kAsphalt)); }),
            Shared("road.asphalt"));
  // What vehicles stand on: a slab a unit deep whose top is the road's surface.
  slab->AddComponent<eng::BoxCollider>(vec3(20, 1, kRoadSegmentLength), vec3(0, -0.4f, 0));
  // Must be the road layer: the collision pairs set up for the game are chosen by it. The slab is
  // the one piece of the segment with a collider.
  slab->SetLayer(GameLayers::kRoad);

  // One mesh serves both outer dividers, placed at -6 and 6 by their objects. The inner pair has
  // its offsets of -2 and 2 baked into a single mesh, so it needs just one object.
  MeshPtr dashes = cache.Mesh("road.dashes", [] { return DashedLine(0.3f); });
  MeshPtr centre = cache.Mesh("road.centre", [] {
    return Merge({{DashedLine(0.3f), {-2, 0, 0}}, {DashedLine(0.3f), {2, 0, 0}}});
  });
  MeshPtr edge = cache.Mesh("road.edge", [] {
    return ShadeEndsLikeTop(eng::MakeBox(vec3(0.4f, 0.04f, kRoadSegmentLength), kMarking));
  });
  // Lines are 0.04 thick and raised by 0.02, so they rest on the asphalt with their top clear of
  // it; level with the road they would flicker.
  Child(w, seg, "Center", vec3(0, 0.02f, 0), centre, Shared("road.centre"));
  Child(w, seg, "MidLeft", vec3(-6, 0.02f, 0), dashes, Shared("road.midLine"));
  Child(w, seg, "MidRight", vec3(6, 0.02f, 0), dashes, Shared("road.midLine"));
  Child(w, seg, "LastLeft", vec3(-9.6f, 0.02f, 0), edge, Shared("road.lastLeft"));
  Child(w, seg, "LastRight", vec3(9.6f, 0.02f, 0), edge, Shared("road.lastRight"));

  // The strips run from under the barriers 50 units out; the strip's own position is
  // the innermost of its three tree sites.
  MeshPtr leftLand = cache.Mesh("road.leftLand", [] {
    // The mesh is shifted by -19 from a node at -16, which centres the strip at -35 and makes it
    // span -60 to -10. The added overlap sticks out 0.1 at either end.
    return Merge({{eng::MakePlane(50, kRoadSegmentLength + kLandOverlap, 1, 1, vec4(1)), {-19, 0, 0}}});
  });
  MeshPtr rightLand = cache.Mesh("road.rightLand", [] {
    return Merge({{eng::MakePlane(50, kRoadSegmentLength + kLandOverlap, 1, 1, vec4(1)), {19, 0, 0}}});
  });
  Child(w, seg, "LeftLand", vec3(-16, -0.05f, 0), leftLand, Shared("road.land"), "LeftLand");
  Child(w, seg, "RightLand", vec3(16, -0.05f, 0), rightLand, Shared("road.land"), "RightLand");

  MeshPtr barrier = cache.Mesh("road.barrier", [] {
    // The white base reaches up to 0.5 and the red rail continues from there to 0.7. The rail is
    // slightly wider, so its sides stand out from the base.
    return ShadeEndsLikeTop(Merge({{eng::MakeBox(vec3(0.5f, 0.5f, kRoadSegmentLength), kBarrierWhite), {0, 0.25f, 0}},
                                   {eng::MakeBox(vec3(0.55f, 0.2f, kRoadSegmentLength), kBarrierRed), {0, 0.6f, 0}}}));
  });
  Child(w, seg, "LeftBarrier", vec3(-10.5f, 0, 0), barrier, Shared("road.leftBarrier"), "LeftBarrier");
  Child(w, seg, "RightBarrier", vec3(10.5f, 0, 0), barrier, Shared("road.rightBarrier"), "RightBarrier");

  AddRiver(w, seg);

  int lane = 0;
  // Names follow this loop order: Lane0 to Lane4 are the near row from left to right, Lane5 to
  // Lane9 the far row. Lane7, for example, is the middle lane at z = 5. Swapping the loops would
  // renumber them.
  for (float z : {-5.0f, 5.0f})
    for (float x : kLaneXs) {
      const std::string name = "Lane" + std::to_string(lane++);
      Child(w, seg, name.c_str(), vec3(x, 0, z), nullptr, nullptr, "Path");
    }
}

// --- roadside props ----------------------------------------------------------------------

MeshPtr DirtPatch(vec4 top, vec4 rim) {
  // The inner box rises to 0.2 and the wider one to 0.125, so the rim shows as a lower border
  // around the patch.
  return Merge({{eng::MakeBox(vec3(6.5f, 0.15f, 6.5f), rim), {0, 0.05f, 0}},
                {eng::MakeBox(vec3(5.5f, 0.2f, 5.5f), top), {0, 0.1f, 0}}});
}

MeshPtr RockPile(vec4 stone, vec4 dark, vec4 cap, bool capped) {
  eng::VoxelBuilder v(0.7f);
  v.Fill({-2, 0, -1}, {1, 1, 2}, stone);
  v.Fill({-1, 2, -1}, {1, 2, 1}, stone);
  v.Fill({2, 0, -2}, {3, 1, -1}, dark);
  v.Set(0, 3, 0, dark);
  if (capped) {
    // Has to come after the stones: this layer takes over the dark cell set at (0, 3, 0). The
    // single cell below it caps the left column, whose stone ends one level lower.
    v.Fill({-1, 3, -1}, {1, 3, 1}, cap);
    v.Set(-2, 2, 0, cap);
  }
  return v.Build(vec3(0, 0, 0));
}

// The key serves twice in BuildSeason, as the template's name and as the mesh's cache key, so it
// must be unique across both seasons.
struct PropRecipe {
  const char* key;
  std::function<MeshPtr()> make;
};

// The recipes capture the colours by value because they run after this function has returned; a
// capture by reference would then point at dead locals.
std::vector<PropRecipe> SeasonProps(bool snowy) {
  const vec4 patch = snowy ? kSnow : kDirt;
  const vec4 rim = snowy ? kIce : kBark;
  std::vector<PropRecipe> props;
  if (!snowy) {
    props.push_back({"summer.pine", [=] {
                       return Merge({{DirtPatch(patch, rim)},
                                     {eng::MakeCylinder(0.45f, 2.2f, 6, kBark), {0, 1.2f, 0}},
                                     {eng::MakeCone(2.6f, 3.2f, 6, kPine), {0, 3.4f, 0}},
                                     {eng::MakeCone(2.0f, 2.6f, 6, kPine), {0, 5.0f, 0}},
                                     {eng::MakeCone(1.3f, 2.0f, 6, kPine), {0, 6.4f, 0}}});
                     }});
    props.push_back({"summer.roundTree", [=] {
                       return Merge({{DirtPatch(patch, rim)},
                                     {eng::MakeCylinder(0.5f, 2.8f, 6, kBark), {0, 1.5f, 0}},
                                     {eng::MakeSphere(2.4f, 7, 5, kLeaf), {0, 4.6f, 0}},
                                     {eng::MakeSphere(1.4f, 6, 4, kLeaf), {1.4f, 3.6f, 0.6f}}});
                     }});
    props.push_back({"summer.rock", [=] {
                       return Merge({{DirtPatch(patch, rim)}, {RockPile(kStone, kStoneDark, kSnow, false), {0, 0.2f, 0}}});
                     }});
    props.push_back({"summer.bush", [=] {
                       return Merge({{DirtPatch(patch, rim)},
                                     {eng::MakeSphere(1.3f, 6, 4, kBush), {-0.8f, 1.0f, 0}},
                                     {eng::MakeSphere(1.0f, 6, 4, kLeaf), {0.9f, 0.9f, 0.4f}}});
                     }});
  } else {
    props.push_back({"snowy.pine", [=] {
                       return Merge({{DirtPatch(patch, rim)},
                                     {eng::MakeCylinder(0.45f, 2.2f, 6, kBark), {0, 1.2f, 0}},
                                     {eng::MakeCone(2.6f, 3.2f, 6, kPine), {0, 3.4f, 0}},
                                     {eng::MakeCone(1.6f, 1.2f, 6, kSnow), {0, 4.6f, 0}},
                                     {eng::MakeCone(2.0f, 2.6f, 6, kPine), {0, 5.0f, 0}},
                                     {eng::MakeCone(1.0f, 1.2f, 6, kSnow), {0, 6.6f, 0}}});
                     }});
    props.push_back({"snowy.bareTree", [=] {
                       return Merge({{DirtPatch(patch, rim)},
                                     {eng::MakeCylinder(0.45f, 4.5f, 6, kBark), {0, 2.4f, 0}},
                                     {eng::MakeBox(vec3(2.4f, 0.35f, 0.35f), kBark), {0.9f, 3.6f, 0}, {0, 0, 30}},
                                     {eng::MakeBox(vec3(2.0f, 0.3f, 0.3f), kBark), {-0.8f, 4.2f, 0}, {0, 0, -35}},
                                     {eng::MakeBox(vec3(0.5f, 0.25f, 0.5f), kSnow), {1.8f, 4.3f, 0}}});
                     }});
    props.push_back({"snowy.rock", [=] {
                       return Merge({{DirtPatch(patch, rim)}, {RockPile(kStone, kStoneDark, kSnow, true), {0, 0.2f, 0}}});
                     }});
  }
  return props;
}

struct SeasonLook {
  const char* name;
  vec4 barrier, road1, road2;
  vec4 ground, speck, accent;
};

// The names here must match those in SeasonNames, and the first entry is the fallback for an
// unknown name.
const SeasonLook kLooks[] = {
    {"summer", {0.95f, 0.3f, 0.26f, 1}, {1.0f, 0.84f, 0.2f, 1}, {1, 1, 1, 1},
     {0.42f, 0.74f, 0.3f, 1}, {0.34f, 0.64f, 0.25f, 1}, {0.96f, 0.86f, 0.3f, 1}},
    {"snowy", {0.3f, 0.5f, 0.92f, 1}, {0.9f, 0.95f, 1.0f, 1}, {0.72f, 0.82f, 0.96f, 1},
     {0.93f, 0.95f, 0.99f, 1}, {0.82f, 0.87f, 0.95f, 1}, {0.55f, 0.6f, 0.68f, 1}},
};

}  // namespace

const std::vector<std::string>& SeasonNames() {
  static const std::vector<std::string> names = {"summer", "snowy"};
  return names;
}

// An unknown name gets the summer look. From there on the look's own name is used, so the result
// is stored under "summer" and not under the name that was asked for.
const SeasonAsset& BuildSeason(eng::World& world, const std::string& name) {
  const SeasonLook* look = &kLooks[0];
  for (const SeasonLook& l : kLooks)
    if (name == l.name) look = &l;
  AssetCache& cache = AssetCache::Get();
  SeasonAsset& season = cache.Season(look->name);
  const bool snowy = std::string(look->name) == "snowy";
  // Open water in summer, ice in the snow.
  cache.Material("road.water")->color = snowy ? vec4(0.74f, 0.86f, 0.96f, 1) : vec4(0.22f, 0.55f, 0.86f, 1);
  // The water and ripple materials belong to the road and not to the season asset, so the season
  // built last decides their colour.
  cache.Material("road.ripple")->color = snowy ? vec4(0.9f, 0.95f, 1.0f, 1) : vec4(0.75f, 0.9f, 1.0f, 1);
  eng::MaterialPtr ripples = cache.Material("road.ripple");
  ripples->unlit = true;
  season.BarrierColor = look->barrier;
  season.RoadColor1 = look->road1;
  season.RoadColor2 = look->road2;
  // The key carries the season's name, so the two textures do not replace each other. The captured
  // pointer leads into a static table and stays valid however late the texture is made.
  season.LandTexture = cache.Texture(std::string(look->name) + ".land", [look] {
    return SpeckledTexture(look->ground, look->speck, look->accent, look == &kLooks[0] ? 7u : 11u);
  });

  // Land-element templates are scene objects: made anew with every scene.
  season.LandElements.clear();
  // The season object lives in the cache beyond one scene, hence the clearing above: without it a
  // second summer build would list eight props, four of them from the old scene. Meshes are looked
  // up by key, so just the objects are new.
  for (const PropRecipe& p : SeasonProps(snowy)) {
    GameObject* t = world.CreateTemplate(p.key);
    t->SetTag("LandElement");
    t->AddComponent<eng::MeshRenderer>(cache.Mesh(p.key, p.make), cache.Material("props"));
    season.LandElements.emplace_back(t);
  }
  return season;
}

RoadContent BuildRoadContent(eng::World& w) {
  AssetCache& cache = AssetCache::Get();
  RoadContent rc;

  rc.pathPrefab = w.CreateTemplate("Path");
  // The template and the first segment already standing in the scene are filled by the same
  // function, so the first piece of road matches those made from the template.
  FillSegment(w, rc.pathPrefab);
  rc.firstPath = w.CreateObject("FirstPath");
  FillSegment(w, rc.firstPath);

  // Lamps stand on the barrier with the arm over the road; their base is at the origin.
  auto lamp = [&](const char* name, float armSide) {
    GameObject* t = w.CreateTemplate(name);
    // The arm's side is baked into the mesh, so each side needs its own key; with a common one
    // both lamps could end up with the same arm. The left lamp reaches toward +x, the right one
    // toward -x.
    const std::string key = std::string("lamp.") + (armSide > 0 ? "left" : "right");
    t->AddComponent<eng::MeshRenderer>(cache.Mesh(key, [armSide] {
      return Merge({{eng::MakeBox(vec3(0.7f, 0.4f, 0.7f), kPole), {0, 0.2f, 0}},
                    {eng::MakeCylinder(0.16f, 7.0f, 6, kPole), {0, 3.7f, 0}},
                    {eng::MakeBox(vec3(2.6f, 0.22f, 0.22f), kPole), {armSide * 1.2f, 7.1f, 0}}});
    }), cache.Material("props"));
    // The head is a child of its own because its material is unlit, while a merged mesh is drawn
    // with one material. It hangs at the arm's tip: the arm ends 2.5 out, and the head spans 1.85
    // to 2.75.
    GameObject* head = w.CreateObject("Light", t);
    head->transform().SetLocalPosition(vec3(armSide * 2.3f, 6.85f, 0));
    eng::MaterialPtr glow = cache.Material("lamp.glow", kGlow);
    glow->unlit = true;
    head->AddComponent<eng::MeshRenderer>(cache.Mesh("lamp.head", [] { return eng::MakeBox(vec3(0.9f, 0.3f, 0.6f), vec4(1)); }),
                                          glow);
    return t;
  };
  rc.leftLampPrefab = lamp("LeftLamp", +1);
  rc.rightLampPrefab = lamp("RightLamp", -1);

  // The zoo gate the animal bursts through, far enough ahead of the start to be seen
  // whole from the camera and passed within the first two seconds of play.
  rc.zooGatePrefab = w.CreateTemplate("ZooGate");
  rc.zooGatePrefab->transform().SetLocalPosition(vec3(0, 0, 28));
  // The beam's underside is at 11.6, above the default camera height of 9.5, and the pillars'
  // inner faces are 10.4 from the middle, just outside the asphalt's edge at 10.
  rc.zooGatePrefab->AddComponent<eng::MeshRenderer>(cache.Mesh("zooGate", [] {
    eng::VoxelBuilder sign(0.5f);
    // Fills 19 columns by 3 rows and leaves slanting gaps: row 0 is open at -8, -4, 0, 4 and 8,
    // row 1 one cell further left. A negative multiple of 4 also leaves remainder 0, so the
    // pattern holds on both sides.
    for (int x = -9; x <= 9; ++x)
      for (int y = 0; y < 3; ++y)
        if ((x + y) % 4 != 0) sign.Set(x, y, 0, kGateSign);
    // High enough for the camera behind the animal to pass under the beam.
    return Merge({{eng::MakeBox(vec3(2.2f, 13, 2.2f), kGateStone), {-11.5f, 6.5f, 0}},
                  {eng::MakeBox(vec3(2.2f, 13, 2.2f), kGateStone), {11.5f, 6.5f, 0}},
                  {eng::MakeBox(vec3(2.8f, 0.6f, 2.8f), kGateGreen), {-11.5f, 13.3f, 0}},
                  {eng::MakeBox(vec3(2.8f, 0.6f, 2.8f), kGateGreen), {11.5f, 13.3f, 0}},
                  {eng::MakeBox(vec3(25, 1.6f, 1.2f), kGateGreen), {0, 12.4f, 0}},
                  {sign.Build(vec3(0, 0, 0.25f)), {0, 13.4f, -0.4f}}});
  }), cache.Material("props"));
  return rc;
}
