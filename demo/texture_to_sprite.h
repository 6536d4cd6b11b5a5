#pragma once
// Content preparation: cuts a sprite out of its sheet as a texture of its own, and
// keeps a texture as a PNG file. Nothing in the running game calls these.
#include <string>

#include "engine/core/component.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"

class TexturetoSprite : public eng::Component {
 public:
  // Folders of the preparation step, set by whoever runs it.
  std::string pathSprites, pathTextures, pathSpritesEngine;

  // The sprite's pixels as a texture: the sheet itself when the sprite is as wide as
  // it, else a new RGBA texture of the sprite's size (whole pixels), transparent where
  // the sprite reaches past its sheet.
  static eng::TexturePtr textureFromSprite(const eng::Sprite& sprite);
  // Writes `_texture` as a PNG at `_fullPath` with ".asset" replaced by ".png",
  // replacing any file there, and logs its size ("<KiB>Kb was saved as: <path>").
  // A failed write is logged and returns false; nothing is left half written.
  static bool SaveTextureAsPNG(const eng::Texture& _texture, const std::string& _fullPath);
};
