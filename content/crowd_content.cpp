/*
 * Builds the three keeper templates as jointed voxel figures and gives the controller their start
 * formation. For each outfit the part meshes come from the shared cache and become direct children
 * of a template root, which also carries the collider, body, animator and chase controller. The
 * clips find the parts by child name and start from the same pivot constants that place them, so
 * names and pivots must agree between the two. The tuning table serves both ends: it sets the
 * throw values on each controller and describes the formation rows that are read back separately.
 */
#include "content/crowd_content.h"

#include <memory>
#include <string>

#include "content/asset_cache.h"
#include "content/tuning_table.h"
#include "crowd/char_controller.h"
#include "game/core/lanes.h"
#include "engine/anim/animator.h"
#include "engine/anim/clip.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"

using namespace eng;

// The table is made at the first call and shared from then on, by registration, by every keeper
// made and by the formation reader. The formation entry names no controller member, so its rows
// have to be fetched from the section by hand.
const TuningTable<CharController>& CrowdTuning() {
  using C = CharController;
  static const TuningTable<CharController> table("crowd", {
      {Tuning::Float("throwAngle").Between(0, 90), &C::throwAngle},
      {Tuning::Float("throwSpeed").Between(0, 1000), &C::throwSpeed},
      // Read for the game controller (KeeperFormation): rows from the farthest behind,
      // places within the outer lanes.
      {Tuning::Rows("formation", {Tuning::Float("behind").Between(0, 200),
                                  Tuning::List("xs", 5).Between(-core::kOuterLane, core::kOuterLane)})
           .Count(1, 8),
       {}},
  });
  return table;
}

namespace {

// Edge of one voxel in world units. The pivots below count on it: six voxels of leg make 1.5, the
// height of the hips, so a change here means moving the pivots too.
constexpr float kVoxel = 0.25f;

vec4 Rgb(int r, int g, int b) { return vec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); }

// What tells the three kinds apart.
struct Outfit {
  // Names the template and is part of its mesh cache keys, as in "keeper.Vet.body". Two outfits
  // with one name would share the meshes of whichever was built first.
  const char* name;
  vec4 skin, hair, shirt, trousers, shoes, accent;
  enum class Hat { Cap, None, WideBrim } hat;
  bool longCoat;  // the coat hangs over the thighs
};

const Outfit kOutfits[] = {
    {"ZooKeeper", Rgb(236, 188, 150), Rgb(90, 60, 30), Rgb(86, 128, 62), Rgb(52, 82, 40), Rgb(40, 30, 24),
     Rgb(240, 200, 40), Outfit::Hat::Cap, false},
    {"Vet", Rgb(200, 150, 110), Rgb(40, 30, 26), Rgb(246, 246, 242), Rgb(60, 90, 160), Rgb(30, 30, 34),
     Rgb(70, 70, 80), Outfit::Hat::None, true},
    {"Ranger", Rgb(160, 110, 76), Rgb(30, 24, 20), Rgb(196, 164, 104), Rgb(110, 80, 50), Rgb(60, 40, 26),
     Rgb(200, 50, 40), Outfit::Hat::WideBrim, false},
};

// The name serves twice, as the child object's name and as the path of the clip tracks, so
// renaming a part here alone leaves its tracks without a target.
struct Part {
  const char* name;
  MeshPtr mesh;
  vec3 rest;  // the pivot's place under the keeper's root
};

// Pivots: legs at the hips, arms at the shoulders, the head at the neck; each part's
// voxels hang from its pivot.
constexpr vec3 kHipL{0.375f, 1.5f, 0}, kHipR{-0.375f, 1.5f, 0};
constexpr vec3 kShoulderL{0.95f, 2.85f, 0}, kShoulderR{-0.95f, 2.85f, 0};
// The neck sits on top of the torso: 1.5 for the hips plus six voxels of 0.25 gives 3.0.
constexpr vec3 kTorso{0, 1.5f, 0}, kNeck{0, 3.0f, 0};

