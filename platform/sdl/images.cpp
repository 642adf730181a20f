#include "images.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <SDL_image.h>

#include "platform/core/media_info.h"

namespace pf::sdl {

ImageCache::ImageCache(SDL_Renderer* renderer, std::string resourceDir)
    : renderer_(renderer), dir_(std::move(resourceDir)) {
  // Scaling is the software renderer's big cost; a GPU scales for nothing.
  SDL_RendererInfo info{};
  software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

namespace {

// A PNG's pixel size from its header, without decoding it; nullopt for any other
// file, or one whose header claims no pixels (decoding it says what is wrong).
std::optional<Size> headerSize(const std::string& full) {
  SDL_RWops* rw = SDL_RWFromFile(full.c_str(), "rb");
  if (!rw) return std::nullopt;
  unsigned char head[24];
  std::size_t read = SDL_RWread(rw, head, 1, sizeof head);
  SDL_RWclose(rw);
  std::optional<Size> size = pngSizeOfHeader(head, read);
  if (size && (size->width <= 0 || size->height <= 0)) return std::nullopt;
  return size;
}

// No picture of the game comes near this; decoding one that claims more would
// set aside gigabytes before finding out whether its pixels are even there.
bool absurd(Size s) { return s.width > 8192 || s.height > 8192 || double(s.width) * s.height > 16e6; }

// The window's channel order, with alpha where the picture has any (a colour
// key becomes alpha): the software renderer then blends and copies it with its
// fast loops, and the game's scaler reads four bytes a pixel.
Uint32 drawingFormat(SDL_Surface& s) {
  bool opaque = s.format->Amask == 0 && SDL_HasColorKey(&s) == SDL_FALSE;
  if (opaque && s.format->palette) {
    const SDL_Palette& p = *s.format->palette;
    opaque = std::all_of(p.colors, p.colors + p.ncolors, [](const SDL_Color& c) { return c.a == 255; });
  }
  return opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
}

}  // namespace

// The picture in its drawing format, with the error text of the thread that decoded it.
ImageCache::Decoded ImageCache::decode(const std::string& full) {
  Decoded d;
  SurfacePtr loaded(IMG_Load(full.c_str()));
  if (!loaded) {
    d.error = SDL_GetError();
    return d;
  }
  Uint32 format = drawingFormat(*loaded);
  if (loaded->format->format == format) {
    d.surface = std::move(loaded);
    return d;
  }
  // Red and blue change places where they lie: a picture as big as the screen
  // is not held twice on its way to the window.
  if (loaded->format->format == SDL_PIXELFORMAT_ABGR8888 && format == SDL_PIXELFORMAT_ARGB8888 &&
      SDL_LockSurface(loaded.get()) == 0) {
    for (int y = 0; y < loaded->h; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(loaded->pixels) + std::ptrdiff_t(y) * loaded->pitch);
      for (int x = 0; x < loaded->w; ++x)
        row[x] = (row[x] & 0xFF00FF00u) | ((row[x] >> 16) & 0xFFu) | ((row[x] & 0xFFu) << 16);
    }
    SDL_UnlockSurface(loaded.get());
    d.surface.reset(SDL_CreateRGBSurfaceWithFormatFrom(loaded->pixels, loaded->w, loaded->h, 32, loaded->pitch,
                                                       SDL_PIXELFORMAT_ARGB8888));
    d.owner = std::move(loaded);
  } else {
    d.surface.reset(SDL_ConvertSurfaceFormat(loaded.get(), format, 0));
  }
  if (!d.surface) d.error = SDL_GetError();
  return d;
}

ImageCache::~ImageCache() = default;

ImageCache::Entry* ImageCache::find(const std::string& path) {
  auto it = entries_.find(path);
  if (it != entries_.end()) return it->second ? &*it->second : nullptr;
  std::string full = (std::filesystem::path(dir_) / path).string();
  std::optional<Size> size = headerSize(full);
  auto& slot = entries_[path];
  if (size && absurd(*size)) {
    if (console_)
      console_->print("Cannot load image " + path + ": it claims " + std::to_string(long(size->width)) + " x " +
                      std::to_string(long(size->height)) + " pixels, more than any picture of the game");
    return nullptr;  // stays an entry that failed
  }
  slot.emplace();
  slot->full = full;
  if (size) {
    slot->size = *size;
    return &*slot;
  }
  // Not a PNG, or an unreadable one: decoding whole is the only way to learn its size.
  if (!load(*slot, path)) {
    slot.reset();
    return nullptr;
  }
  return &*slot;
}

void ImageCache::startDecoding(Entry& e) {
  if (e.loaded() || e.failed || e.decoding.valid()) return;
  e.decoding = std::async(std::launch::async, [full = e.full] { return decode(full); });
}

bool ImageCache::load(Entry& e, const std::string& path) {
  if (e.loaded() || e.failed) return e.loaded();
  Decoded d;
  if (e.decoding.valid()) {
    d = e.decoding.get();
  } else {
    d = decode(e.full);
  }
  if (!keep(e, std::move(d), path)) e.failed = true;
  return e.loaded();
}

// The software renderer draws a picture from its pixels, through the game's own
// scaler; a GPU from a texture made of them.
bool ImageCache::keep(Entry& e, Decoded d, const std::string& path) {
  if (d.surface && !software_) e.texture.reset(SDL_CreateTextureFromSurface(renderer_, d.surface.get()));
  if (!d.surface || (!software_ && !e.texture)) {
    // Display prints "Missing image" when the size lookup fails; this line says why.
    if (console_) console_->print("Cannot load image " + path + ": " + (d.surface ? SDL_GetError() : d.error));
    return false;
  }
  e.size = Size{float(d.surface->w), float(d.surface->h)};
  e.opaque = d.surface->format->Amask == 0;
  if (software_) {
    e.pixelsOwner = std::move(d.owner);
    e.pixels = std::move(d.surface);
  }
  return true;
}

void ImageCache::forget(const std::set<std::string>& used) {
  for (auto& [path, entry] : entries_) {
    if (!entry || used.count(path)) continue;
    if (entry->decoding.valid()) entry->decoding.wait();
    entry->decoding = {};
    dropScaledCopy(*entry);
    entry->texture.reset();
    entry->pixels.reset();
    entry->pixelsOwner.reset();
    std::vector<std::uint32_t>().swap(entry->half);  // freed: assigning {} only empties it
    entry->failed = false;
    entry->lastW = entry->lastH = 0;
  }
}

void ImageCache::beginFrame(int outputWidth, int outputHeight) {
  ++frame_;
  outputWidth_ = outputWidth, outputHeight_ = outputHeight;
}

std::optional<Size> ImageCache::size(const std::string& path) {
  const Entry* e = find(path);
  if (!e) return std::nullopt;
  return e->size;
}

}  // namespace pf::sdl
