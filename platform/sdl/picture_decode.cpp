#include "picture_decode.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/core/files.h"
#include "platform/core/png_check.h"
#include "scaler.h"

namespace pf::sdl {

namespace {

constexpr double kBandPixels = 256 * 1024;  // worth a thread of its own
constexpr int kMostBands = 4;
// Pictures the size of the screen lie at the bottom, in the layer: nothing is
// spared by knowing where they are opaque.
constexpr double kMostSearched = 1024 * 1024;
constexpr int kMostSide = 8192;
constexpr double kMostPixels = 16e6;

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

// What libpng's reading of one picture leaves behind; on the heap, so that
// nothing of it is lost when an error jumps back out of libpng.
struct PngReading {
  SDL_Surface* surface = nullptr;
  bool outOfMemory = false;
  bool ended = false;
  char error[200] = {};
};

PngReading& readingOf(png_structp png) { return *static_cast<PngReading*>(png_get_error_ptr(png)); }

void onError(png_structp png, png_const_charp message) {
  std::snprintf(readingOf(png).error, sizeof readingOf(png).error, "%s", message);
  png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}  // a damaged extra chunk is passed over, quietly

png_voidp allocate(png_structp png, png_alloc_size_t size) {
  png_voidp p = std::malloc(size);
  if (!p) readingOf(png).outOfMemory = true;
  return p;
}
void release(png_structp, png_voidp p) { std::free(p); }

// Whether the picture has any alpha: an alpha channel, or a transparent colour
// or palette entry (a colour key becomes alpha).
bool hasAlpha(png_structp png, png_infop info, int colourType) {
  if (colourType & PNG_COLOR_MASK_ALPHA) return true;
  if (!png_get_valid(png, info, PNG_INFO_tRNS)) return false;
  if (colourType != PNG_COLOR_TYPE_PALETTE) return true;
  png_bytep alphas = nullptr;
  int count = 0;
  png_get_tRNS(png, info, &alphas, &count, nullptr);
  return alphas && std::any_of(alphas, alphas + count, [](png_byte a) { return a != 255; });
}

// Every kind of PNG comes out as four bytes a pixel in the window's channel
// order, ARGB8888 where it has alpha and RGB888 where not: the software
// renderer then blends and copies it with its fast loops, and the game's
// scaler reads four bytes a pixel.
void onHeader(png_structp png, png_infop info) {
  png_uint_32 width = 0, height = 0;
  int depth = 0, colourType = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colourType, nullptr, nullptr, nullptr);
  bool alpha = hasAlpha(png, info, colourType);
  if (depth == 16) png_set_strip_16(png);
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (alpha) png_set_tRNS_to_alpha(png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // only where there is no alpha
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != std::size_t(width) * 4) png_error(png, "its pixels come out in no layout of ours");
  PngReading& r = readingOf(png);
  r.surface = SDL_CreateRGBSurfaceWithFormat(0, int(width), int(height), 32,
                                             alpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888);
  if (!r.surface) {
    r.outOfMemory = true;
    png_error(png, std::strerror(ENOMEM));
  }
}

// The rows of an interlaced picture come once for each pass, each adding its pixels.
void onRow(png_structp png, png_bytep row, png_uint_32 number, int) {
  SDL_Surface* s = readingOf(png).surface;
  if (!row || !s || number >= png_uint_32(s->h)) return;
  png_progressive_combine_row(png, static_cast<png_bytep>(s->pixels) + std::ptrdiff_t(number) * s->pitch, row);
}

void onEnd(png_structp png, png_infop) { readingOf(png).ended = true; }

// Why the files layer could not read a picture, in words for the console.
std::string readProblem(int error) {
  return error == EINVAL ? "it is not a regular file" : std::strerror(error);  // a folder, a FIFO, a device
}

DecodedPicture failure(std::string why, bool forWantOfResources = false) {
  DecodedPicture d;
  d.error = std::move(why);
  d.forWantOfResources = forWantOfResources;
  return d;
}

// libpng's progressive reader takes the checked bytes as they are and stops
// inflating at the last row, whatever the stream holds after it.
DecodedPicture decodeChecked(std::span<const unsigned char> file, std::size_t end) {
  auto r = std::make_unique<PngReading>();
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, r.get(), onError, onWarning, r.get(), allocate,
                                             release);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return failure(std::strerror(ENOMEM), true);
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    SDL_FreeSurface(r->surface);
    return failure(r->error[0] ? r->error : "libpng cannot read it", r->outOfMemory);
  }
  png_set_user_limits(png, kMostSide, kMostSide);
  // Only the pixels matter: colour profiles, texts and the like are passed over.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_progressive_read_fn(png, r.get(), onHeader, onRow, onEnd);
  png_process_data(png, info, const_cast<png_bytep>(file.data()), end);
  png_destroy_read_struct(&png, &info, nullptr);
  SurfacePtr surface(r->surface);
  if (!r->ended) return failure("it ends before its pixel data does");
  DecodedPicture d;
  d.surface = std::move(surface);
  return d;
}