// Returns the six parts of one outfit. Each shape is built only when its key is not yet in the
// cache, so later scene loads get the same meshes back without running the builders.
std::vector<Part> KeeperParts(const Outfit& o) {
  AssetCache& cache = AssetCache::Get();
  const std::string k = std::string("keeper.") + o.name + ".";
  std::vector<Part> parts;
  parts.push_back({"Body", cache.Mesh(k + "body",
                                      [&] {
                                        VoxelBuilder v(kVoxel);
                                        v.Fill({-3, 0, -1}, {2, 5, 1}, o.shirt);
                                        // Painted after the shirt because a later fill replaces
                                        // the colour of the voxels it covers; swapped round, the
                                        // shirt would hide the belt.
                                        v.Fill({-3, 0, -1}, {2, 0, 1}, o.trousers);  // belt line
                                        if (o.longCoat) {
                                          // The tails belong to the body mesh and hang three
                                          // voxels, 0.75, below the hips, so they follow the torso
                                          // and not the swinging legs.
                                          v.Fill({-3, -3, -1}, {2, -1, 1}, o.shirt);  // coat tails
                                          v.Fill({-1, 1, 2}, {-1, 4, 2}, o.accent);  // stethoscope
                                        } else {
                                          v.Fill({-2, 3, 2}, {-2, 4, 2}, o.accent);  // badge
                                        }
                                        // The wide hat also brings two accent voxels at the top of
                                        // the chest, so this choice shapes the body as well as the
                                        // head.
                                        if (o.hat == Outfit::Hat::WideBrim) v.Fill({-1, 5, 2}, {0, 5, 2}, o.accent);
                                        return v.Build();
                                      }),
                   kTorso});
  parts.push_back({"Head", cache.Mesh(k + "head",
                                      [&] {
                                        VoxelBuilder v(kVoxel);
                                        v.Fill({-2, 0, -2}, {1, 3, 1}, o.skin);
                                        v.Set(-2, 2, 1, Rgb(20, 20, 20));
                                        v.Set(1, 2, 1, Rgb(20, 20, 20));  // eyes
                                        v.Fill({-2, 3, -2}, {1, 3, 1}, o.hair);
                                        // The back of the head only, at the rearmost layer, which
                                        // leaves the face and the eyes clear.
                                        v.Fill({-2, 1, -2}, {1, 2, -2}, o.hair);
                                        switch (o.hat) {
                                          case Outfit::Hat::Cap:
                                            v.Fill({-2, 4, -2}, {1, 4, 1}, o.trousers);
                                            v.Fill({-2, 4, 2}, {1, 4, 3}, o.trousers);  // peak
                                            v.Set(-1, 4, 0, o.accent);
                                            break;
                                          case Outfit::Hat::WideBrim:
                                            v.Fill({-4, 4, -4}, {3, 4, 3}, o.shirt);  // brim
                                            v.Fill({-2, 5, -2}, {1, 6, 1}, o.shirt);  // crown
                                            // Recolours the lowest layer of the crown just filled,
                                            // so it has to come after it.
                                            v.Fill({-2, 5, -2}, {1, 5, 1}, o.trousers);  // band
                                            break;
                                          case Outfit::Hat::None:
                                            v.Fill({-2, 4, -1}, {1, 4, 0}, o.hair);  // a tuft
                                            break;
                                        }
                                        return v.Build();
                                      }),
                   kNeck});
  // Both sides have the same shape, but each has a key and a mesh of its own. Left is +X for a
  // figure facing +Z.
  for (int side = 0; side < 2; ++side) {
    const bool left = side == 0;
    parts.push_back({left ? "LegL" : "LegR", cache.Mesh(k + (left ? "legL" : "legR"),
                                                       [&] {
                                                         VoxelBuilder v(kVoxel);
                                                         v.Fill({-1, -6, -1}, {0, -1, 0}, o.trousers);
                                                         v.Fill({-1, -6, 0}, {0, -6, 1}, o.shoes);
                                                         return v.Build();
                                                       }),
                     left ? kHipL : kHipR});
    parts.push_back({left ? "ArmL" : "ArmR", cache.Mesh(k + (left ? "armL" : "armR"),
                                                       [&] {
                                                         VoxelBuilder v(kVoxel);
                                                         v.Fill({-1, -4, -1}, {0, 0, 0}, o.shirt);
                                                         v.Fill({-1, -5, -1}, {0, -5, 0}, o.skin);  // hand
                                                         return v.Build();
                                                       }),
                     left ? kShoulderL : kShoulderR});
  }
  return parts;
}

// Turns timed vectors into a track. Rotation keys are Euler angles in degrees, stored as
// quaternions in x, y, z, w order; position keys are stored as they are, with an unused 0 in w.
AnimationTrack Track(const std::string& path, TrackKind kind, const std::vector<std::pair<float, vec3>>& keys) {
  AnimationTrack t;
  t.path = path;
  t.kind = kind;
  for (auto& [time, v] : keys) {
    t.times.push_back(time);
    if (kind == TrackKind::Rotation) {
      const quat q = Euler(v);
      t.values.push_back(vec4(q.x, q.y, q.z, q.w));
    } else {
      t.values.push_back(vec4(v, 0));
    }
  }
  return t;
}
AnimationTrack Turn(const std::string& path, const std::vector<std::pair<float, vec3>>& keys) {
  return Track(path, TrackKind::Rotation, keys);
}
AnimationTrack Move(const std::string& path, const std::vector<std::pair<float, vec3>>& keys) {
  return Track(path, TrackKind::Position, keys);
}

