// Drawing pictures, at their own size or another, and the copies kept at the
// size a picture rests at. On the software renderer the game scales them
// itself (scaler.h); a GPU scales for nothing.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>

#include "images.h"
#include "unit_byte.h"
#include "window_surface.h"

namespace pf::sdl {

ImageWay ImageCache::wayToDraw(const std::string& path, const Rect& dst) {
  Entry* e = find(path);
  if (!e) return ImageWay::Scaled;
  startDecoding(*e);
  e->lastDrawn = frame_;
  if (!software_) return ImageWay::Scaled;
  // Whole pixels as the software renderer takes them (truncated), so a scaled
  // copy lands on exactly the pixels the picture drawn directly covers.
  int w = int(dst.width), h = int(dst.height);
  bool sameSize = w == e->lastW && h == e->lastH;
  bool shownBefore = e->lastW > 0 || e->lastH > 0;
  e->lastW = w, e->lastH = h;
  e->framesAtSize = sameSize ? std::min(e->framesAtSize + 1, 3) : 1;
  e->lastWay = wayAt(*e, path, w, h, sameSize, shownBefore);
  return e->lastWay;
}

ImageWay ImageCache::wayAt(Entry& e, const std::string& path, int w, int h, bool sameSize, bool shownBefore) {
  // A picture shown for the first time is not yet known to zoom; one zooming
  // at under three quarters of its size is scaled from its half-size copy.
  if (!sameSize) return shownBefore && fromHalf(e, w, h) ? ImageWay::Zooming : ImageWay::Scaled;
  // Where a zoom turns (a pulse at its widest) it holds its size for a frame:
  // it is drawn as it was, which draws nothing, and makes no copy to throw away.
  bool copied = !e.scaled.empty() && e.scaledW == w && e.scaledH == h;
  if (e.lastWay == ImageWay::Zooming && e.framesAtSize == 2 && !copied) return ImageWay::Zooming;
  bool resized = w != int(e.size.width) || h != int(e.size.height);
  // Made now, so the call says truly how it will be drawn.
  return resized && load(e, path) && scaledCopy(e, w, h) ? ImageWay::FromCopy : ImageWay::Scaled;
}

bool ImageCache::draw(const std::string& path, const SDL_FRect& dst, float alpha, ImageWay way) {
  Entry* e = find(path);
  if (!e || !load(*e, path)) return false;
  Uint8 a = unitToByte(alpha);
  // Blending an opaque picture (the backgrounds) costs much on the software renderer.
  SDL_BlendMode mode = e->opaque && a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  if (!software_) {
    SDL_SetTextureBlendMode(e->texture.get(), mode);
    SDL_SetTextureAlphaMod(e->texture.get(), a);
    SDL_RenderCopyF(renderer_, e->texture.get(), nullptr, &dst);
    return true;
  }
  // Whole pixels, truncated, as the software renderer takes them.
  SDL_Rect at{int(dst.x), int(dst.y), int(dst.w), int(dst.h)};
  // Drawn only where it is opaque (a box cut around a card), it is copied.
  SDL_Rect shown{}, cover{}, inside{};
  if (mode == SDL_BLENDMODE_BLEND && a == 255 && shownPart(at, outputWidth_, outputHeight_, shown) &&
      (cover = coverIn(*e, at), SDL_IntersectRect(&shown, &cover, &inside)) && SDL_RectEquals(&inside, &shown))
    mode = SDL_BLENDMODE_NONE;
  // A picture drawn at the same size two frames running (a background, a resting
  // piece) is scaled once and then drawn from that copy; one that is zooming is
  // scaled each frame.
  if (way == ImageWay::FromCopy) scaledCopy(*e, at.w, at.h);
  if (drawOntoWindow(*e, at, a, mode, way)) return true;
  // Into the layer (or a window of another kind): only the part inside the
  // clip is scaled, then copied at its size.
  SDL_Texture* t = scaledPart(*e, at, way);
  if (!t) return true;  // nothing of it shows
  SDL_SetTextureBlendMode(t, mode);
  SDL_SetTextureAlphaMod(t, a);
  SDL_Rect from{0, 0, at.w, at.h};
  SDL_RenderCopy(renderer_, t, &from, &at);
  return true;
}

SDL_Rect ImageCache::coverOf(const std::string& path, const SDL_FRect& dst, float alpha) {
  Entry* e = find(path);
  if (!e || !e->loaded() || unitToByte(alpha) != 255) return SDL_Rect{0, 0, 0, 0};
  // Whole pixels, truncated, as draw() takes them.
  return coverIn(*e, SDL_Rect{int(dst.x), int(dst.y), int(dst.w), int(dst.h)});
}

// The output pixels of the picture drawn unfaded at `at` that are fully opaque.
SDL_Rect ImageCache::coverIn(const Entry& e, const SDL_Rect& at) {
  const SDL_Rect none{0, 0, 0, 0};
  const SDL_Rect& m = e.opaqueMiddle;
  const int sw = int(e.size.width), sh = int(e.size.height);
  if (at.w <= 0 || at.h <= 0 || m.w <= 0 || m.h <= 0 || sw <= 0 || sh <= 0) return none;
  if (m.w == sw && m.h == sh) return at;  // opaque through to its edges
  // A scaled pixel mixes two neighbours, of the half-size copy where it zooms
  // (two source pixels each): well inside the opaque middle, it is opaque too.
  constexpr int kMargin = 6;
  const double kx = double(at.w) / sw, ky = double(at.h) / sh;
  int left = int(std::ceil((m.x + kMargin) * kx)), right = int(std::floor((m.x + m.w - kMargin) * kx));
  int top = int(std::ceil((m.y + kMargin) * ky)), bottom = int(std::floor((m.y + m.h - kMargin) * ky));
  if (right <= left || bottom <= top) return none;
  return SDL_Rect{at.x + left, at.y + top, right - left, bottom - top};
}

// The part of `at` that lies inside the renderer's clip and an output of
// width x height; false when none does.
bool ImageCache::shownPart(const SDL_Rect& at, int width, int height, SDL_Rect& shown) const {
  SDL_Rect clip{0, 0, width, height}, bounds{0, 0, width, height};
  if (SDL_RenderIsClipEnabled(renderer_)) SDL_RenderGetClipRect(renderer_, &clip);
  return SDL_IntersectRect(&clip, &bounds, &clip) && at.w > 0 && at.h > 0 && SDL_IntersectRect(&at, &clip, &shown);
}

// Scales the part of the picture at `at` that lies inside the clip into the
// top left of the scratch texture; `at` becomes that part. Null when none shows.
SDL_Texture* ImageCache::scaledPart(Entry& e, SDL_Rect& at, ImageWay way) {
  SDL_Rect shown{};
  if (!shownPart(at, outputWidth_, outputHeight_, shown)) return nullptr;
  SDL_Texture* scratch = scratchFor(e.pixels->format->format, shown.w, shown.h);
  PixelBox part{shown.x - at.x, shown.y - at.y, shown.w, shown.h};
  if (!scratch || !scaleInto(e, at.w, at.h, part, scratch, way)) return nullptr;
  at = shown;
  return scratch;
}

// Whether a result of width x height is much smaller than the picture: under
// three quarters of it, where scaling starts from the half-size copy.
bool ImageCache::fromHalf(const Entry& e, int width, int height) {
  int w = int(e.size.width), h = int(e.size.height);
  return width * 4 <= w * 3 && height * 4 <= h * 3 && w >= 2 && h >= 2;
}

// The pixels to scale the picture from, for a result of width x height: the
// picture's own, or, for a result much smaller that is made `often` (each
// frame it zooms or pulses, or a copy), its half-size copy, kept from then on.
// Made once the picture is seen to change size or rest, it costs a first frame nothing.
Pixels32 ImageCache::sourceFor(Entry& e, int width, int height, bool often) {
  const SDL_Surface& s = *e.pixels;
  Pixels32 src{static_cast<const std::uint32_t*>(s.pixels), s.w, s.h, s.pitch};
  // Scaled already, from the whole picture: the same pixels again, at one to one.
  if (const SDL_Surface* p = e.prescaled.get(); p && !often && p->w == width && p->h == height)
    return Pixels32{static_cast<const std::uint32_t*>(p->pixels), p->w, p->h, p->pitch};
  if (!often || !fromHalf(e, width, height) || e.halfFailed) return src;
  if (e.half.empty()) {
    try {
      return halve(src, e.half);
    } catch (const std::bad_alloc&) {  // scaled from its own pixels instead, at more cost
      e.halfFailed = true;
      if (console_) console_->print("Cannot make a half-size copy of image " + e.path + ": " + std::strerror(ENOMEM));
      return src;
    }
  }
  return Pixels32{e.half.data(), src.width / 2, src.height / 2, (src.width / 2) * 4};
}

// The pixels the picture drawn `way` at width x height is drawn from: its copy
// at that size, or those sourceFor picks.
Pixels32 ImageCache::pixelsFor(Entry& e, int width, int height, ImageWay way) {
  if (way == ImageWay::FromCopy && !e.scaled.empty() && e.scaledW == width && e.scaledH == height)
    return Pixels32{e.scaled.data(), width, height, width * 4};
  return sourceFor(e, width, height, way == ImageWay::Zooming);
}

// Writes `part` of the picture drawn `way` at width x height into the top left
// of `target`, a streaming texture of the picture's format.
bool ImageCache::scaleInto(Entry& e, int width, int height, const PixelBox& part, SDL_Texture* target,
                           ImageWay way) {
  Pixels32 src = pixelsFor(e, width, height, way);
  void* outPixels = nullptr;
  int outPitch = 0;
  SDL_Rect written{0, 0, part.w, part.h};
  bool locked = SDL_LockTexture(target, &written, &outPixels, &outPitch) == 0;
  if (locked) {
    scaler_.scale(src, width, height, part, static_cast<std::uint32_t*>(outPixels), outPitch);
    SDL_UnlockTexture(target);
  }
  return locked;
}

// Where the frame is drawn straight onto the window's surface (the software
// renderer's own), a picture is laid over it there, only where it shows: at its
// own size by SDL's blitter; from its copy, or scaled and laid over in one
// pass, by the game's own.
// False where that cannot be done: the caller draws it into the renderer's target.
bool ImageCache::drawOntoWindow(Entry& e, const SDL_Rect& at, Uint8 alpha, SDL_BlendMode mode, ImageWay way) {
  SDL_Surface* out = windowSurfaceDrawnOneToOne(renderer_);
  if (!out || out->format->format != SDL_PIXELFORMAT_RGB888) return false;
  SDL_Rect shown{};
  if (!shownPart(at, out->w, out->h, shown)) return true;  // nothing of it shows
  // What the renderer has been asked to draw so far goes under it.
  SDL_RenderFlush(renderer_);
  PixelBox part{shown.x - at.x, shown.y - at.y, shown.w, shown.h};
  if (at.w == e.pixels->w && at.h == e.pixels->h) {
    // Already clipped here: the renderer leaves its own clip on the surface.
    SDL_Rect from{part.x, part.y, part.w, part.h};
    SDL_SetSurfaceBlendMode(e.pixels.get(), mode);
    SDL_SetSurfaceAlphaMod(e.pixels.get(), alpha);
    SDL_LowerBlit(e.pixels.get(), &from, out, &shown);
    return true;
  }
  Pixels32 src = pixelsFor(e, at.w, at.h, way);
  if (SDL_MUSTLOCK(out)) SDL_LockSurface(out);
  std::uint32_t* pixels = pixelAt(*out, shown.x, shown.y);
  if (mode == SDL_BLENDMODE_BLEND)
    scaler_.scaleOver(src, !e.opaque, alpha, at.w, at.h, part, pixels, out->pitch);
  else
    scaler_.scale(src, at.w, at.h, part, pixels, out->pitch);
  if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
  return true;
}

// One per format, grown to the largest part asked for (never more than the
// output), and freed once a frame goes by without it (beginFrame).
SDL_Texture* ImageCache::scratchFor(Uint32 format, int width, int height) {
  Scratch& s = scratch_[format];
  s.lastUsed = frame_;
  if (s.texture && s.width >= width && s.height >= height) return s.texture.get();
  int w = std::max(s.width, width), h = std::max(s.height, height);
  s.texture.reset(SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, w, h));
  s.width = s.texture ? w : 0, s.height = s.texture ? h : 0;
  return s.texture.get();
}

