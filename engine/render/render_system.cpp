#include "engine/render/render_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/app/application.h"
#include "engine/app/log.h"
#include "engine/core/game_object.h"
#include "engine/render/gl.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/window.h"

namespace eng {

namespace {

// Locations 0 to 3 are set up by UploadMesh; 4 to 7 (the matrix takes four) and 8 are pointed at
// instance data by Submit, so the numbers must change together. The bend exists only here: culling
// tests the unbent boxes. With uBend 0.001, a vertex 100 units ahead sinks by 10.
const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 4) in mat4 aModel;
layout(location = 8) in vec4 aTint;
uniform mat4 uView;
uniform mat4 uProj;
uniform vec3 uCamPos;
uniform vec2 uBendDir;
uniform float uBend;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
out float vDist;
void main() {
  vec4 w = aModel * vec4(aPos, 1.0);
  // Bend: drop with the square of the distance ahead, so the far road curves away.
  float d = max(dot(w.xz - uCamPos.xz, uBendDir), 0.0);
  w.y -= uBend * d * d;
  vec4 e = uView * w;
  vDist = length(e.xyz);
  gl_Position = uProj * e;
  vNormal = mat3(aModel) * aNormal;
  vColor = aColor * aTint;
  vUv = aUv;
}
)";

// Tint, vertex colour, material colour and texture multiply; then comes light, then fog, so
// distant things reach the pure fog colour whatever their lighting. With a fog range of 50 to 150,
// a pixel at distance 100 is half fog. Alpha is left alone by both steps.
const char* kMeshFs = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
in float vDist;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform int uHasTex;
uniform int uLit;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 frag;
void main() {
  vec4 c = vColor * uColor;
  if (uHasTex != 0) c *= texture(uTex, vUv);
  if (uLit != 0) {
    float l = max(dot(normalize(vNormal), uToLight), 0.0);
    c.rgb *= uAmbient + uLightColor * l;
  }
  if (uFog != 0) {
    float f = clamp((uFogRange.y - vDist) / max(uFogRange.y - uFogRange.x, 1e-4), 0.0, 1.0);
    c.rgb = mix(uFogColor, c.rgb, f);
  }
  frag = c;
}
)";

// Two triangles over the target: a software rasterizer draws a screen-aligned
// rectangle of a plain texture fetch by its fast 2-D path (one oversized triangle is
// not a rectangle to it).
// uUv: the corners' texture coordinates (from, to), for a picture that fills only a
// part of its texture.
const char* kQuadVs = R"(#version 330 core
out vec2 vUv;
uniform vec4 uUv;
const vec2 kCorner[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));
void main() {
  vec2 p = kCorner[gl_VertexID];
  vUv = mix(uUv.xy, uUv.zw, p);
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// On the far plane, drawn after the opaque scene: only pixels nothing covered pay for it.
const char* kSkyVs = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

// The gradient follows the height of the view ray above the horizon, not the row on
// the screen: a camera that pitches or rolls keeps the horizon colours where they are.
const char* kSkyFs = R"(#version 330 core
in vec2 vUv;
uniform vec4 uTop;
uniform vec4 uBottom;
uniform mat4 uInvViewProj;  // clip space to world directions (the view's rotation only)
uniform vec2 uElevation;    // sines of the elevations of the bottom and the top colour
out vec4 frag;
void main() {
  vec4 p = uInvViewProj * vec4(vUv * 2.0 - 1.0, 1.0, 1.0);
  float s = normalize(p.xyz / p.w).y;
  float t = clamp((s - uElevation.x) / max(uElevation.y - uElevation.x, 1e-4), 0.0, 1.0);
  frag = mix(uBottom, uTop, t);
}
)";

// The 3-D picture put on the window: copied, or stretched smoothly when it is smaller.
// A plain texture fetch, which the software rasterizer's 2-D path runs (it swaps red
// and blue of a swizzled fetch such as vec4(texture(...).rgb, 1.0)); the window has no
// alpha to show. A browser's canvas may have one: there the picture is made opaque.
#ifdef __EMSCRIPTEN__
const char* kStretchFs = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uPicture;
out vec4 frag;
void main() { frag = vec4(texture(uPicture, vUv).rgb, 1.0); }
)";
#else
const char* kStretchFs = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uPicture;
out vec4 frag;
void main() { frag = texture(uPicture, vUv); }
)";
#endif

constexpr size_t kItemsReserved = 2048;

// Copied to the GPU as it stands: the matrix takes bytes 0 to 63 and the tint 64 to 79. Submit's
// attribute offsets and stride depend on this layout.
struct Instance {
  mat4 model;
  vec4 tint;
};

}  // namespace

