// The tile runner on its own: hold the mouse button (or a finger) to speed up, let go
// to coast. Tiles come from the object pool, never two of a kind in a row.
//
//   tile_runner                                  a window; close it to quit
//   tile_runner --frames 300 --screenshot t.png  300 frames at 60 a second, then a picture
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "demo/tile_runner_scene.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "engine/render/png.h"
#include "engine/render/render_system.h"
#include "engine/render/window.h"

int main(int argc, char** argv) {
  int frames = -1;
  std::string shot;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--frames" && i + 1 < argc) frames = std::atoi(argv[++i]);
    else if (a == "--screenshot" && i + 1 < argc) shot = argv[++i];
    else {
      std::fprintf(stderr, "usage: tile_runner [--frames N] [--screenshot FILE]\n");
      return 2;
    }
  }
  if (!shot.empty() && frames < 0) frames = 120;
  if (frames >= 0) eng::AudioSystem::SetPreferredBackend(eng::AudioBackend::Silent);
  eng::WindowOptions wo;
  wo.title = "Tile runner";
  auto window = std::make_unique<eng::Window>(wo);
  if (!window->IsOpen()) {
    std::fprintf(stderr, "tile_runner: no window\n");
    return 1;
  }
  eng::World world;
  world.GetSystem<eng::InputSystem>();
  eng::Window::SdlEvent.Subscribe([](const SDL_Event& e) { eng::Input::FeedSdlEvent(e); });
  RegisterTileRunnerScene(world);
  world.LoadSceneNow(kTileRunnerScene);
  if (frames < 0) {
    window->Run(world);
    return 0;
  }
  for (int i = 0; i < frames && window->PollEvents(); ++i) world.Frame(1.0 / 60);
  if (!shot.empty()) {
    eng::GameObject* cam = world.FindWithTag("MainCamera");
    int w = 0, h = 0;
    std::vector<uint8_t> px = cam ? cam->GetComponent<eng::Camera>()->ReadPixels(&w, &h) : std::vector<uint8_t>{};
    if (px.empty() || !eng::SavePng(shot, px, w, h)) {
      std::fprintf(stderr, "tile_runner: cannot write %s\n", shot.c_str());
      return 1;
    }
  }
  return 0;
}
