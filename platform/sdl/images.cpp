#include "images.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

namespace pf::sdl {

ImageCache::ImageCache(SDL_Renderer* renderer, std::string resourceDir)
    : renderer_(renderer), dir_(std::move(resourceDir)) {
  // Scaling is the software renderer's big cost; a GPU scales for nothing.
  SDL_RendererInfo info{};
  software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

ImageCache::~ImageCache() = default;

ImageCache::Entry* ImageCache::find(const std::string& path) {
  auto it = entries_.find(path);
  if (it != entries_.end()) return it->second ? &*it->second : nullptr;
  std::string full = (std::filesystem::path(dir_) / path).string();
  std::optional<Size> size = pictureHeaderSize(full);
  auto& slot = entries_[path];
  if (size && absurdPictureSize(*size)) {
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
  e.decoding = std::async(std::launch::async, [full = e.full] { return decodePicture(full); });
}

void ImageCache::adopt(std::map<std::string, std::future<DecodedPicture>> decoding) {
  for (auto& [path, future] : decoding) {
    Entry* e = find(path);
    if (e && !e->loaded() && !e->failed && !e->decoding.valid()) e->decoding = std::move(future);
  }
}

std::vector<DrawnPicture> ImageCache::drawnThisFrame() const {
  std::vector<DrawnPicture> drawn;
  for (const auto& [path, entry] : entries_)
    if (entry && entry->lastDrawn == frame_) {
      // A GPU scales as it draws; only the software renderer keeps the size.
      bool sized = entry->lastW > 0 && entry->lastH > 0;
      drawn.push_back(DrawnPicture{path, sized ? entry->lastW : int(entry->size.width),
                                   sized ? entry->lastH : int(entry->size.height)});
    }
  return drawn;
}

void ImageCache::dropPrescaled() {
  for (auto& [path, entry] : entries_)
    if (entry) entry->prescaled.reset();
}

bool ImageCache::load(Entry& e, const std::string& path) {
  if (e.loaded() || e.failed) return e.loaded();
  // What the frame has asked for so far is drawn while the picture is still decoding.
  if (e.decoding.valid() && e.decoding.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    SDL_RenderFlush(renderer_);
  DecodedPicture d = e.decoding.valid() ? e.decoding.get() : decodePicture(e.full);
  if (!keep(e, std::move(d), path)) e.failed = true;
  return e.loaded();
}

// The software renderer draws a picture from its pixels, through the game's own
// scaler; a GPU from a texture made of them.
bool ImageCache::keep(Entry& e, DecodedPicture d, const std::string& path) {
  if (d.surface && !software_) e.texture.reset(SDL_CreateTextureFromSurface(renderer_, d.surface.get()));
  if (!d.surface || (!software_ && !e.texture)) {
    // Display prints "Missing image" when the size lookup fails; this line says why.
    if (console_) console_->print("Cannot load image " + path + ": " + (d.surface ? SDL_GetError() : d.error));
    return false;
  }
  e.size = Size{float(d.surface->w), float(d.surface->h)};
  e.opaque = d.surface->format->Amask == 0;
  e.opaqueMiddle = d.opaque;
  if (software_) {
    e.pixelsOwner = std::move(d.owner);
    e.pixels = std::move(d.surface);
    e.prescaled = std::move(d.scaled);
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
    entry->prescaled.reset();
    std::vector<std::uint32_t>().swap(entry->half);  // freed: assigning {} only empties it
    entry->failed = false;
    entry->lastW = entry->lastH = 0;
    entry->framesAtSize = 0;
    entry->lastWay = ImageWay::Scaled;
  }
}

void ImageCache::beginFrame(int outputWidth, int outputHeight) {
  ++frame_;
  // Pictures are scaled into a scratch texture only where they cannot be laid
  // onto the window: into the layer, now and then, as it is made. Kept, one
  // grown to the output's size would hold a second background's worth of pixels.
  std::erase_if(scratch_, [this](const auto& kept) { return kept.second.lastUsed + 1 < frame_; });
  outputWidth_ = outputWidth, outputHeight_ = outputHeight;
}

std::optional<Size> ImageCache::size(const std::string& path) {
  const Entry* e = find(path);
  if (!e) return std::nullopt;
  return e->size;
}

}  // namespace pf::sdl