// GL objects of the renderer, made once per context.
struct RenderSystem::Gl {
  uint32_t context = 0;
  GLuint mesh = 0, sky = 0, stretch = 0, emptyVao = 0, instances = 0;
  size_t instanceCapacity = 0;
  struct {
    GLint view, proj, camPos, bendDir, bend, color, tex, hasTex, lit, toLight, lightColor, ambient, fog, fogColor,
        fogRange;
  } u{};
  GLint skyTop = -1, skyBottom = -1, skyInvViewProj = -1, skyElevation = -1, stretchPicture = -1, stretchUv = -1;
  // The window's 3-D picture (with its depth buffer), and the motion blur's two
  // half-size trails that swap each frame. The picture's target is as large as the
  // largest render scale drawn so far, and a lower scale draws into a part of it: a
  // target made anew at each step of the scale was a few MB made and let go (the old
  // one still held by the frame in flight) and a frame's wait for the driver. The
  // trails are let go once the blur has been off for a while (it is a burst: they
  // would be kept for nothing the rest of the time).
  RenderTexturePtr scene, blurTrail[2];
  int sceneForW = 0, sceneForH = 0;  // the window size the picture's target is for
  int blurIdleFrames = 0;
  static constexpr int kBlurKeptIdleFrames = 120;
  int trail = 0;
  std::vector<Instance> upload;

  ~Gl() {
    if (context != GlContextGeneration() || !HasGlContext()) return;
    glDeleteProgram(mesh);
    glDeleteProgram(sky);
    glDeleteProgram(stretch);
    glDeleteVertexArrays(1, &emptyVao);
    glDeleteBuffers(1, &instances);
  }
  void Init() {
    context = GlContextGeneration();
    mesh = LinkProgram(kMeshVs, kMeshFs, "mesh");
    sky = LinkProgram(kSkyVs, kSkyFs, "sky");
    stretch = LinkProgram(kQuadVs, kStretchFs, "stretch");
    glGenVertexArrays(1, &emptyVao);
    glGenBuffers(1, &instances);
    upload.reserve(kItemsReserved);
    auto U = [&](const char* n) { return glGetUniformLocation(mesh, n); };
    u = {U("uView"),  U("uProj"), U("uCamPos"),     U("uBendDir"), U("uBend"),  U("uColor"),
         U("uTex"),   U("uHasTex"), U("uLit"),      U("uToLight"), U("uLightColor"), U("uAmbient"),
         U("uFog"),   U("uFogColor"), U("uFogRange")};
    skyTop = glGetUniformLocation(sky, "uTop");
    skyBottom = glGetUniformLocation(sky, "uBottom");
    skyInvViewProj = glGetUniformLocation(sky, "uInvViewProj");
    skyElevation = glGetUniformLocation(sky, "uElevation");
    stretchPicture = glGetUniformLocation(stretch, "uPicture");
    stretchUv = glGetUniformLocation(stretch, "uUv");
    CheckGlError("renderer set-up");
  }
};

namespace {

// Makes or refreshes the vertex arrays of a mesh; instance attributes are pointed
// at the shared instance buffer per draw.
void UploadMesh(const Mesh& m) {
  Mesh::Gpu& g = m.GpuData();
  if (g.context != GlContextGeneration()) g = Mesh::Gpu{};
  if (g.vao && g.version == m.Version()) return;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    g.context = GlContextGeneration();
  }
  const size_t n = m.positions.size();
  // Meshes that change in play (a squashed car, a recoloured model) are rebuilt in
  // a kept buffer; only a large one (the road's pieces, loaded with the scene) gets
  // a buffer of its own, so the kept one stays small.
  constexpr size_t kKeptFloats = 64 * 1024;
  static std::vector<float> kept = [] {
    std::vector<float> k;
    k.reserve(kKeptFloats);
    return k;
  }();
  std::vector<float> large;
  std::vector<float>& v = n * 12 <= kKeptFloats ? kept : large;
  v.resize(n * 12);
  for (size_t i = 0; i < n; ++i) {
    float* o = &v[i * 12];
    const vec3 p = m.positions[i];
    const vec3 nn = m.normals.empty() ? kUp : m.normals[i];
    const vec4 c = m.colors.empty() ? vec4(1.0f) : m.colors[i];
    const vec2 t = m.uvs.empty() ? vec2(0.0f) : m.uvs[i];
    const float tmp[12] = {p.x, p.y, p.z, nn.x, nn.y, nn.z, c.r, c.g, c.b, c.a, t.x, t.y};
    std::memcpy(o, tmp, sizeof tmp);
  }
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
  const GLsizei stride = 12 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)0);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (void*)(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, (void*)(6 * sizeof(float)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, (void*)(10 * sizeof(float)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
               GL_STATIC_DRAW);
  for (GLuint a = 4; a <= 8; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  g.version = m.Version();
}

template <class T>
void AddUnique(std::vector<T*>& list, T* p) {
  // renderIndex is both the position in the list and the mark of membership; below 0 means not
  // listed, so adding twice does nothing.
  if (p->renderIndex >= 0) return;
  p->renderIndex = int32_t(list.size());
  list.push_back(p);
}
template <class T>
void RemoveSwap(std::vector<T*>& list, T* p) {
  const int32_t i = p->renderIndex;
  if (i < 0 || i >= int32_t(list.size()) || list[size_t(i)] != p) return;
  // The last entry fills the gap, so removal takes constant time but does not keep the list's
  // order.
  list[size_t(i)] = list.back();
  list[size_t(i)]->renderIndex = i;
  list.pop_back();
  // Must come last: when p is itself the last entry, the lines above have just given it the index
  // i again.
  p->renderIndex = -1;
}
template <class T>
void AddPlain(std::vector<T*>& list, T* p) {
  // Keeps the order of adding, which decides between cameras of equal depth and lights of equal
  // intensity.
  if (std::find(list.begin(), list.end(), p) == list.end()) list.push_back(p);
}
template <class T>
void RemovePlain(std::vector<T*>& list, T* p) {
  list.erase(std::remove(list.begin(), list.end(), p), list.end());
}

}  // namespace

TexturePtr SoftParticleTexture() {
  // A round puff: opaque in the middle, fading smoothly to nothing at the rim.
  static const TexturePtr tex = [] {
    constexpr int kSize = 32;
    std::vector<uint8_t> px(size_t(kSize * kSize * 4));
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        // Measured at pixel centres and scaled to -1..1: x = 0 gives -0.96875, so the puff is
        // symmetric.
        const float dx = (float(x) + 0.5f) / kSize * 2 - 1, dy = (float(y) + 0.5f) / kSize * 2 - 1;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float a = Clamp01(1.0f - r);
        uint8_t* p = &px[size_t((y * kSize + x) * 4)];
        p[0] = p[1] = p[2] = 255;
        // The smooth curve 3a² - 2a³ has no visible edge at the rim. Halfway out a is 0.5 and the
        // alpha 128; in the corners r exceeds 1 and a is clamped to 0.
        p[3] = uint8_t(255.0f * a * a * (3.0f - 2.0f * a) + 0.5f);
      }
    return std::make_shared<Texture>(kSize, kSize, std::move(px));
  }();
  return tex;
}

