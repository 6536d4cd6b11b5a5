#include "engine/ui/picture_prep.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/render/render_system.h"
#include "engine/ui/graphic.h"

namespace eng {

bool PicturePrep::Live() const {
  const RenderSystem* rs = world_.FindSystem<RenderSystem>();
  return rs && !rs->Headless();
}

void PicturePrep::Prepare(GameObject* root) {
  if (!root || !Live()) return;
  images_.clear();
  root->GetComponentsInChildren(images_, true);
  for (Image* image : images_) {
    if (!image->sprite || !image->sprite->texture) continue;
    const TexturePtr& t = image->sprite->texture;
    if (t->Ready() || std::any_of(queue_.begin(), queue_.end(), [&](const auto& w) { return w.lock() == t; }))
      continue;
    queue_.push_back(t);
    ahead_.push_back(t);
  }
}

void PicturePrep::Prepare(const TexturePtr& texture) {
  if (!texture || texture->Ready() || !Live()) return;
  queue_.push_back(texture);
}

bool PicturePrep::Unstarted(const TexturePtr& t) const {
  return std::any_of(ahead_.begin(), ahead_.end(), [&](const std::weak_ptr<Texture>& w) { return w.lock() == t; });
}

void PicturePrep::Render() {
  if (queue_.empty() || !Live()) return;
  // What was asked for since the last frame is painted in one go on the painter
  // thread, once it is free (handing it more while it paints would wait for it).
  if (!ahead_.empty() && !Texture::PaintingAhead()) {
    batch_.clear();
    // One drawn meanwhile is with the driver already: painting it again would only
    // hold its pixels.
    for (const std::weak_ptr<Texture>& w : ahead_)
      if (TexturePtr t = w.lock(); t && !t->Ready()) batch_.push_back(t.get());
    Texture::PaintAhead(batch_);
    ahead_.clear();
  }
  // Gone or sent already (drawn meanwhile): nothing to do for those.
  std::erase_if(queue_, [](const std::weak_ptr<Texture>& w) {
    const TexturePtr t = w.lock();
    return !t || t->Ready();
  });
  // The first one whose painting is done goes to the driver; one a frame keeps the
  // cost of each frame small.
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    const TexturePtr t = it->lock();
    if (t->BeingPaintedAhead() || Unstarted(t)) continue;
    t->GlId();
    queue_.erase(it);
    return;
  }
}

}  // namespace eng
