#include "images.h"

#include <algorithm>
#include <cmath>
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
  Size size{float(surface->w), float(surface->h)};
  bool opaque = surface->format->Amask == 0 && SDL_HasColorKey(surface.get()) == SDL_FALSE;
  auto& slot = entries_[path];
  slot = Entry{std::move(texture), size, opaque};
  return &*slot;
}

bool ImageCache::draw(const std::string& path, const SDL_FRect& dst, float alpha) {
  const Entry* e = load(path);
  if (!e) return false;
  SDL_Texture* t = e->texture.get();
  Uint8 a = Uint8(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255));
  // Blending an opaque picture (the backgrounds) costs much on the software renderer.
  SDL_SetTextureBlendMode(t, e->opaque && a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureAlphaMod(t, a);
  SDL_RenderCopyF(renderer_, t, nullptr, &dst);
  return true;
}

std::optional<Size> ImageCache::size(const std::string& path) {
  const Entry* e = load(path);
  if (!e) return std::nullopt;
  return e->size;
}

}  // namespace pf::sdl
