#pragma once
// Meshes, materials, textures and season looks are made once per run and kept across
// scene loads, so a restart only rebuilds scene objects. Everything is made on first
// request under its key and handed out shared afterwards.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"
#include "engine/ui/font.h"
#include "game/season_asset.h"

class AssetCache {
 public:
  static AssetCache& Get();

  eng::MeshPtr Mesh(const std::string& key, const std::function<eng::MeshPtr()>& make);
  // A material of its own per key: tinting it (the season look) changes only the
  // renderers that asked for that key.
  eng::MaterialPtr Material(const std::string& key, eng::vec4 color = eng::vec4(1.0f));
  eng::TexturePtr Texture(const std::string& key, const std::function<eng::TexturePtr()>& make);
  // The font in that file, read and baked once (its glyph atlas with it); the
  // interface's texts all ask here, so a reload lays them out on the same atlas.
  // Null when the file cannot be read.
  eng::FontPtr Font(const std::string& path);
  // The named season look; made empty on first request.
  SeasonAsset& Season(const std::string& name);
  bool HasSeason(const std::string& name) const { return seasons_.count(name) != 0; }

  size_t MeshCount() const { return meshes_.size(); }
  size_t MaterialCount() const { return materials_.size(); }
  // Drops everything (tests that want a cold start).
  void Clear();

 private:
  std::map<std::string, eng::MeshPtr, std::less<>> meshes_;
  std::map<std::string, eng::MaterialPtr, std::less<>> materials_;
  std::map<std::string, eng::TexturePtr, std::less<>> textures_;
  std::map<std::string, eng::FontPtr, std::less<>> fonts_;
  std::map<std::string, std::unique_ptr<SeasonAsset>, std::less<>> seasons_;
};
