#pragma once
// An endless runner on tiles: the object creeps forward along +Z by `speed` each
// frame, faster while the primary button is held, and lays a tile from the object pool
// 50 further on whenever it comes within 100 of the next place. Two tiles in a row are
// never of one template. The camera's field of view and the engine hum follow the speed.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class Camera;
class AudioSource;
}  // namespace eng

class Runner : public eng::Component {
 public:
  static constexpr float kTileLength = 50.0f;
  static constexpr float kLookAhead = 100.0f;

  float speed = 0.0f;
  float acceleration = 0.0f;
  std::vector<eng::Ref<eng::GameObject>> Tiles;  // at least two

  void OnStart() override;
  void OnFrame() override;

  // Read-outs for tests and tools.
  float ZPos() const { return zPos; }
  int LastTile() const { return num; }

 private:
  // Lays the next tile at zPos and moves zPos on; false (reported once) when the
  // tiles cannot give two different templates in a row.
  bool TileStep();

  eng::Ref<eng::Camera> cam;
  eng::Ref<eng::AudioSource> aud;
  float zPos = 0.0f;
  int starTiles = 2;
  int prevRand = 0;
  int num = 0;
  bool reported_ = false;
};
