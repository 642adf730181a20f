#include "picture_decode.h"

#include <algorithm>
#include <future>
#include <system_error>
#include <vector>

#include <SDL_image.h>

#include "platform/core/media_info.h"
#include "scaler.h"

namespace pf::sdl {

namespace {

constexpr double kBandPixels = 256 * 1024;  // worth a thread of its own
constexpr int kMostBands = 4;
// Pictures the size of the screen lie at the bottom, in the layer: nothing is
// spared by knowing where they are opaque.
constexpr double kMostSearched = 1024 * 1024;

bool opaqueAt(const SDL_Surface& s, int x, int y) {
  auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + std::ptrdiff_t(y) * s.pitch);
  return (row[x] >> 24) == 0xFF;
}

bool allOpaque(const SDL_Surface& s, const SDL_Rect& r) {
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x)
      if (!opaqueAt(s, x, y)) return false;
  return true;
}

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

DecodedPicture decodeWhole(const std::string& file) {
  DecodedPicture d;
  SurfacePtr loaded(IMG_Load(file.c_str()));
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

}  // namespace

DecodedPicture decodePicture(const std::string& file, int scaledWidth, int scaledHeight) {
  DecodedPicture d = decodeWhole(file);
  SDL_Surface* s = d.surface.get();
  if (s && !SDL_MUSTLOCK(s))
    d.opaque = s->format->Amask == 0 ? SDL_Rect{0, 0, s->w, s->h}
               : double(s->w) * s->h <= kMostSearched ? opaqueMiddle(*s)
                                                      : SDL_Rect{0, 0, 0, 0};
  if (!s || scaledWidth <= 0 || scaledHeight <= 0 || absurdPictureSize(Size{float(scaledWidth), float(scaledHeight)}) ||
      (scaledWidth == s->w && scaledHeight == s->h) || SDL_MUSTLOCK(s))
    return d;
  d.scaled.reset(SDL_CreateRGBSurfaceWithFormat(0, scaledWidth, scaledHeight, 32, s->format->format));
  if (!d.scaled) return d;
  // A picture the size of the screen is scaled in bands side by side: a band
  // comes out exactly as those rows of the whole.
  const Pixels32 src{static_cast<const std::uint32_t*>(s->pixels), s->w, s->h, s->pitch};
  auto* out = static_cast<unsigned char*>(d.scaled->pixels);
  const int pitch = d.scaled->pitch;
  auto scaleBand = [&, scaledWidth, scaledHeight](int top, int rows) {
    BilinearScaler scaler;
    scaler.scale(src, scaledWidth, scaledHeight, PixelBox{0, top, scaledWidth, rows},
                 reinterpret_cast<std::uint32_t*>(out + std::ptrdiff_t(top) * pitch), pitch);
  };
  const int bands = std::clamp(int(double(scaledWidth) * scaledHeight / kBandPixels), 1, kMostBands);
  std::vector<std::future<void>> others;
  for (int b = 1; b < bands; ++b) {
    int top = scaledHeight * b / bands, bottom = scaledHeight * (b + 1) / bands;
    try {
      others.push_back(std::async(std::launch::async, scaleBand, top, bottom - top));
    } catch (const std::system_error&) {  // no thread to be had: this one does it
      scaleBand(top, bottom - top);
    }
  }
  scaleBand(0, scaledHeight / bands);
  for (auto& band : others) band.get();
  return d;
}

// From the run of opaque pixels through the middle, across and down, inset
// step by step until every pixel inside is opaque.
SDL_Rect opaqueMiddle(const SDL_Surface& s) {
  const SDL_Rect none{0, 0, 0, 0};
  if (s.format->format != SDL_PIXELFORMAT_ARGB8888 || s.w < 1 || s.h < 1) return none;
  const int cx = s.w / 2, cy = s.h / 2;
  if (!opaqueAt(s, cx, cy)) return none;
  int left = cx, right = cx + 1, top = cy, bottom = cy + 1;
  while (left > 0 && opaqueAt(s, left - 1, cy)) --left;
  while (right < s.w && opaqueAt(s, right, cy)) ++right;
  while (top > 0 && opaqueAt(s, cx, top - 1)) --top;
  while (bottom < s.h && opaqueAt(s, cx, bottom)) ++bottom;
  const int stepX = std::max(1, (right - left) / 32), stepY = std::max(1, (bottom - top) / 32);
  for (int inset = 0; inset < 12; ++inset) {
    SDL_Rect r{left + inset * stepX, top + inset * stepY, right - left - 2 * inset * stepX,
               bottom - top - 2 * inset * stepY};
    if (r.w <= 0 || r.h <= 0) break;
    if (allOpaque(s, r)) return r;
  }
  return none;
}

std::optional<Size> pictureHeaderSize(const std::string& file) {
  SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
  if (!rw) return std::nullopt;
  unsigned char head[24];
  std::size_t read = SDL_RWread(rw, head, 1, sizeof head);
  SDL_RWclose(rw);
  std::optional<Size> size = pngSizeOfHeader(head, read);
  if (size && (size->width <= 0 || size->height <= 0)) return std::nullopt;
  return size;
}

bool absurdPictureSize(Size s) { return s.width > 8192 || s.height > 8192 || double(s.width) * s.height > 16e6; }

}  // namespace pf::sdl
