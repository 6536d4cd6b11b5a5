// Draws the game's icon from the bull's own voxel model: the model is rendered with
// the game's renderer (offscreen, no display needed) over black and over white, the
// two pictures give each pixel's coverage, and the bull is set on a rounded tile of
// sky above a strip of road. The build runs this to make the icons it installs.
//
//   stompede_icon SIZE FILE.png [SIZE FILE.png ...]
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/player_content.h"
#include "engine/app/application.h"
#include "engine/app/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/png.h"
#include "engine/render/render_system.h"
#include "engine/render/window.h"
#include "roster/character.h"

namespace {

using eng::vec3;
using eng::vec4;

constexpr int kRender = 1024;  // the model is drawn this big, then scaled down

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;  // colour premultiplied by coverage
};

// The picture of the model with its coverage: over black a pixel shows c * a, over
// white c * a + (1 - a).
std::vector<Rgba> Matte(const std::vector<uint8_t>& black, const std::vector<uint8_t>& white) {
  std::vector<Rgba> out(black.size() / 3);
  for (size_t i = 0; i < out.size(); ++i) {
    const float b[3] = {black[3 * i] / 255.0f, black[3 * i + 1] / 255.0f, black[3 * i + 2] / 255.0f};
    const float w[3] = {white[3 * i] / 255.0f, white[3 * i + 1] / 255.0f, white[3 * i + 2] / 255.0f};
    const float a = std::clamp(1.0f - ((w[0] - b[0]) + (w[1] - b[1]) + (w[2] - b[2])) / 3.0f, 0.0f, 1.0f);
    out[i] = {std::min(b[0], a), std::min(b[1], a), std::min(b[2], a), a};
  }
  return out;
}

// Premultiplied sample with bilinear weights; outside the picture is empty.
Rgba Sample(const std::vector<Rgba>& img, int size, float x, float y) {
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  const float fx = x - float(x0), fy = y - float(y0);
  Rgba s;
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 2; ++dx) {
      const int px = x0 + dx, py = y0 + dy;
      if (px < 0 || py < 0 || px >= size || py >= size) continue;
      const float wgt = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy);
      const Rgba& p = img[size_t(py) * size_t(size) + size_t(px)];
      s.r += p.r * wgt;
      s.g += p.g * wgt;
      s.b += p.b * wgt;
      s.a += p.a * wgt;
    }
  return s;
}

// Coverage of a rounded square of side `size` (corner radius r) at a pixel centre.
float TileCoverage(float x, float y, float size, float r) {
  const float cx = std::clamp(x, r, size - r), cy = std::clamp(y, r, size - r);
  const float d = std::hypot(x - cx, y - cy);
  return std::clamp(r - d + 0.5f, 0.0f, 1.0f);
}

vec3 Mix(vec3 a, vec3 b, float t) { return a + (b - a) * t; }

// The tile behind the bull at (x, y) of an icon `size` wide, rows from the top.
vec4 Tile(float x, float y, float size) {
  const float v = y / size;
  vec3 c = Mix(vec3(0.30f, 0.56f, 0.92f), vec3(0.80f, 0.90f, 0.98f), std::clamp(v / 0.72f, 0.0f, 1.0f));
  if (v > 0.72f) {  // the road, with a dashed lane line
    c = vec3(0.32f, 0.33f, 0.36f);
    const float u = x / size;
    if (v > 0.84f && v < 0.87f && std::fmod(u * 4.0f, 1.0f) < 0.55f) c = vec3(0.95f, 0.95f, 0.9f);
  }
  const float cover = TileCoverage(x + 0.5f, y + 0.5f, size, size * 0.18f);
  return vec4(c * cover, cover);
}

std::vector<uint8_t> Compose(const std::vector<Rgba>& bull, int size) {
  // The square around what the bull covers, with a margin, fills most of the tile.
  int minX = kRender, minY = kRender, maxX = -1, maxY = -1;
  for (int y = 0; y < kRender; ++y)
    for (int x = 0; x < kRender; ++x)
      if (bull[size_t(y) * kRender + size_t(x)].a > 0.02f) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  std::vector<uint8_t> out(size_t(size) * size_t(size) * 4);
  if (maxX < 0) return out;
  const float side = float(std::max(maxX - minX, maxY - minY) + 1) / 0.82f;
  const float cx = (minX + maxX) * 0.5f, cy = (minY + maxY) * 0.5f + side * 0.02f;
  const float scale = side / float(size);
  constexpr int kSub = 4;  // samples per pixel on each axis
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      Rgba sum;
      for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx) {
          const float ox = (x + (sx + 0.5f) / kSub - size * 0.5f) * scale + cx;
          const float oy = (y + (sy + 0.5f) / kSub - size * 0.5f) * scale + cy;
          const Rgba s = Sample(bull, kRender, ox - 0.5f, oy - 0.5f);
          sum.r += s.r, sum.g += s.g, sum.b += s.b, sum.a += s.a;
        }
      const float n = kSub * kSub;
      const Rgba b{sum.r / n, sum.g / n, sum.b / n, sum.a / n};
      const vec4 t = Tile(float(x), float(y), float(size));
      // The bull over the tile, both premultiplied.
      const vec4 c(b.r + t.r * (1 - b.a), b.g + t.g * (1 - b.a), b.b + t.b * (1 - b.a), b.a + t.a * (1 - b.a));
      uint8_t* p = &out[(size_t(y) * size_t(size) + size_t(x)) * 4];
      for (int k = 0; k < 3; ++k)
        p[k] = uint8_t(std::lround(std::clamp(c.a > 0 ? c[k] / c.a : 0.0f, 0.0f, 1.0f) * 255));
      p[3] = uint8_t(std::lround(std::clamp(c.a, 0.0f, 1.0f) * 255));
    }
  return out;
}