RenderSystem::RenderSystem(World& world) : world_(world) {
  quad_ = MakePlane(1.0f, 1.0f, 1, 1);
  // Stand the quad up to face the camera's -Z, i.e. toward the viewer.
  for (vec3& p : quad_->positions) p = vec3(p.x, p.z, 0.0f);
  for (vec3& n : quad_->normals) n = vec3(0, 0, -1);
  quad_->SetName("ParticleQuad");
  quad_->Apply();
  particleMaterial_ = std::make_shared<Material>("Particle", vec4(1.0f));  // blended as a particle whatever its alpha
  particleMaterial_->unlit = true;
  particleMaterial_->fog = false;
  particleMaterial_->texture = SoftParticleTexture();
  // Room for a busy frame's items (the road's renderers and a crash's particles) from
  // the start: a list that grows mid-game does it in the frame that first needs it.
  // (Room not written to is not memory in use.)
  items_.reserve(kItemsReserved);
  order_.reserve(kItemsReserved);
  scratch_.reserve(kItemsReserved);
  keys_.reserve(kItemsReserved);
  runs_.reserve(kItemsReserved / 4);
}

RenderSystem::~RenderSystem() {
  // Components can outlive the system. Without this reset their old index would make a later
  // AddUnique ignore them.
  for (auto* r : renderers_) r->renderIndex = -1;
  for (auto* p : emitters_) p->renderIndex = -1;
}

bool RenderSystem::Headless() const { return !HasGlContext(); }

void RenderSystem::Add(MeshRenderer* r) { AddUnique(renderers_, r); }
void RenderSystem::Remove(MeshRenderer* r) { RemoveSwap(renderers_, r); }
void RenderSystem::Add(Camera* c) { AddPlain(cameras_, c); }
void RenderSystem::Remove(Camera* c) { RemovePlain(cameras_, c); }
void RenderSystem::Add(Light* l) { AddPlain(lights_, l); }
void RenderSystem::Remove(Light* l) { RemovePlain(lights_, l); }
void RenderSystem::Add(ParticleEmitter* p) { AddUnique(emitters_, p); }
void RenderSystem::Remove(ParticleEmitter* p) { RemoveSwap(emitters_, p); }

// Returns the id that RemoveOverlayPass takes. Ids count up and are not reused after a removal;
// removing an unknown one does nothing.
int RenderSystem::AddOverlayPass(OverlayPass pass) {
  overlays_.emplace_back(nextOverlay_, std::move(pass));
  return nextOverlay_++;
}
void RenderSystem::RemoveOverlayPass(int id) {
  overlays_.erase(std::remove_if(overlays_.begin(), overlays_.end(), [id](auto& o) { return o.first == id; }),
                  overlays_.end());
}

int RenderSystem::AddFinishedPass(OverlayPass pass) {
  finished_.emplace_back(nextOverlay_, std::move(pass));
  return nextOverlay_++;
}
void RenderSystem::RemoveFinishedPass(int id) {
  finished_.erase(std::remove_if(finished_.begin(), finished_.end(), [id](auto& o) { return o.first == id; }),
                  finished_.end());
}