DecodedPicture decodedWhole(std::span<const unsigned char> file) {
  PngCheck check = checkPng(file);
  if (!check.passed()) return failure(check.problem);
  Size claimed{float(check.header.width), float(check.header.height)};
  if (absurdPictureSize(claimed)) return failure(absurdSizeProblem(claimed));
  return decodeChecked(file, check.end);
}

// The PNG header at the start of `file`; where there is none, `h` says why.
std::optional<PngHeader> headerOf(const std::string& file, PictureHeader& h) {
  std::optional<std::string> start = Files::readStart(file, kPngHeaderBytes);
  if (!start) {
    h.problem = readProblem(errno);
    h.forWantOfResources = Files::forWantOfResources(errno);
    return std::nullopt;
  }
  if (start->empty()) {
    h.problem = "it is empty";
    return std::nullopt;
  }
  std::optional<PngHeader> png =
      pngHeaderOf(std::span(reinterpret_cast<const unsigned char*>(start->data()), start->size()), h.problem);
  if (png) h.size = Size{float(png->width), float(png->height)};
  return png;
}

// The file's bytes, read no further than its header says its pixels can need.
std::optional<std::string> pictureBytes(const std::string& file, DecodedPicture& failed) {
  PictureHeader h;
  std::optional<PngHeader> png = headerOf(file, h);
  if (!png) {
    failed = failure(h.problem, h.forWantOfResources);
    return std::nullopt;
  }
  if (absurdPictureSize(*h.size)) {
    failed = failure(absurdSizeProblem(*h.size));
    return std::nullopt;
  }
  std::uint64_t most = pngMostFileBytes(*png);
  std::optional<std::string> bytes = Files::readBytes(file, most);
  if (!bytes && errno == EFBIG)
    failed = failure("it is more than " + std::to_string(most) + " bytes, more than its " + std::to_string(png->width) +
                     " x " + std::to_string(png->height) + " pixels can need");
  else if (!bytes)
    failed = failure(readProblem(errno), Files::forWantOfResources(errno));
  return bytes;
}

}  // namespace

DecodedPicture decodePng(std::span<const unsigned char> file, int scaledWidth, int scaledHeight) {
  DecodedPicture d;
  try {
    d = decodedWhole(file);
  } catch (const std::bad_alloc&) {
    return failure(std::strerror(ENOMEM), true);
  }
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
  std::atomic<bool> bandFailed{false};
  auto scaleBand = [&, scaledWidth, scaledHeight](int top, int rows) noexcept {
    try {
      BilinearScaler scaler;
      scaler.scale(src, scaledWidth, scaledHeight, PixelBox{0, top, scaledWidth, rows},
                   reinterpret_cast<std::uint32_t*>(out + std::ptrdiff_t(top) * pitch), pitch);
    } catch (const std::bad_alloc&) {
      bandFailed = true;
    }
  };
  const int bands = std::clamp(int(double(scaledWidth) * scaledHeight / kBandPixels), 1, kMostBands);
  std::vector<std::thread> others;
  for (int b = 1; b < bands; ++b) {
    int top = scaledHeight * b / bands, bottom = scaledHeight * (b + 1) / bands;
    try {
      others.emplace_back(scaleBand, top, bottom - top);
    } catch (const std::exception&) {  // no thread to be had, or no memory for one: this one does it
      scaleBand(top, bottom - top);
    }
  }
  scaleBand(0, scaledHeight / bands);
  for (auto& band : others) band.join();
  // No memory to scale it now: the whole picture is kept, and scaled where it is drawn.
  if (bandFailed) d.scaled.reset();
  return d;
}

DecodedPicture decodePicture(const std::string& file, int scaledWidth, int scaledHeight) {
  DecodedPicture failed;
  std::optional<std::string> bytes;
  try {
    bytes = pictureBytes(file, failed);
  } catch (const std::bad_alloc&) {
    return failure(std::strerror(ENOMEM), true);
  }
  if (!bytes) return failed;
  return decodePng(std::span(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size()), scaledWidth,
                   scaledHeight);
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

PictureHeader pictureHeader(const std::string& file) {
  PictureHeader h;
  headerOf(file, h);
  return h;
}

bool absurdPictureSize(Size s) {
  return s.width > kMostSide || s.height > kMostSide || double(s.width) * s.height > kMostPixels;
}

std::string absurdSizeProblem(Size s) {
  return "it claims " + std::to_string(long(s.width)) + " x " + std::to_string(long(s.height)) +
         " pixels, more than any picture of the game";
}

}  // namespace pf::sdl
