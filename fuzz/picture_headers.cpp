// The picture headers: a PNG's pixel size from any bytes, the walk through its
// chunks that checks it whole before decoding, and, for a small picture that
// passes, its decoding into the window's channel order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/core/media_info.h"
#include "platform/core/png_check.h"
#include "platform/sdl/picture_decode.h"

namespace {

// Decoding bigger pictures tells the fuzzer nothing the small ones do not, slowly.
constexpr double kMostDecodedPixels = 256 * 256;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto picture = pf::pngSizeOfHeader(data, size);
  if (picture && (picture->width < 0 || picture->height < 0)) std::abort();

  std::span<const unsigned char> bytes(data, size);
  pf::PngCheck check = pf::checkPng(bytes);
  if (!check.passed()) return 0;
  const pf::PngHeader& h = check.header;
  // A file that passes lies whole inside the bytes, and its pixel data could hold its rows.
  if (check.end > size || h.width == 0 || h.height == 0 || pf::pngMostPixelData(h) < pf::pngRowBytes(h)) std::abort();
  if (double(h.width) * h.height > kMostDecodedPixels) return 0;
  pf::sdl::DecodedPicture d = pf::sdl::decodePng(bytes);
  if (d.surface && (d.surface->w != int(h.width) || d.surface->h != int(h.height))) std::abort();
  if (!d.surface && d.error.empty()) std::abort();
  return 0;
}
