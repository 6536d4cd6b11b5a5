#pragma once
// Gets the pictures of interface parts that are not showing yet ready before they
// show: painted on the painter thread (Texture::PaintAhead), then sent to the driver
// one a frame, just before the interface draws. A screen prepared this way draws its
// first frame like any other frame instead of painting and uploading in it.
//
//   world.GetSystem<PicturePrep>().Prepare(gameOverPanel);   // shown a second later
//
// Without a GL context (headless) there is nothing to prepare and nothing is done.
// Without threads (the web build) each picture is painted in the frame it is sent.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/texture.h"

namespace eng {

class GameObject;
class Image;

class PicturePrep : public System {
 public:
  explicit PicturePrep(World& world) : world_(world) {}
  int Order() const override { return 150; }  // before the interface draws

  // The painted pictures of the images under `root`, shown or not, that the driver
  // does not have yet.
  void Prepare(GameObject* root);
  // One picture (the share panel's screenshot, made at the death).
  void Prepare(const TexturePtr& texture);
  // Pictures waiting to be sent.
  size_t Waiting() const { return queue_.size(); }

  void Render() override;

 private:
  bool Live() const;
  bool Unstarted(const TexturePtr& t) const;
  World& world_;
  std::vector<std::weak_ptr<Texture>> queue_;
  std::vector<std::weak_ptr<Texture>> ahead_;  // to be painted ahead at the next frame
  std::vector<Texture*> batch_;
  std::vector<Image*> images_;
};

}  // namespace eng