std::vector<Camera*> RenderSystem::SortedCameras() const {
  std::vector<Camera*> c = cameras_;
  std::stable_sort(c.begin(), c.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return c;
}

void RenderSystem::Render() {
  stats_ = RenderStats{};
  const bool gl = !Headless();
  if (!gl && !headlessCounting_) return;
  const int sw = Application::ScreenWidth(), sh = Application::ScreenHeight();
  // Insertion sort into a reused buffer: stable, and no heap work per frame
  // (std::stable_sort takes a scratch buffer).
  sorted_ = cameras_;
  for (size_t i = 1; i < sorted_.size(); ++i)
    for (size_t j = i; j > 0 && sorted_[j]->depth < sorted_[j - 1]->depth; --j) std::swap(sorted_[j], sorted_[j - 1]);
  const std::vector<Camera*>& cams = sorted_;
  Camera* lastOnScreen = nullptr;
  for (Camera* c : cams)
    if (!c->targetTexture) lastOnScreen = c;
  for (Camera* c : cams) {
    DrawCamera(*c, sw, sh, !c->targetTexture);
    if (c == lastOnScreen && gl) {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glViewport(0, 0, sw, sh);
      for (auto& [id, pass] : overlays_) pass(sw, sh);
    }
  }
  if (!lastOnScreen && gl && !overlays_.empty()) {
    // No camera on the window: the UI still draws, over a cleared screen.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, sw, sh);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (auto& [id, pass] : overlays_) pass(sw, sh);
  }
  for (Camera* c : cams) c->ResetCullingMatrix();
  if (gl && !finished_.empty()) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (auto& [id, pass] : finished_) pass(sw, sh);
  }
  if (gl && captureRequested_) {
    captureRequested_ = false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    std::vector<uint8_t> bottomUp(size_t(sw) * size_t(sh) * 3);
    ReadRgbPixels(0, 0, sw, sh, bottomUp.data());
    capture_.resize(bottomUp.size());
    const size_t row = size_t(sw) * 3;
    for (int y = 0; y < sh; ++y) std::memcpy(&capture_[size_t(y) * row], &bottomUp[size_t(sh - 1 - y) * row], row);
    captureW_ = sw;
    captureH_ = sh;
  }
  if (gl) {
    CheckGlError("frame");
    if (Window* w = Window::Current()) w->Present();
  }
}

// Hands the capture over: a second call without a new one returns an empty vector and sizes of 0.
// The sizes are set first because they depend on capture_ still holding its data.
std::vector<uint8_t> RenderSystem::TakeScreenCapture(int* width, int* height) {
  if (width) *width = capture_.empty() ? 0 : captureW_;
  if (height) *height = capture_.empty() ? 0 : captureH_;
  std::vector<uint8_t> out = std::move(capture_);
  capture_.clear();
  return out;
}

RenderTexturePtr RenderSystem::TemporaryTarget(int width, int height, int depthBits) {
  if (gl_ && gl_->context == GlContextGeneration() && gl_->scene && gl_->scene->Width() == width &&
      gl_->scene->Height() == height && gl_->scene->DepthBits() == depthBits)
    return gl_->scene;
  return std::make_shared<RenderTexture>(width, height, depthBits);
}

