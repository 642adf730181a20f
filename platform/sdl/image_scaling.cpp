// Drawing pictures, at their own size or another, and the copies kept at the
// size a picture rests at. On the software renderer the game scales them
// itself (scaler.h); a GPU scales for nothing.
#include <algorithm>

#include "images.h"
#include "unit_byte.h"

namespace pf::sdl {

bool ImageCache::drawsFromCopy(const std::string& path, const Rect& dst) {
  Entry* e = find(path);
  if (!e) return false;
  startDecoding(*e);
  if (!software_) return false;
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
  // Whole pixels, truncated, as the software renderer takes them.
  SDL_Rect at{int(dst.x), int(dst.y), int(dst.w), int(dst.h)};
  bool resized = at.w != int(e->size.width) || at.h != int(e->size.height);
  // A picture drawn at the same size two frames running (a background, a resting
  // piece) is scaled once and then copied; one that is zooming is scaled each frame.
  if (fromCopy) {
    if (SDL_Texture* copy = scaledCopy(*e, at.w, at.h)) t = copy, resized = false;
  }
  Uint8 a = unitToByte(alpha);
  // Blending an opaque picture (the backgrounds) costs much on the software renderer.
  SDL_BlendMode mode = e->opaque && a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  if (software_ && resized) {
    if (drawOntoWindow(*e, at, a, mode == SDL_BLENDMODE_BLEND)) return true;
    // Only the part inside the clip is scaled, then copied at its size.
    t = scaledPart(*e, at);
    if (!t) return true;  // nothing of it shows
  }
  SDL_SetTextureBlendMode(t, mode);
  SDL_SetTextureAlphaMod(t, a);
  SDL_Rect from{0, 0, at.w, at.h};
  if (software_)
    SDL_RenderCopy(renderer_, t, &from, &at);
  else
    SDL_RenderCopyF(renderer_, t, nullptr, &dst);
  return true;
}

// Scales the part of the picture at `at` that lies inside the clip into the
// top left of the scratch texture; `at` becomes that part. Null when none shows.
SDL_Texture* ImageCache::scaledPart(Entry& e, SDL_Rect& at) {
  SDL_Rect clip{0, 0, outputWidth_, outputHeight_};
  if (SDL_RenderIsClipEnabled(renderer_)) SDL_RenderGetClipRect(renderer_, &clip);
  SDL_Rect shown{};
  if (at.w <= 0 || at.h <= 0 || !SDL_IntersectRect(&at, &clip, &shown)) return nullptr;
  Uint32 format = 0;
  SDL_QueryTexture(e.texture.get(), &format, nullptr, nullptr, nullptr);
  SDL_Texture* scratch = scratchFor(format, shown.w, shown.h);
  PixelBox part{shown.x - at.x, shown.y - at.y, shown.w, shown.h};
  if (!scratch || !scaleInto(e, at.w, at.h, part, scratch)) return nullptr;
  at = shown;
  return scratch;
}

// The pixels to scale the picture from, for a result of width x height, with
// its texture locked (unlock it after): the picture's own, or its half-size
// copy when the result is much smaller.
std::optional<Pixels32> ImageCache::lockSource(Entry& e, int width, int height) {
  void* pixels = nullptr;
  int pitch = 0;
  // The software renderer's streaming texture is its pixels in place.
  if (SDL_LockTexture(e.texture.get(), nullptr, &pixels, &pitch) != 0) return std::nullopt;
  Pixels32 src{static_cast<const std::uint32_t*>(pixels), int(e.size.width), int(e.size.height), pitch};
  if (width * 4 > src.width * 3 || height * 4 > src.height * 3 || src.width < 2 || src.height < 2) return src;
  if (e.half.empty()) return halve(src, e.half);
  return Pixels32{e.half.data(), src.width / 2, src.height / 2, (src.width / 2) * 4};
}

// Writes `part` of the picture scaled to width x height into the top left of
// `target`, a streaming texture of the picture's format.
bool ImageCache::scaleInto(Entry& e, int width, int height, const PixelBox& part, SDL_Texture* target) {
  std::optional<Pixels32> src = lockSource(e, width, height);
  if (!src) return false;
  void* outPixels = nullptr;
  int outPitch = 0;
  SDL_Rect written{0, 0, part.w, part.h};
  bool locked = SDL_LockTexture(target, &written, &outPixels, &outPitch) == 0;
  if (locked) {
    scaler_.scale(*src, width, height, part, static_cast<std::uint32_t*>(outPixels), outPitch);
    SDL_UnlockTexture(target);
  }
  SDL_UnlockTexture(e.texture.get());
  return locked;
}

// Where the frame is drawn straight onto the window's surface (the software
// renderer's own), a picture being resized is scaled and laid over it in one
// pass, only where it shows. False where that cannot be done: the caller draws
// it through the renderer instead.
bool ImageCache::drawOntoWindow(Entry& e, const SDL_Rect& at, Uint8 alpha, bool blend) {
  SDL_Window* window = SDL_RenderGetWindow(renderer_);
  if (!window || SDL_GetRenderTarget(renderer_)) return false;
  SDL_Surface* out = SDL_GetWindowSurface(window);
  if (!out || out->format->format != SDL_PIXELFORMAT_RGB888) return false;
  SDL_Rect viewport{};
  SDL_RenderGetViewport(renderer_, &viewport);
  float scaleX = 0, scaleY = 0;
  SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
  if (viewport.x != 0 || viewport.y != 0 || scaleX != 1 || scaleY != 1) return false;
  SDL_Rect clip{0, 0, out->w, out->h};
  if (SDL_RenderIsClipEnabled(renderer_)) SDL_RenderGetClipRect(renderer_, &clip);
  SDL_Rect bounds{0, 0, out->w, out->h}, shown{};
  if (!SDL_IntersectRect(&clip, &bounds, &clip) || at.w <= 0 || at.h <= 0 || !SDL_IntersectRect(&at, &clip, &shown))
    return true;  // nothing of it shows
  // What the renderer has been asked to draw so far goes under it.
  SDL_RenderFlush(renderer_);
  std::optional<Pixels32> src = lockSource(e, at.w, at.h);
  if (!src) return false;
  if (SDL_MUSTLOCK(out)) SDL_LockSurface(out);
  auto* pixels = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(out->pixels) +
                                                  std::ptrdiff_t(shown.y) * out->pitch) + shown.x;
  PixelBox part{shown.x - at.x, shown.y - at.y, shown.w, shown.h};
  if (blend)
    scaler_.scaleOver(*src, !e.opaque, alpha, at.w, at.h, part, pixels, out->pitch);
  else
    scaler_.scale(*src, at.w, at.h, part, pixels, out->pitch);
  if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
  SDL_UnlockTexture(e.texture.get());
  return true;
}

// One per format, grown to the largest part asked for (never more than the output).
SDL_Texture* ImageCache::scratchFor(Uint32 format, int width, int height) {
  Scratch& s = scratch_[format];
  if (s.texture && s.width >= width && s.height >= height) return s.texture.get();
  int w = std::max(s.width, width), h = std::max(s.height, height);
  s.texture.reset(SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, w, h));
  s.width = s.texture ? w : 0, s.height = s.texture ? h : 0;
  return s.texture.get();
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
  Uint32 format = 0;
  SDL_QueryTexture(e.texture.get(), &format, nullptr, nullptr, nullptr);
  TexturePtr copy(SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, w, h));
  if (!copy || !scaleInto(e, w, h, PixelBox{0, 0, w, h}, copy.get())) return nullptr;
  e.scaled = std::move(copy);
  e.scaledW = w, e.scaledH = h;
  scaledPixels_ += long(w) * h;
  return e.scaled.get();
}

}  // namespace pf::sdl
