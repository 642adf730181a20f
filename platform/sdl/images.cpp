#include "images.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iterator>

#include "platform/core/files.h"

namespace pf::sdl {

ImageCache::ImageCache(SDL_Renderer* renderer, std::string resourceDir,
                       std::optional<std::chrono::milliseconds> longestFrameWait)
    : renderer_(renderer),
      dir_(std::move(resourceDir)),
      longestFrameWait_(longestFrameWait),
      workers_(decodingThreads()) {
  // Scaling is the software renderer's big cost; a GPU scales for nothing.
  SDL_RendererInfo info{};
  software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  readSizesAtStart();
}

void ImageCache::readSizesAtStart() {
  namespace fs = std::filesystem;
  const fs::path root(dir_);
  // A listing that fails partway leaves the rest to be read when shown.
  for (const fs::directory_entry& entry : Files::entriesOf((root / "images").string(), true)) {
    std::error_code typeError;
    if (!entry.is_regular_file(typeError) || entry.path().extension() != ".png") continue;
    PictureHeader header = pictureHeader(entry.path().string());
    if (header.size && !absurdPictureSize(*header.size))
      sizesAtStart_[entry.path().lexically_relative(root).generic_string()] = *header.size;
  }
}

ImageCache::~ImageCache() = default;

ImageCache::Entry* ImageCache::find(const std::string& path) {
  auto it = entries_.find(path);
  if (it != entries_.end()) return it->second ? &*it->second : nullptr;
  std::string full = (std::filesystem::path(dir_) / path).string();
  PictureHeader header = pictureHeader(full);
  auto& slot = entries_[path];  // nullopt: tried and failed
  std::string problem = !header.size ? header.problem : absurdPictureSize(*header.size) ? absurdSizeProblem(*header.size) : "";
  auto sizeAtStart = header.forWantOfResources ? sizesAtStart_.find(path) : sizesAtStart_.end();
  if (!problem.empty() && sizeAtStart == sizesAtStart_.end()) {
    // Display prints "Missing image" when the size lookup fails; this line says why.
    cannotLoad(path, problem, header.forWantOfResources);
    return nullptr;
  }
  slot.emplace();
  slot->path = path;
  slot->full = full;
  if (problem.empty()) {
    slot->size = *header.size;
    return &*slot;
  }
  // Its size as the game started, its pixels to be asked for again while its screen shows.
  cannotLoad(path, problem, true);
  slot->size = sizeAtStart->second;
  slot->failed = true;
  return &*slot;
}

void ImageCache::startDecoding(Entry& e) {
  if (e.loaded() || e.failed || e.decoding.valid()) return;
  // Where no worker can be had, the picture decodes where it is drawn.
  e.decoding = workers_.decode(e.full);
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
  if (e.decoding.valid() && e.decoding.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    // Waited for once: the frames after that draw without it until it comes.
    if (e.late) return false;
    // What the frame has asked for so far is drawn while the picture is still decoding.
    SDL_RenderFlush(renderer_);
    // A frame waits for its pictures, but in play not for ever: one still
    // decoding then shows in a later frame, drawn whole again as it comes.
    if (!longestFrameWait_) {
      e.decoding.wait();
    } else if (e.decoding.wait_until(frameWaitEnds_) != std::future_status::ready) {
      e.late = true;
      return false;
    }
  }
  DecodedPicture d = e.decoding.valid() ? e.decoding.get() : decodePicture(e.full);
  if (!keep(e, std::move(d), path)) e.failed = true;
  return e.loaded();
}

bool ImageCache::lateArrived() {
  bool arrived = false;
  for (auto& [path, entry] : entries_)
    if (entry && entry->late && entry->decoding.valid() &&
        entry->decoding.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      entry->late = false;
      arrived = true;
    }
  return arrived;
}

// The software renderer draws a picture from its pixels, through the game's own
// scaler; a GPU from a texture made of them.
bool ImageCache::keep(Entry& e, DecodedPicture d, const std::string& path) {
  if (d.surface && !software_) e.texture.reset(SDL_CreateTextureFromSurface(renderer_, d.surface.get()));
  if (!d.surface || (!software_ && !e.texture)) {
    cannotLoad(path, d.surface ? SDL_GetError() : d.error, !d.surface && d.forWantOfResources);
    return false;
  }
  refused_.erase(path);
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

// A picture asked for again and again while memory or descriptors are short
// is said once a screen.
void ImageCache::cannotLoad(const std::string& path, const std::string& problem, bool forWantOfResources) {
  bool saidOnThisScreen = forWantOfResources && refused_.count(path);
  if (console_ && !saidOnThisScreen) console_->print("Cannot load image " + path + ": " + problem);
  if (forWantOfResources)
    refused_.insert(path);
  else
    refused_.erase(path);
}

ImageCache::AskedAgain ImageCache::askAgain() {
  AskedAgain asked;
  const std::set<std::string> asking = refused_;  // what is refused again for another reason leaves it
  for (const std::string& path : asking) {
    auto it = entries_.find(path);
    bool sizeKnown = it != entries_.end() && it->second;
    if (sizeKnown && !it->second->failed) continue;  // decoding, or not drawn since its size came
    if (it != entries_.end()) entries_.erase(it);
    const Entry* e = find(path);
    if (e && e->failed) continue;  // refused again: its size, if any, was known already
    if (e && sizeKnown)
      asked.redecoding = true;
    else if (e)
      asked.sized.emplace_back(path, e->size);
  }
  return asked;
}

void ImageCache::screenCame(const std::set<std::string>& shown) {
  // What failed for want of memory or descriptors is tried afresh by the next
  // screen that shows it. What this screen was refused as it was made is not
  // said again, and is asked for again while it shows.
  for (auto it = refused_.begin(); it != refused_.end();) {
    entries_.erase(*it);
    it = shown.count(*it) ? std::next(it) : refused_.erase(it);
  }
}

void ImageCache::forget(const std::set<std::string>& used) {
  for (auto& [path, entry] : entries_) {
    if (!entry || used.count(path)) continue;
    entry->decoding = {};  // a decode under way is let go, not waited for
    entry->late = false;
    dropScaledCopy(*entry);
    entry->texture.reset();
    entry->pixels.reset();
    entry->pixelsOwner.reset();
    entry->prescaled.reset();
    std::vector<std::uint32_t>().swap(entry->half);  // freed: assigning {} only empties it
    entry->failed = entry->halfFailed = false;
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
  if (longestFrameWait_) frameWaitEnds_ = std::chrono::steady_clock::now() + *longestFrameWait_;
}

std::optional<Size> ImageCache::size(const std::string& path) {
  const Entry* e = find(path);
  if (!e) return std::nullopt;
  return e->size;
}

}  // namespace pf::sdl