void ImageCache::dropScaledCopy(Entry& e) {
  scaledPixels_ -= long(e.scaled.size());
  std::vector<std::uint32_t>().swap(e.scaled);  // freed: clear() keeps its memory
  e.scaledW = e.scaledH = 0;
}

// Frees the copies drawn longest ago, never one drawn this frame or the last:
// pictures drawn every frame must not keep pushing each other out, and this
// frame's later calls have not been made yet as an earlier one asks for room.
bool ImageCache::makeRoomFor(long pixels) {
  // The background alone takes most of one output.
  const long budget = long(outputWidth_) * outputHeight_ * 3 / 2;
  while (scaledPixels_ + pixels > budget) {
    Entry* oldest = nullptr;
    for (auto& [path, entry] : entries_)
      if (entry && !entry->scaled.empty() && entry->lastDrawn + 1 < frame_ &&
          (!oldest || entry->lastDrawn < oldest->lastDrawn))
        oldest = &*entry;
    if (!oldest) return false;
    dropScaledCopy(*oldest);
  }
  return true;
}

bool ImageCache::scaledCopy(Entry& e, int w, int h) {
  if (!e.scaled.empty() && e.scaledW == w && e.scaledH == h) return true;
  dropScaledCopy(e);
  // Bigger than the output it would mostly lie outside the frame; the layer
  // cache is what spares redrawing such pictures.
  if (w <= 0 || h <= 0 || w > outputWidth_ || h > outputHeight_ || !makeRoomFor(long(w) * h)) return false;
  try {
    e.scaled.resize(std::size_t(w) * std::size_t(h));
  } catch (const std::bad_alloc&) {
    return false;  // drawn scaled instead
  }
  // Much smaller than the picture, a copy is made from its half-size copy, at
  // a quarter of the cost; by its size alone, so a copy made again is the same.
  scaler_.scale(sourceFor(e, w, h, fromHalf(e, w, h)), w, h, PixelBox{0, 0, w, h}, e.scaled.data(), w * 4);
  e.scaledW = w, e.scaledH = h;
  e.prescaled.reset();  // the copy holds those pixels now
  scaledPixels_ += long(w) * h;
  return true;
}

}  // namespace pf::sdl