// The bull's parts, copied out of its character template as plain models.
bool PlaceBull(eng::World& world) {
  // The bull by name (any case), else the roster's first animal.
  eng::GameObject* bull = nullptr;
  for (const eng::Ref<eng::GameObject>& t : CharacterTemplates(world)) {
    Character* c = t ? t->GetComponent<Character>() : nullptr;
    if (!c) continue;
    std::string name = c->characterName;
    for (char& ch : name) ch = char(std::tolower((unsigned char)ch));
    if (!bull || name == "bull") bull = t.Get();
    if (name == "bull") break;
  }
  if (!bull) return false;
  eng::GameObject* root = world.CreateObject("Bull");
  root->transform().SetRotation(eng::Euler(vec3(0, 35, 0)));  // three quarters, head toward the viewer
  for (eng::Transform* part : bull->transform().Children()) {
    auto* mr = part->gameObject()->GetComponent<eng::MeshRenderer>();
    if (!mr) continue;
    eng::GameObject* go = world.CreateObject(part->gameObject()->Name(), root);
    go->transform().SetLocalPosition(part->LocalPosition());
    go->transform().SetLocalRotation(part->LocalRotation());
    go->transform().SetLocalScale(part->LocalScale());
    go->AddComponent<eng::MeshRenderer>(mr->GetMesh(), mr->GetMaterial())->tint = mr->tint;
  }
  return true;
}

int Fail(const char* what) {
  std::fprintf(stderr, "stompede_icon: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 != 1) return Fail("usage: stompede_icon SIZE FILE.png [SIZE FILE.png ...]");
  std::vector<std::pair<int, std::string>> outputs;
  for (int i = 1; i + 1 < argc; i += 2) {
    char* end = nullptr;
    const long size = std::strtol(argv[i], &end, 10);
    if (!end || *end || size < 16 || size > 1024) return Fail("SIZE must be 16 to 1024 pixels");
    outputs.emplace_back(int(size), argv[i + 1]);
  }
  // No display is needed; the one there may be is left alone.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // A step of the build: it speaks only when something is wrong.
  eng::SetLogLevel(eng::LogLevel::Warning);

  eng::WindowOptions wo;
  wo.title = "stompede icon";
  wo.width = wo.height = 64;
  wo.hidden = true;
  wo.vsync = false;
  eng::Window window(wo);
  if (!window.IsOpen()) return Fail("no OpenGL context to draw with");
  eng::Application::SetScreenSize(kRender, kRender);

  eng::World world;
  eng::RenderSystem& rs = world.GetSystem<eng::RenderSystem>();
  rs.Settings().fog = false;
  rs.Settings().bendStrength = 0;
  if (!PlaceBull(world)) return Fail("the roster has no bull to draw");

  eng::GameObject* sun = world.CreateObject("Sun");
  sun->transform().SetRotation(eng::Euler(vec3(45, -40, 0)));
  eng::Light* light = sun->AddComponent<eng::Light>();
  light->intensity = 0.75f;
  light->ambient = vec3(0.5f, 0.5f, 0.56f);

  eng::GameObject* camGo = world.CreateObject("Camera");
  const vec3 eye(0, 6.0f, 9.0f), target(0, 1.8f, 0);
  camGo->transform().SetPosition(eye);
  camGo->transform().SetRotation(eng::LookRotation(target - eye));
  eng::Camera* cam = camGo->AddComponent<eng::Camera>();
  cam->fieldOfView = 30;
  cam->clearFlags = eng::ClearFlags::SolidColor;

  std::vector<uint8_t> shots[2];
  for (int i = 0; i < 2; ++i) {
    cam->backgroundColor = i == 0 ? vec4(0, 0, 0, 1) : vec4(1, 1, 1, 1);
    int w = 0, h = 0;
    shots[i] = rs.ReadPixels(*cam, &w, &h);
    if (w != kRender || h != kRender || shots[i].size() != size_t(kRender) * kRender * 3)
      return Fail("the renderer gave no picture");
  }
  const std::vector<Rgba> bull = Matte(shots[0], shots[1]);
  for (const auto& [size, path] : outputs)
    if (!eng::SavePng(path, Compose(bull, size), size, size, 4)) return Fail(("cannot write " + path).c_str());
  return 0;
}