// Every clip poses every part, so a state fully replaces the one before. Arm and leg
// angles are about X; a negative angle swings the limb forward.
struct Pose {
  // Angles in degrees, one set per part. The parts are siblings under the root, so leaning the
  // body does not carry the head or arms along; each pose has to turn them itself.
  vec3 body{0.0f}, head{0.0f}, legL{0.0f}, legR{0.0f}, armL{0.0f}, armR{0.0f};
  float lift = 0;  // the whole figure's rise
};

// Makes a rotation and a position track for each of the six parts from whole-figure poses. Keys
// must be given in rising time, and a looping clip should end on the pose it starts with, or it
// jumps at the seam.
std::shared_ptr<AnimationClip> PoseClip(const char* name, bool loop, const std::vector<std::pair<float, Pose>>& keys) {
  auto c = std::make_shared<AnimationClip>(name, loop);
  struct Limb {
    const char* path;
    vec3 rest;
    // Points at the field of Pose that holds this part's angles, so one loop can serve all six.
    vec3 Pose::*angle;
  };
  const Limb limbs[] = {{"Body", kTorso, &Pose::body}, {"Head", kNeck, &Pose::head},
                        {"LegL", kHipL, &Pose::legL},  {"LegR", kHipR, &Pose::legR},
                        {"ArmL", kShoulderL, &Pose::armL}, {"ArmR", kShoulderR, &Pose::armR}};
  for (const Limb& l : limbs) {
    std::vector<std::pair<float, vec3>> turn, move;
    for (auto& [t, p] : keys) {
      turn.push_back({t, p.*(l.angle)});
      // The lift is added to every part's rest place instead of moving the root, which is left to
      // the physics and the controller. With a lift of 0.2 the body goes from 1.5 to 1.7 and the
      // head from 3.0 to 3.2.
      move.push_back({t, l.rest + vec3(0, p.lift, 0)});
    }
    c->AddTrack(Turn(l.path, turn));
    c->AddTrack(Move(l.path, move));
  }
  return c;
}

// Arms pump against the legs; the figure bobs twice a stride.
std::shared_ptr<AnimationClip> RunClip(float stride) {
  Pose a, b, mid;
  a.legL = {-40, 0, 0};
  a.legR = {40, 0, 0};
  a.armL = {45, 0, 5};
  a.armR = {-45, 0, -5};
  a.body = {8, 0, 0};
  b = a;
  std::swap(b.legL, b.legR);
  // The arms are written out, not swapped like the legs: the tilt about Z belongs to the side, 5
  // for the left and -5 for the right, and a swap would exchange it.
  b.armL = {-45, 0, 5};
  b.armR = {45, 0, -5};
  mid.body = {8, 0, 0};
  mid.lift = 0.2f;
  Pose midB = mid;
  // For a stride of 0.5 the keys fall at 0, 0.125, 0.25, 0.375 and 0.5, with the legs together and
  // the figure raised at 0.125 and 0.375.
  const float h = stride / 2, q = stride / 4;
  return PoseClip("run", true, {{0, a}, {q, mid}, {h, b}, {h + q, midB}, {stride, a}});
}

// Arms high and waving, hips swaying, little hops.
std::shared_ptr<AnimationClip> DanceClip() {
  Pose l, r;
  l.armL = {-170, 0, -25};
  l.armR = {-170, 0, 10};
  l.body = {0, 0, 10};
  l.head = {0, 0, -12};
  l.legL = {0, 0, 12};
  l.lift = 0.35f;
  r.armL = {-170, 0, -10};
  r.armR = {-170, 0, 25};
  r.body = {0, 0, -10};
  r.head = {0, 0, 12};
  r.legR = {0, 0, -12};
  Pose down;
  down.armL = {-150, 0, -40};
  down.armR = {-150, 0, 40};
  return PoseClip("dance", true, {{0, down}, {0.2f, l}, {0.4f, down}, {0.6f, r}, {0.8f, down}});
}

// Arms stretched forward to grab, leaning in, one foot ahead.
std::shared_ptr<AnimationClip> CatchClip() {
  Pose a, b;
  a.armL = {-95, 0, -8};
  a.armR = {-95, 0, 8};
  a.body = {25, 0, 0};
  a.head = {-15, 0, 0};
  a.legL = {-30, 0, 0};
  a.legR = {20, 0, 0};
  b = a;
  b.armL = {-80, 0, -20};
  b.armR = {-80, 0, 20};
  return PoseClip("catch", true, {{0, a}, {0.25f, b}, {0.5f, a}});
}

