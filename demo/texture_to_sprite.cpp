/*
 * Copies a sprite's rectangle out of its sheet, pixel by pixel, into a new RGBA buffer, and writes
 * textures out as PNG files. Both work on the pixels held in the texture object, so a texture
 * without them gives an empty picture or a refused save.
 */
#include "demo/texture_to_sprite.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/app/log.h"
#include "engine/render/png.h"

eng::TexturePtr TexturetoSprite::textureFromSprite(const eng::Sprite& sprite) {
  const eng::TexturePtr& sheet = sprite.texture;
  if (!sheet) return nullptr;
  const eng::vec2 size = sprite.PixelSize();
  if (int(size.x) == sheet->Width()) return sheet;
  const int w = std::max(int(size.x), 0), h = std::max(int(size.y), 0);
  const int x0 = int(sprite.min.x), y0 = int(sprite.min.y);
  std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, 0);  // transparent black
  const std::vector<uint8_t>& src = sheet->Pixels();
  const int ch = sheet->Channels(), sw = sheet->Width(), sh = sheet->Height();
  // A buffer that is not exactly width * height * channels bytes is not read, and the result stays
  // transparent.
  if (src.size() == size_t(sw) * size_t(sh) * size_t(ch))
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int sx = x0 + x, sy = y0 + y;
        // A skipped pixel keeps the zeros the buffer was filled with.
        if (sx < 0 || sy < 0 || sx >= sw || sy >= sh) continue;
        const uint8_t* s = &src[(size_t(sy) * size_t(sw) + size_t(sx)) * size_t(ch)];
        uint8_t* d = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        // Only a four-channel sheet carries alpha; without it the copied pixels are opaque.
        d[3] = ch == 4 ? s[3] : 255;
      }
  auto out = std::make_shared<eng::Texture>(w, h, std::move(px));
  out->SetFilter(sheet->Filter());
  return out;
}

bool TexturetoSprite::SaveTextureAsPNG(const eng::Texture& _texture, const std::string& _fullPath) {
  std::string path = _fullPath;
  // The search resumes 4 characters on, just past the ".png" put in: "a.asset" matches at 1,
  // becomes "a.png" and goes on from 5.
  for (size_t at = path.find(".asset"); at != std::string::npos; at = path.find(".asset", at + 4))
    path.replace(at, 6, ".png");
  const std::vector<uint8_t>& px = _texture.Pixels();
  if (px.empty()) {
    eng::LogError("SaveTextureAsPNG: the texture has no pixels to save ('%s' not written)", path.c_str());
    return false;
  }
  if (!eng::SavePng(path, px, _texture.Width(), _texture.Height(), _texture.Channels())) return false;
  std::error_code ec;
  // The file is already written here, so a failed size query only logs 0 and the save still
  // succeeds. Sizes round down: 1536 bytes show as 1.
  const auto bytes = std::filesystem::file_size(path, ec);
  eng::LogInfo("%lluKb was saved as: %s", static_cast<unsigned long long>(ec ? 0 : bytes / 1024), path.c_str());
  return true;
}
