#pragma once
// Draws the scene once per frame, in the world's render phase: every enabled camera
// in depth order draws the enabled mesh renderers and particles it can see, then the
// overlay passes (the UI) run over the last camera that draws to the window, then
// the window presents.
//
// With no GL context (headless runs, most tests) the same work happens up to the
// GL calls: cameras, culling and batching run and the draw calls are counted as
// they would be, so headless numbers match a real frame.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/effects.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"

namespace eng {

struct RenderSettings {
  // Sky gradient behind cameras that clear to the sky, by the elevation of the view
  // direction: skyBottom at and below skyBottomElevation degrees above the horizon,
  // skyTop at and above skyTopElevation, so pitching the camera never moves it.
  vec4 skyTop{0.35f, 0.62f, 0.95f, 1.0f};
  vec4 skyBottom{0.82f, 0.9f, 0.98f, 1.0f};
  float skyBottomElevation = -30.0f, skyTopElevation = 30.0f;
  // Linear fog on distance from the camera.
  bool fog = true;
  vec4 fogColor{0.82f, 0.9f, 0.98f, 1.0f};
  float fogStart = 40.0f, fogEnd = 140.0f;
  // World bend: a vertex d units ahead of the camera (along its level forward
  // direction) drops by bendStrength * d * d. 0 keeps the world flat.
  float bendStrength = 0.0f;
  // False ignores every MotionBlur (a player's comfort setting); the components
  // keep their own switches.
  bool motionBlur = true;
  // Ambient when no light is enabled: 1 shows vertex and material colours as they are.
  vec3 ambientWithoutLight{1.0f};
  // Size of the 3-D picture of cameras that draw to the window, against the window
  // (0.25 .. 1): below 1 the scene is drawn smaller and stretched over the window; the
  // overlay passes (the interface) are drawn at full size after it. See render_scale.h.
  float renderScale = 1.0f;
};

// Counts of one frame, added up over every camera drawn.
struct RenderStats {
  int cameras = 0;
  int drawCalls = 0;          // every draw the GPU is asked for, sky and effects included
  int batches = 0;            // mesh draws after merging renderers with the same mesh and material
  int visibleRenderers = 0;
  int culledRenderers = 0;    // outside the culling volume
  int maskedRenderers = 0;    // on a layer the camera does not draw
  int particles = 0;
  uint64_t triangles = 0;
  int effectTargets = 0;      // pictures the effects hold (motion blur: the scene and two half-size trails, let go when long off)
  float renderScale = 1.0f;   // of the last camera drawn to the window
};

// The default look of particles: a white puff that fades out at its rim (alpha).
TexturePtr SoftParticleTexture();

class RenderSystem : public System {
 public:
  explicit RenderSystem(World& world);
  ~RenderSystem() override;
  int Order() const override { return 1000; }  // after every other system's work
  void Render() override;

  RenderSettings& Settings() { return settings_; }
  // Totals of the last frame (or of the last Camera::Render outside a frame).
  const RenderStats& Stats() const { return stats_; }
  bool Headless() const;
  // With no GL context the renderer still culls, batches and counts what it would
  // draw, for tests and traces that read Stats(). Off, a headless frame does no
  // render work at all (the headless program turns it off).
  void SetHeadlessCounting(bool on) { headlessCounting_ = on; }
  bool HeadlessCounting() const { return headlessCounting_; }

  using OverlayPass = std::function<void(int width, int height)>;
  // Runs after the 3-D of the last camera that draws to the window, in the order
  // added, with the window's size in pixels. Not run when headless.
  int AddOverlayPass(OverlayPass pass);
  void RemoveOverlayPass(int id);
  // Runs once the window's picture is complete (3-D and overlays), before it is
  // shown, with the window's framebuffer bound: readers of the finished picture (the
  // clip recorder). Not run when headless.
  int AddFinishedPass(OverlayPass pass);
  void RemoveFinishedPass(int id);

  // One camera into its own target now.
  void RenderCamera(Camera& camera);
  // A render target for a picture made between frames (drawn and read before the next
  // frame draws over it): the window's own 3-D picture target when it has this size
  // and depth, else a new one. The window's is not made for it.
  RenderTexturePtr TemporaryTarget(int width, int height, int depthBits);
  // Renders `camera` into a new target of its size and returns the RGB picture of
  // its pixel rect, rows from the top. Empty when headless.
  std::vector<uint8_t> ReadPixels(Camera& camera, int* width, int* height);

  // Reads the window's picture (3-D and overlays) at the end of the next frame,
  // before it is shown. RGB rows from the top; empty when headless.
  void RequestScreenCapture() { captureRequested_ = true; }
  bool HasScreenCapture() const { return !capture_.empty(); }
  // Hands over the last capture (and forgets it).
  std::vector<uint8_t> TakeScreenCapture(int* width, int* height);

  // Registration, done by the components themselves when enabled and disabled.
  void Add(MeshRenderer* r);
  void Remove(MeshRenderer* r);
  void Add(Camera* c);
  void Remove(Camera* c);
  void Add(Light* l);
  void Remove(Light* l);
  void Add(ParticleEmitter* p);
  void Remove(ParticleEmitter* p);
  const std::vector<Camera*>& Cameras() const { return cameras_; }
  size_t RendererCount() const { return renderers_.size(); }

  // Cameras in drawing order (depth, then the order they were enabled).
  std::vector<Camera*> SortedCameras() const;

 private:
  struct Gl;
  struct Item {
    uint64_t key;      // batch key: opaque before transparent, then material, mesh, submesh
    float distance;    // for transparent sorting
    const Mesh* mesh;
    Material* material;
    int subMesh;
    mat4 model;
    vec4 tint;
    int order = 0;     // renderer's sorting order (blended items)
  };
  void DrawCamera(Camera& cam, int screenW, int screenH, bool toScreen);
  void Collect(Camera& cam, const mat4& cull);
  void Submit(Camera& cam, const mat4& view, const mat4& proj, bool sky);

  World& world_;
  RenderSettings settings_;
  RenderStats stats_;
  std::vector<MeshRenderer*> renderers_;
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::vector<ParticleEmitter*> emitters_;
  std::vector<std::pair<int, OverlayPass>> overlays_, finished_;
  int nextOverlay_ = 1;
  std::vector<Item> items_;
  std::vector<uint32_t> order_, scratch_;
  std::vector<uint64_t> keys_;  // draw order of items_ (draw_order.h)
  struct Run {
    float nearest;
    uint32_t begin, end;
  };
  std::vector<Run> runs_;
  std::unique_ptr<Gl> gl_;
  std::vector<Camera*> sorted_;
  std::vector<uint8_t> capture_;
  int captureW_ = 0, captureH_ = 0;
  bool captureRequested_ = false;
  bool headlessCounting_ = true;
  MeshPtr quad_;  // particle billboard
  MaterialPtr particleMaterial_;
};

}  // namespace eng