// Shaking off: a crouch, arms flung out, a spring up, then back to the run.
std::shared_ptr<AnimationClip> RestartClip() {
  Pose crouch, spring, land;
  crouch.lift = -0.35f;
  crouch.legL = {-35, 0, 0};
  crouch.legR = {-35, 0, 0};
  crouch.body = {20, 0, 0};
  crouch.armL = {0, 0, 80};
  crouch.armR = {0, 0, -80};
  spring.lift = 0.6f;
  spring.armL = {-30, 0, 120};
  spring.armR = {-30, 0, -120};
  spring.head = {-10, 0, 0};
  land.body = {8, 0, 0};
  // Plays once in 0.45 seconds and ends with the same forward lean of 8 degrees that the run
  // holds, so the blend into the run does not straighten the back.
  return PoseClip("restart", false, {{0, Pose{}}, {0.12f, crouch}, {0.3f, spring}, {0.45f, land}});
}

// One controller, built at the first call, is shared by all keepers in every scene. It is handed
// out as const, since a change would reach all of them.
std::shared_ptr<const AnimatorController> KeeperController() {
  static std::shared_ptr<AnimatorController> ac;
  if (ac) return ac;
  ac = std::make_shared<AnimatorController>();
  ac->AddParameter("Dance", AnimatorParameterType::Bool);
  ac->AddParameter("Catch", AnimatorParameterType::Bool);
  ac->AddParameter("Restart", AnimatorParameterType::Trigger);
  ac->AddState("run", RunClip(0.5f));
  ac->AddState("dance", DanceClip());
  ac->AddState("catch", CatchClip());
  ac->AddState("restart", RestartClip());
  ac->SetDefaultState("run");
  // This is the way back to running: neither "catch" nor "dance" has a transition to "run", so
  // clearing their bools alone leaves the keeper in that state until "Restart" is set.
  ac->AddAnyStateTransition("restart").If("Restart").Duration(0.05f);
  ac->AddAnyStateTransition("catch").If("Catch").Duration(0.1f);
  // Catch wins when both bools are set; without the second condition the two states would both
  // claim the keeper.
  ac->AddAnyStateTransition("dance").If("Dance").IfNot("Catch").Duration(0.15f);
  // Waits for the whole shake-off clip, then blends for 0.05 seconds.
  ac->AddTransition("restart", "run").ExitTime(1.0f).Duration(0.05f);
  return ac;
}

// Makes one complete template in the given world. The objects are new at each call, while the
// meshes, the material and the animator controller are shared.
GameObject* MakeKeeper(World& world, const Outfit& outfit) {
  GameObject* root = world.CreateTemplate(outfit.name);
  root->SetTag("Char");
  // All three outfits use this one material, their colours being in the voxels, so tinting it
  // changes every keeper.
  MaterialPtr material = AssetCache::Get().Material("keepers");
  for (const Part& p : KeeperParts(outfit)) {
    GameObject* go = world.CreateObject(p.name, root);
    go->transform().SetLocalPosition(p.rest);
    go->AddComponent<MeshRenderer>(p.mesh, material);
  }
  // A trigger: keepers pass through each other and through the traffic, and the
  // contacts still tell them when a vehicle runs them down. It starts a little above
  // the feet, clear of the road's slab.
  auto* box = root->AddComponent<BoxCollider>(vec3(1.6f, 3.2f, 1.2f), vec3(0, 1.9f, 0));
  // The box covers heights from 0.3 to 3.5: its centre at 1.9, less and plus half of 3.2.
  box->SetTrigger(true);
  auto* body = root->AddComponent<RigidBody>();
  body->SetMass(1);
  // Runs on the road until a vehicle throws it; then every constraint is released.
  body->SetConstraints(Constraints::FreezePositionY | Constraints::FreezeRotation);
  root->AddComponent<Animator>(KeeperController());
  // Sets the throw values on the template's controller now, so values loaded later reach only
  // templates built after that.
  CrowdTuning().Apply(*root->AddComponent<CharController>());
  return root;
}

}  // namespace

void RegisterCrowdTuning() { CrowdTuning().Register(); }

std::vector<KeeperRow> KeeperFormation() {
  // Lets the formation be asked for before the section has been registered elsewhere.
  if (!Tuning::IsRegistered(CrowdTuning().Section())) RegisterCrowdTuning();
  std::vector<KeeperRow> rows;
  for (const TuningRow& r : Tuning::Section(CrowdTuning().Section()).Rows("formation")) {
    KeeperRow row;
    // Columns are read by position, 0 for "behind" and 1 for "xs", so their order in the table
    // above must stay the same.
    row.behind = r.Number(0);
    for (double x : r.List(1)) row.xs.push_back(float(x));
    rows.push_back(std::move(row));
  }
  return rows;
}

// The templates come back in the order of the outfit table: zoo keeper, vet, ranger.
std::vector<Ref<GameObject>> BuildCrowdContent(World& world) {
  std::vector<Ref<GameObject>> keepers;
  for (const Outfit& o : kOutfits) keepers.emplace_back(MakeKeeper(world, o));
  return keepers;
}
