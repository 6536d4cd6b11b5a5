/*
 * Each lookup tries its map first and builds the asset only when the key is new. On a hit the
 * maker or colour passed in is ignored, so two different assets must not share a key. The maps
 * take no lock.
 */
#include "content/asset_cache.h"

AssetCache& AssetCache::Get() {
  static AssetCache cache;
  return cache;
}

// A null result is stored as well, so a maker that failed is not run again until Clear.
eng::MeshPtr AssetCache::Mesh(const std::string& key, const std::function<eng::MeshPtr()>& make) {
  auto it = meshes_.find(key);
  if (it != meshes_.end()) return it->second;
  eng::MeshPtr m = make();
  if (m) m->SetName(key);
  meshes_.emplace(key, m);
  return m;
}

eng::MaterialPtr AssetCache::Material(const std::string& key, eng::vec4 color) {
  auto it = materials_.find(key);
  if (it != materials_.end()) return it->second;
  auto m = std::make_shared<eng::Material>(key, color);
  materials_.emplace(key, m);
  return m;
}

eng::TexturePtr AssetCache::Texture(const std::string& key, const std::function<eng::TexturePtr()>& make) {
  auto it = textures_.find(key);
  if (it != textures_.end()) return it->second;
  eng::TexturePtr t = make();
  textures_.emplace(key, t);
  return t;
}

eng::FontPtr AssetCache::Font(const std::string& path) {
  auto it = fonts_.find(path);
  if (it != fonts_.end()) return it->second;
  eng::FontPtr f = eng::Font::Load(path);
  // A file that does not read is not kept: Font::Load remembers the failure itself.
  if (f) fonts_.emplace(path, f);
  return f;
}

SeasonAsset& AssetCache::Season(const std::string& name) {
  auto it = seasons_.find(name);
  if (it != seasons_.end()) return *it->second;
  auto s = std::make_unique<SeasonAsset>();
  s->name = name;
  return *seasons_.emplace(name, std::move(s)).first->second;
}

// Materials still held elsewhere live on, but references handed out by Season are left dangling.
void AssetCache::Clear() {
  meshes_.clear();
  materials_.clear();
  textures_.clear();
  fonts_.clear();
  seasons_.clear();
}
