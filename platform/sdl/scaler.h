#pragma once
// Bilinear scaling of 32-bit pixels, for the software renderer: its own scaler
// makes a temporary picture of the whole size and scales with the channels in
// whatever order the picture has, every frame a picture zooms or pulses. This
// one writes only the part that shows, into memory the caller keeps, and a part
// comes out exactly as the same pixels of the whole would: a box redrawn alone
// matches the frame drawn whole.
#include <cstdint>
#include <vector>

#include "scaler_kernels.h"

namespace pf::sdl {

struct Pixels32 {
  const std::uint32_t* pixels = nullptr;
  int width = 0, height = 0;
  int pitch = 0;  // bytes from one row to the next
};

struct PixelBox {
  int x = 0, y = 0, w = 0, h = 0;
};

// Each pixel the rounded mean of a 2x2 block of `src` (odd last rows and columns
// dropped). Scaling a picture down to less than three quarters of its size
// starts from this: half the rows to mix, and no pixels skipped over.
Pixels32 halve(const Pixels32& src, std::vector<std::uint32_t>& out);

class BilinearScaler {
 public:
  explicit BilinearScaler(const ScalerKernels& kernels = fastestKernels()) : kernels_(&kernels) {}

  // Writes the pixels `part` (within 0..width, 0..height of the result) of
  // `src` scaled to `width` x `height` to `out`, `outPitch` bytes a row. Each
  // byte of a pixel is filtered alike, so any channel order works.
  void scale(const Pixels32& src, int width, int height, const PixelBox& part, std::uint32_t* out, int outPitch);
  // The same pixels laid over those at `out` instead: each mixed with what is
  // there by its alpha (the top byte, or opaque if `srcHasAlpha` is false)
  // times `alpha`. The byte order of `out` must be the source's.
  void scaleOver(const Pixels32& src, bool srcHasAlpha, std::uint8_t alpha, int width, int height, const PixelBox& part,
                 std::uint32_t* out, int outPitch);

 private:
  struct Tap {
    int index;          // the first of the two source pixels (or rows)
    unsigned fraction;  // of the second, in 1/256
  };
  static void taps(int srcSize, int dstSize, int from, int count, std::vector<Tap>& out);
  template <class RowOut, class AfterRow>
  void scaleRows(const Pixels32& src, int width, int height, const PixelBox& part, RowOut rowOut, AfterRow afterRow);

  const ScalerKernels* kernels_;
  std::vector<Tap> columns_, rows_;
  // Output columns in runs whose two source pixels each step by one: a run is
  // mixed straight from the source row, with nothing gathered.
  std::vector<ScalerRun> runs_;
  std::vector<std::uint32_t> mixed_;  // the two source rows of an output row, mixed
  // Per output pixel of a row, the weight of its second source pixel, once
  // for each of its four bytes.
  std::vector<std::uint16_t> weights_;
  std::vector<std::uint32_t> row_;  // one output row, before it is laid over
};

}  // namespace pf::sdl
