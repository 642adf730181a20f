#include "images.h"
#include "unit_byte.h"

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
  keepScaledCopies_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) &&
                      (info.flags & SDL_RENDERER_TARGETTEXTURE);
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

}  // namespace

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
  if (!texture(*slot, path)) {
    slot.reset();
    return nullptr;
  }
  return &*slot;
}

void ImageCache::startDecoding(Entry& e) {
  if (e.texture || e.failed || e.decoding.valid()) return;
  e.decoding = std::async(std::launch::async, [full = e.full] {
    Decoded d{SurfacePtr(IMG_Load(full.c_str())), {}};
    if (!d.surface) d.error = SDL_GetError();  // the worker's own error text
    return d;
  });
}

SDL_Texture* ImageCache::texture(Entry& e, const std::string& path) {
  if (e.texture || e.failed) return e.texture.get();
  Decoded d;
  if (e.decoding.valid()) {
    d = e.decoding.get();
  } else {
    d.surface.reset(IMG_Load(e.full.c_str()));
    if (!d.surface) d.error = SDL_GetError();
  }
  if (!makeTexture(e, std::move(d), path)) e.failed = true;
  return e.texture.get();
}

bool ImageCache::makeTexture(Entry& e, Decoded d, const std::string& path) {
  if (d.surface) e.texture.reset(SDL_CreateTextureFromSurface(renderer_, d.surface.get()));
  if (!e.texture) {
    // Display prints "Missing image" when the size lookup fails; this line says why.
    if (console_) console_->print("Cannot load image " + path + ": " + (d.surface ? SDL_GetError() : d.error));
    return false;
  }
  e.size = Size{float(d.surface->w), float(d.surface->h)};
  e.opaque = d.surface->format->Amask == 0 && SDL_HasColorKey(d.surface.get()) == SDL_FALSE;
  return true;
}

void ImageCache::forget(const std::set<std::string>& used) {
  for (auto& [path, entry] : entries_) {
    if (!entry || used.count(path)) continue;
    if (entry->decoding.valid()) entry->decoding.wait();
    entry->decoding = {};
    dropScaledCopy(*entry);
    entry->texture.reset();
    entry->failed = false;
    entry->lastW = entry->lastH = 0;
  }
}

std::size_t ImageCache::textures() const {
  std::size_t n = 0;
  for (const auto& [path, entry] : entries_) n += entry && entry->texture ? 1 : 0;
  return n;
}

std::size_t ImageCache::textureBytes() const {
  std::size_t bytes = std::size_t(scaledPixels_) * 4;
  for (const auto& [path, entry] : entries_)
    if (entry && entry->texture) bytes += std::size_t(entry->size.width) * std::size_t(entry->size.height) * 4;
  return bytes;
}

bool ImageCache::drawsFromCopy(const std::string& path, const Rect& dst) {
  Entry* e = find(path);
  if (!e) return false;
  startDecoding(*e);
  if (!keepScaledCopies_) return false;
  // Whole pixels as the software renderer takes them (truncated), so a scaled
  // copy lands on exactly the pixels the picture drawn directly covers.
  int w = int(dst.width), h = int(dst.height);
  bool resting = (w != int(e->size.width) || h != int(e->size.height)) && w == e->lastW && h == e->lastH;
  e->lastW = w, e->lastH = h;
  e->lastDrawn = frame_;
  // Made now, so the call says truly how it will be drawn.
  return resting && texture(*e, path) && scaledCopy(*e, w, h) != nullptr;
}