void RenderSystem::RenderCamera(Camera& camera) {
  // The statistics start again, so afterwards they describe this one camera. Overlays and
  // presenting are left out here.
  stats_ = RenderStats{};
  DrawCamera(camera, Application::ScreenWidth(), Application::ScreenHeight(), !camera.targetTexture);
  if (!Headless()) glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::vector<uint8_t> RenderSystem::ReadPixels(Camera& camera, int* width, int* height) {
  const int tw = camera.TargetWidth(), th = camera.TargetHeight();
  const Rect r = camera.PixelRect();
  // The rect is cut to the target, so the crop below stays inside the picture. The start is
  // rounded down and the end to nearest: x = 10 with width 100.4 ends at 110 and gives 100
  // columns.
  const int x0 = std::clamp(int(r.x), 0, tw), y0 = std::clamp(int(r.y), 0, th);
  const int w = std::clamp(int(r.x + r.width + 0.5f), 0, tw) - x0, h = std::clamp(int(r.y + r.height + 0.5f), 0, th) - y0;
  if (width) *width = w;
  if (height) *height = h;
  if (Headless() || w <= 0 || h <= 0) {
    if (Headless()) LogWarning("no GL context: camera '%s' has no picture to read", camera.Name().c_str());
    return {};
  }
  // The camera is pointed at a texture of its own for one draw. The target size was read before
  // the switch, and the saved pointer keeps the old target alive until it is put back.
  RenderTexturePtr saved = camera.targetTexture;
  auto target = std::make_shared<RenderTexture>(tw, th, 24);
  camera.targetTexture = target;
  RenderCamera(camera);
  camera.targetTexture = saved;
  std::vector<uint8_t> full = target->ReadPixels();
  if (full.empty()) return {};
  // Crop to the camera's rect; rows are from the top.
  std::vector<uint8_t> out(size_t(w) * size_t(h) * 3);
  for (int y = 0; y < h; ++y) {
    // y0 counts from the bottom while the rows read back start at the top. With th = 100, y0 = 20
    // and h = 30, the output takes rows 50 to 79.
    const int srcRow = th - 1 - (y0 + h - 1 - y);
    std::memcpy(&out[size_t(y) * size_t(w) * 3], &full[(size_t(srcRow) * size_t(tw) + size_t(x0)) * 3], size_t(w) * 3);
  }
  return out;
}

void RenderSystem::Collect(Camera& cam, const mat4& cull) {
  items_.clear();
  const Frustum f = Frustum::FromMatrix(cull);
  const vec3 camPos = cam.transform().Position();
  for (MeshRenderer* r : renderers_) {
    const GameObject* go = r->gameObject();
    const Mesh* mesh = r->GetMesh().get();
    if (!mesh || !mesh->IsValid() || mesh->indices.empty() || r->Materials().empty()) continue;
    if (!cam.SeesLayer(go->Layer())) {
      ++stats_.maskedRenderers;
      continue;
    }
    const Bounds wb = r->WorldBounds();
    if (!f.Intersects(wb) || (cam.nearHideDepth > 0 && cam.FarDepthOf(wb) < cam.nearHideDepth)) {
      ++stats_.culledRenderers;
      continue;
    }
    ++stats_.visibleRenderers;
    const mat4& model = go->transform().LocalToWorld();
    const float dist = glm::length(wb.center - camPos);
    for (int s = 0; s < mesh->SubMeshCount(); ++s) {
      Material* m = r->MaterialForSubMesh(s);
      if (!m || mesh->GetSubMesh(s).indexCount == 0) continue;
      items_.push_back(Item{m->Transparent() ? 1u : 0u, dist, mesh, m, s, model, r->tint, r->sortingOrder});
    }
  }
  // Particles: one billboard per particle, batched per emitter.
  const quat face = cam.transform().Rotation();
  for (ParticleEmitter* e : emitters_) {
    if (e->Particles().empty() || !cam.SeesLayer(e->gameObject()->Layer())) continue;
    if (!f.Intersects(e->WorldBounds())) continue;
    Material* m = e->material ? e->material.get() : particleMaterial_.get();
    const mat4 parent = e->worldSpace ? mat4(1.0f) : e->transform().LocalToWorld();
    const float dist = glm::length(e->transform().Position() - camPos);
    for (const auto& p : e->Particles()) {
      const float t = p.life > 0 ? Clamp01(p.age / p.life) : 1.0f;
      const float sz = LerpUnclamped(e->size, e->endSize, t);
      const vec3 wp = vec3(parent * vec4(p.position, 1.0f));
      mat4 model = glm::mat4_cast(face);
      model[0] *= sz;
      model[1] *= sz;
      model[3] = vec4(wp, 1.0f);
      // Emitters are told apart by their own key so each stays one draw.
      items_.push_back(Item{2u + uint64_t(e->renderIndex), dist, quad_.get(), m, 0, model,
                            glm::mix(e->startColor, e->endColor, t)});
      ++stats_.particles;
    }
  }
}

void RenderSystem::DrawCamera(Camera& cam, int screenW, int screenH, bool toScreen) {
  ++stats_.cameras;
  Camera::PreCull.Raise(cam);
  const mat4 view = cam.ViewMatrix(), proj = cam.ProjectionMatrix();
  Collect(cam, cam.CullingMatrix());

  // Batch order: opaque by material then mesh (fewest state changes), near first
  // inside a batch so hidden pixels fail the depth test early; then the blended ones
  // by sorting order, far to near; then particles, one batch per emitter. One key an
  // item and a radix sort (draw_order.h).
  keys_.resize(items_.size());
  order_.resize(items_.size());
  for (uint32_t i = 0; i < order_.size(); ++i) {
    const Item& it = items_[i];
    order_[i] = i;
    const uint32_t mat = it.material->drawId.Value(), mesh = it.mesh->DrawNumber();
    keys_[i] = it.key == 0   ? OpaqueDrawKey(mat, mesh, it.subMesh, it.distance)
               : it.key == 1 ? BlendedDrawKey(it.order, it.distance, mat, mesh, it.subMesh)
                             : ParticleDrawKey(int(it.key - 2));
  }
  SortByDrawKey(keys_, order_, scratch_);
  // Opaque batches near to far for the same reason (a software rasterizer gains most).
  runs_.clear();
  for (size_t i = 0; i < order_.size() && items_[order_[i]].key == 0;) {
    const Item& a = items_[order_[i]];
    size_t j = i + 1;
    while (j < order_.size()) {
      const Item& b = items_[order_[j]];
      if (b.key != 0 || b.material != a.material || b.mesh != a.mesh || b.subMesh != a.subMesh) break;
      ++j;
    }
    runs_.push_back(Run{a.distance, uint32_t(i), uint32_t(j)});
    i = j;
  }
  std::sort(runs_.begin(), runs_.end(), [](const Run& a, const Run& b) { return a.nearest < b.nearest; });
  scratch_.clear();
  for (const Run& r : runs_) scratch_.insert(scratch_.end(), order_.begin() + r.begin, order_.begin() + r.end);
  std::copy(scratch_.begin(), scratch_.end(), order_.begin());

  const Rect pr = cam.PixelRect();
  MotionBlur* blur = toScreen ? cam.gameObject()->GetComponent<MotionBlur>() : nullptr;
  if (blur && (!blur->IsActiveAndEnabled() || !settings_.motionBlur)) blur = nullptr;
  if (cam.clearFlags == ClearFlags::Sky) ++stats_.drawCalls;
  // What the blur would draw: the picture and the trail, into the next trail and onto the window.
  if (blur && Headless()) stats_.drawCalls += 4;

  if (Headless()) {
    // Count what Submit would draw.
    for (size_t i = 0; i < order_.size();) {
      const Item& a = items_[order_[i]];
      size_t j = i + 1;
      while (j < order_.size()) {
        const Item& b = items_[order_[j]];
        if (b.key != a.key || b.material != a.material || b.mesh != a.mesh || b.subMesh != a.subMesh) break;
        ++j;
      }
      ++stats_.batches;
      ++stats_.drawCalls;
      stats_.triangles += uint64_t(a.mesh->GetSubMesh(a.subMesh).indexCount / 3) * (j - i);
      i = j;
    }
    return;
  }

  if (!gl_ || gl_->context != GlContextGeneration()) {
    gl_ = std::make_unique<Gl>();
    gl_->Init();
  }
  Gl& g = *gl_;
  const GLint vx = GLint(pr.x), vy = GLint(pr.y), vw = GLint(pr.width + 0.5f), vh = GLint(pr.height + 0.5f);
  // The 3-D picture of a window camera goes through a picture of its own (the window
  // has no depth buffer), at the render scale; the trails of the blur are half the window.
  const float scale = toScreen ? Clamp(settings_.renderScale, 0.25f, 1.0f) : 1.0f;
  bool scaled = scale < 0.999f;
  bool viaPicture = toScreen;
  GLint sx = vx, sy = vy, sw = vw, sh = vh;
  int pw = screenW, ph = screenH;  // the part of the picture's target drawn
  if (toScreen) {
    stats_.renderScale = scaled ? scale : 1.0f;
    if (blur) {
      g.blurIdleFrames = 0;
    } else if (g.blurTrail[0] && ++g.blurIdleFrames > Gl::kBlurKeptIdleFrames) {
      g.blurTrail[0].reset();
      g.blurTrail[1].reset();
    }
    pw = std::max(1, int(std::lround(float(screenW) * scale)));
    ph = std::max(1, int(std::lround(float(screenH) * scale)));
    // Grown when a larger scale needs it; made anew at the window's new size.
    const bool resized = g.scene && (g.sceneForW != screenW || g.sceneForH != screenH);
    if (!g.scene || resized || g.scene->Width() < pw || g.scene->Height() < ph) {
      const int tw = resized || !g.scene ? pw : std::max(pw, g.scene->Width());
      const int th = resized || !g.scene ? ph : std::max(ph, g.scene->Height());
      g.scene = std::make_shared<RenderTexture>(tw, th, 24);
      g.sceneForW = screenW;
      g.sceneForH = screenH;
    }
    const int hw = (screenW + 1) / 2, hh = (screenH + 1) / 2;
    if (blur && (!g.blurTrail[0] || g.blurTrail[0]->Width() != hw || g.blurTrail[0]->Height() != hh)) {
      g.blurTrail[0] = std::make_shared<RenderTexture>(hw, hh, 0);
      g.blurTrail[1] = std::make_shared<RenderTexture>(hw, hh, 0);
      blur->restart = true;
    }
    if (!g.scene->Bind()) {
      blur = nullptr;
      scaled = viaPicture = false;
    } else if (scaled) {
      sx = GLint(std::lround(float(vx) * scale));
      sy = GLint(std::lround(float(vy) * scale));
      sw = std::max(1, GLint(std::lround(float(vw) * scale)));
      sh = std::max(1, GLint(std::lround(float(vh) * scale)));
    }
    stats_.effectTargets = (g.scene ? 1 : 0) + (g.blurTrail[0] ? 2 : 0);
    if (!viaPicture) glBindFramebuffer(GL_FRAMEBUFFER, 0);
  } else if (!cam.targetTexture->Bind()) {
    return;
  }
  glViewport(sx, sy, sw, sh);
  glEnable(GL_SCISSOR_TEST);
  glScissor(sx, sy, sw, sh);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (cam.clearFlags == ClearFlags::SolidColor) {
    const vec4 c = cam.backgroundColor;
    glClearColor(c.r, c.g, c.b, 1.0f);
  }
  if (cam.clearFlags != ClearFlags::Nothing)
    glClear((cam.clearFlags == ClearFlags::SolidColor ? GL_COLOR_BUFFER_BIT : 0) | GL_DEPTH_BUFFER_BIT);
  Submit(cam, view, proj, cam.clearFlags == ClearFlags::Sky);
  glDisable(GL_SCISSOR_TEST);

  if (!viaPicture) return;
  // Plain pictures over the window or the trail, each a rectangle of one texture fetch
  // (blended by a constant for the blur): the software rasterizer's 2-D path.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(g.stretch);
  glUniform1i(g.stretchPicture, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(g.emptyVao);
  const bool countPictures = blur != nullptr;  // the plain copy or stretch is not counted as a draw
  // The drawn part over a `toW` x `toH` rectangle: the first and the last pixel centres
  // read the part's first and last texel centres, so a filtered read never takes in
  // the texels past the part (drawn at another scale). A whole texture: 0 to 1.
  const float tw = float(g.scene->Width()), th = float(g.scene->Height());
  auto part = [&](int toW, int toH) {
    const float kx = toW > 1 ? float(pw - 1) / float(toW - 1) : 0.0f, ky = toH > 1 ? float(ph - 1) / float(toH - 1) : 0.0f;
    return vec4((0.5f - 0.5f * kx) / tw, (0.5f - 0.5f * ky) / th, (0.5f + (float(toW) - 0.5f) * kx) / tw,
                (0.5f + (float(toH) - 0.5f) * ky) / th);
  };
  const vec4 whole(0.0f, 0.0f, 1.0f, 1.0f);
  auto picture = [&](GLuint texture, const vec4& uv) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform4fv(g.stretchUv, 1, &uv[0]);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    if (countPictures) ++stats_.drawCalls;
  };
  const GLuint current = g.scene->ColorTexture()->GlId();
  GLuint shown = current;
  vec4 shownUv = part(screenW, screenH);
  RenderTexture* trail = nullptr;
  float amount = 0.0f;
  if (blur) {
    // Shown: mix(this picture, the trail); the trail is the same mix kept at half size
    // for the next frame (a quarter of the pixels to write, and no copy of a full-size
    // trail to the window). Each mix is the picture, then the trail blended over it.
    amount = blur->restart ? 0.0f : Clamp(blur->amount, 0.0f, 0.95f);
    blur->restart = false;
    RenderTexture& next = *g.blurTrail[g.trail ^ 1];
    RenderTexture& prev = *g.blurTrail[g.trail];
    if (prev.Bind() && next.Bind()) {
      trail = &prev;
      glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
      glBlendColor(0.0f, 0.0f, 0.0f, amount);
      glViewport(0, 0, next.Width(), next.Height());
      picture(current, part(next.Width(), next.Height()));
      if (amount > 0.0f) {
        glEnable(GL_BLEND);
        picture(prev.ColorTexture()->GlId(), whole);
        glDisable(GL_BLEND);
      }
      g.trail ^= 1;
      // A picture no larger than the trail loses nothing in it: the new trail is shown
      // as it is, one pass over the window instead of two.
      if (pw <= next.Width() && ph <= next.Height()) {
        shown = next.ColorTexture()->GlId();
        shownUv = whole;
        trail = nullptr;
      }
    }
  }
  // The picture has the window's shape, so the camera's part of it is where its part
  // of the window is; the interface is drawn over it at full size.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, screenW, screenH);
  glEnable(GL_SCISSOR_TEST);
  glScissor(vx, vy, vw, vh);
  picture(shown, shownUv);
  if (trail && amount > 0.0f) {
    glEnable(GL_BLEND);
    picture(trail->ColorTexture()->GlId(), whole);
    glDisable(GL_BLEND);
  }
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
}

void RenderSystem::Submit(Camera& cam, const mat4& view, const mat4& proj, bool sky) {
  Gl& g = *gl_;
  glEnable(GL_DEPTH_TEST);
  // Less-or-equal is needed for the sky: it lies at depth 1, the same value as the cleared depth,
  // and a strict less would reject it.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glUseProgram(g.mesh);
  glUniformMatrix4fv(g.u.view, 1, GL_FALSE, &view[0][0]);
  glUniformMatrix4fv(g.u.proj, 1, GL_FALSE, &proj[0][0]);
  const vec3 camPos = cam.transform().Position();
  const vec3 fwd = cam.transform().Forward();
  vec2 bendDir(fwd.x, fwd.z);
  // Looking straight up or down leaves no heading on the ground, and normalising a zero vector
  // would give NaN; +Z serves instead.
  bendDir = glm::length(bendDir) > 1e-4f ? glm::normalize(bendDir) : vec2(0, 1);
  glUniform3fv(g.u.camPos, 1, &camPos[0]);
  glUniform2fv(g.u.bendDir, 1, &bendDir[0]);
  glUniform1f(g.u.bend, settings_.bendStrength);

  // Brightest enabled light.
  Light* light = nullptr;
  // The strict comparison lets the first of equally bright lights win.
  for (Light* l : lights_)
    if (!light || l->intensity > light->intensity) light = l;
  const vec3 toLight = light ? -light->Direction() : vec3(0, 1, 0);
  const vec3 lightColor = light ? light->color * light->intensity : vec3(0.0f);
  const vec3 ambient = light ? light->ambient : settings_.ambientWithoutLight;
  glUniform3fv(g.u.toLight, 1, &toLight[0]);
  glUniform3fv(g.u.lightColor, 1, &lightColor[0]);
  glUniform3fv(g.u.ambient, 1, &ambient[0]);
  glUniform3fv(g.u.fogColor, 1, &settings_.fogColor[0]);
  const vec2 fogRange(settings_.fogStart, settings_.fogEnd);
  glUniform2fv(g.u.fogRange, 1, &fogRange[0]);
  glUniform1i(g.u.tex, 0);
  glActiveTexture(GL_TEXTURE0);

  // Every instance of the camera goes up in one buffer write.
  g.upload.resize(order_.size());
  // Written in sorted order, so the instances of a batch lie next to each other and one draw can
  // take them.
  for (size_t i = 0; i < order_.size(); ++i) g.upload[i] = Instance{items_[order_[i]].model, items_[order_[i]].tint};
  glBindBuffer(GL_ARRAY_BUFFER, g.instances);
  const size_t bytes = std::max<size_t>(g.upload.size(), 1) * sizeof(Instance);
  if (bytes > g.instanceCapacity) {
    // Growing at least twofold makes new sizes rare: with room for 10 instances (800 bytes), an
    // 11th leads to 1600 bytes.
    g.instanceCapacity = std::max(bytes, g.instanceCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.instanceCapacity), nullptr, GL_STREAM_DRAW);
  } else {
    // Fresh storage of the same size lets the GPU go on reading the previous contents while new
    // data is written, instead of waiting.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.instanceCapacity), nullptr, GL_STREAM_DRAW);  // orphan
  }
  if (!g.upload.empty()) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(g.upload.size() * sizeof(Instance)), g.upload.data());

  const Material* boundMat = nullptr;
  // -1 matches no state, so the first batch sets blending, depth writes and culling whatever was
  // left before.
  int blendState = -1, blendFunc = 0;  // blendFunc 1: additive
  auto drawSky = [&] {
    sky = false;
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(g.sky);
    glUniform4fv(g.skyTop, 1, &settings_.skyTop[0]);
    glUniform4fv(g.skyBottom, 1, &settings_.skyBottom[0]);
    // Only the view's rotation goes in, so moving the camera does not shift the sky.
    const mat4 invViewProj = glm::inverse(proj * mat4(glm::mat3(view)));
    glUniformMatrix4fv(g.skyInvViewProj, 1, GL_FALSE, &invViewProj[0][0]);
    // The settings are in degrees and the shader compares sines: 0 and 30 degrees become 0 and
    // 0.5.
    const vec2 elevation(std::sin(settings_.skyBottomElevation * kDeg2Rad), std::sin(settings_.skyTopElevation * kDeg2Rad));
    glUniform2fv(g.skyElevation, 1, &elevation[0]);
    glBindVertexArray(g.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glUseProgram(g.mesh);
    // The sky changed blending, culling and depth writes, so the remembered state is dropped and
    // the next batch sets everything again.
    blendState = -1;
    boundMat = nullptr;
  };
  for (size_t i = 0; i < order_.size();) {
    const Item& a = items_[order_[i]];
    if (sky && a.key != 0) drawSky();  // behind the blended things, over nothing opaque
    size_t j = i + 1;
    while (j < order_.size()) {
      const Item& b = items_[order_[j]];
      if (b.key != a.key || b.material != a.material || b.mesh != a.mesh || b.subMesh != a.subMesh) break;
      ++j;
    }
    const int state = a.key == 0 ? 0 : a.key == 1 ? 1 : 2;  // opaque, blended, particles
    if (state != blendState) {
      blendState = state;
      if (state) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        blendFunc = 0;
        // Blended things are still tested against depth but do not write it, so they cannot hide
        // one another.
        glDepthMask(GL_FALSE);
      } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
      }
      // Billboards are seen from one side only, but never cull them on a winding slip.
      if (state == 2) glDisable(GL_CULL_FACE);
      else glEnable(GL_CULL_FACE);
    }
    // Checked apart from the state, since normal and additive materials can follow each other
    // within it. Entering a blended state resets blendFunc to 0 to match the function just set.
    if (state && int(a.material->additive) != blendFunc) {
      blendFunc = int(a.material->additive);
      glBlendFunc(GL_SRC_ALPHA, blendFunc ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    }
    if (a.material != boundMat) {
      boundMat = a.material;
      glUniform4fv(g.u.color, 1, &a.material->color[0]);
      GLuint tex = a.material->texture ? a.material->texture->GlId() : 0;
      // A texture without a GL name counts as none, and the surface then shows its plain colours.
      glUniform1i(g.u.hasTex, tex ? 1 : 0);
      glBindTexture(GL_TEXTURE_2D, tex);
      glUniform1i(g.u.lit, a.material->unlit ? 0 : 1);
      glUniform1i(g.u.fog, settings_.fog && a.material->fog ? 1 : 0);
    }
    UploadMesh(*a.mesh);
    const Mesh::Gpu& mg = a.mesh->GpuData();
    glBindVertexArray(mg.vao);
    // glVertexAttribPointer records the buffer bound at that moment, and UploadMesh may have left
    // the mesh's own buffer bound.
    glBindBuffer(GL_ARRAY_BUFFER, g.instances);
    // The batch's place in the buffer goes into the attribute offsets, as OpenGL 3.3 core has no
    // base instance argument. A batch starting at item 3 has its matrices from byte 240 and its
    // tints from 304.
    const size_t base = i * sizeof(Instance);
    for (GLuint c = 0; c < 4; ++c)
      glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), (void*)(base + c * sizeof(vec4)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), (void*)(base + sizeof(mat4)));
    const Mesh::SubMesh sm = a.mesh->GetSubMesh(a.subMesh);
    // The start is given in bytes: firstIndex 6 becomes 24. One call draws the j - i instances of
    // the batch.
    glDrawElementsInstanced(GL_TRIANGLES, GLsizei(sm.indexCount), GL_UNSIGNED_INT,
                            (void*)(size_t(sm.firstIndex) * sizeof(uint32_t)), GLsizei(j - i));
    ++stats_.batches;
    ++stats_.drawCalls;
    stats_.triangles += uint64_t(sm.indexCount / 3) * (j - i);
    i = j;
  }
  // Reached with the sky still to draw when there was nothing blended, or nothing at all.
  if (sky) drawSky();
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

}  // namespace eng
