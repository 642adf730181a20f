#include "images.h"

#include <filesystem>

#include <SDL_image.h>

namespace pf::sdl {

const ImageCache::Entry* ImageCache::load(const std::string& path) {
  auto it = entries_.find(path);
  if (it != entries_.end()) return it->second ? &*it->second : nullptr;
  std::string full = (std::filesystem::path(dir_) / path).string();
  SurfacePtr surface(IMG_Load(full.c_str()));
  TexturePtr texture;
  if (surface) texture.reset(SDL_CreateTextureFromSurface(renderer_, surface.get()));
  if (!texture) {
    // Display prints "Missing image" when the size lookup fails; this line says why.
    if (console_) console_->print("Cannot load image " + path + ": " + SDL_GetError());
    entries_[path] = std::nullopt;
    return nullptr;
  }
  SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  Size size{float(surface->w), float(surface->h)};
  auto& slot = entries_[path];
  slot = Entry{std::move(texture), size};
  return &*slot;
}

SDL_Texture* ImageCache::texture(const std::string& path) {
  const Entry* e = load(path);
  return e ? e->texture.get() : nullptr;
}

std::optional<Size> ImageCache::size(const std::string& path) {
  const Entry* e = load(path);
  if (!e) return std::nullopt;
  return e->size;
}

}  // namespace pf::sdl