bool ImageCache::draw(const std::string& path, const SDL_FRect& dst, float alpha, bool fromCopy) {
  Entry* e = find(path);
  SDL_Texture* t = e ? texture(*e, path) : nullptr;
  if (!t) return false;
  SDL_FRect at = dst;
  std::optional<SDL_Rect> part;
  // A picture drawn at the same size two frames running (a background, a resting
  // piece) is scaled once and then copied; one that is zooming is scaled each frame.
  int w = int(dst.w), h = int(dst.h);
  if (fromCopy) {
    if (SDL_Texture* copy = scaledCopy(*e, w, h)) {
      t = copy;
      at = SDL_FRect{float(int(dst.x)), float(int(dst.y)), float(w), float(h)};
    }
  }
  if (keepScaledCopies_ && t == e->texture.get()) {
    part = visiblePart(*e, at);
    if (part && part->w <= 0) return true;  // wholly outside: nothing to scale
  }
  Uint8 a = unitToByte(alpha);
  // Blending an opaque picture (the backgrounds) costs much on the software renderer.
  SDL_SetTextureBlendMode(t, e->opaque && a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureAlphaMod(t, a);
  SDL_RenderCopyF(renderer_, t, part ? &*part : nullptr, &at);
  return true;
}

// The software renderer scales the whole picture before clipping it, so a fill
// zoomed far past the frame costs many times the frame. Only the source pixels
// that show (and one more each side, for the filtering) are scaled; `at`
// becomes their place. Nullopt when the picture lies wholly inside the clip.
std::optional<SDL_Rect> ImageCache::visiblePart(const Entry& e, SDL_FRect& at) const {
  SDL_Rect clip{0, 0, outputWidth_, outputHeight_};
  if (SDL_RenderIsClipEnabled(renderer_)) SDL_RenderGetClipRect(renderer_, &clip);
  float left = std::max(at.x, float(clip.x)), right = std::min(at.x + at.w, float(clip.x + clip.w));
  float top = std::max(at.y, float(clip.y)), bottom = std::min(at.y + at.h, float(clip.y + clip.h));
  if (left == at.x && right == at.x + at.w && top == at.y && bottom == at.y + at.h) return std::nullopt;
  if (left >= right || top >= bottom || at.w <= 0 || at.h <= 0) return SDL_Rect{};
  float kx = at.w / e.size.width, ky = at.h / e.size.height;
  auto from = [](float edge, float origin, float k) { return std::max(0, int(std::floor((edge - origin) / k)) - 1); };
  auto to = [](float edge, float origin, float k, float size) {
    return std::min(int(size), int(std::ceil((edge - origin) / k)) + 1);
  };
  int x0 = from(left, at.x, kx), x1 = to(right, at.x, kx, e.size.width);
  int y0 = from(top, at.y, ky), y1 = to(bottom, at.y, ky, e.size.height);
  at = SDL_FRect{at.x + float(x0) * kx, at.y + float(y0) * ky, float(x1 - x0) * kx, float(y1 - y0) * ky};
  return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

void ImageCache::beginFrame(int outputWidth, int outputHeight) {
  ++frame_;
  outputWidth_ = outputWidth, outputHeight_ = outputHeight;
}

void ImageCache::dropScaledCopies() {
  for (auto& [path, entry] : entries_)
    if (entry) dropScaledCopy(*entry);
}

void ImageCache::dropScaledCopy(Entry& e) {
  if (e.scaled) scaledPixels_ -= long(e.scaledW) * e.scaledH;
  e.scaled.reset();
  e.scaledW = e.scaledH = 0;
}

// Frees the copies drawn longest ago, never one drawn this frame (two pictures
// drawn every frame must not keep pushing each other out).
bool ImageCache::makeRoomFor(long pixels) {
  // The background alone takes most of one output.
  const long budget = long(outputWidth_) * outputHeight_ * 3 / 2;
  while (scaledPixels_ + pixels > budget) {
    Entry* oldest = nullptr;
    for (auto& [path, entry] : entries_)
      if (entry && entry->scaled && entry->lastDrawn < frame_ && (!oldest || entry->lastDrawn < oldest->lastDrawn))
        oldest = &*entry;
    if (!oldest) return false;
    dropScaledCopy(*oldest);
  }
  return true;
}

SDL_Texture* ImageCache::scaledCopy(Entry& e, int w, int h) {
  if (e.scaled && e.scaledW == w && e.scaledH == h) return e.scaled.get();
  dropScaledCopy(e);
  // Bigger than the output it would mostly lie outside the frame; the layer
  // cache is what spares redrawing such pictures.
  if (w <= 0 || h <= 0 || w > outputWidth_ || h > outputHeight_ || !makeRoomFor(long(w) * h)) return nullptr;
  TexturePtr copy(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
  if (!copy) return nullptr;
  // Switching targets forgets the clip; the frame being drawn needs it back.
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  SDL_Rect clip{};
  SDL_RenderGetClipRect(renderer_, &clip);
  bool clipped = SDL_RenderIsClipEnabled(renderer_);
  if (SDL_SetRenderTarget(renderer_, copy.get()) != 0) return nullptr;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderClear(renderer_);
  SDL_SetTextureBlendMode(e.texture.get(), SDL_BLENDMODE_NONE);
  SDL_SetTextureAlphaMod(e.texture.get(), 255);
  SDL_RenderCopy(renderer_, e.texture.get(), nullptr, nullptr);
  SDL_SetRenderTarget(renderer_, previous);
  SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
  e.scaled = std::move(copy);
  e.scaledW = w, e.scaledH = h;
  scaledPixels_ += long(w) * h;
  return e.scaled.get();
}

std::optional<Size> ImageCache::size(const std::string& path) {
  const Entry* e = find(path);
  if (!e) return std::nullopt;
  return e->size;
}

}  // namespace pf::sdl
