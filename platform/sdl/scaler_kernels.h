#pragma once
// The scaler's loops over one row of pixels. Where the compiler can, they are
// built twice, for any processor of the family and for those with AVX2, and
// the game takes the fastest this processor runs. Both give the same bytes.
#include <cstdint>

namespace pf::sdl {

// Output pixels [out, out + length) mix source pixels first.. and second.. of
// a row, each stepping by one.
struct ScalerRun {
  int out, first, second, length;
};

struct ScalerKernels {
  // Each byte of upper[i] mixed with that of lower[i], f / 256 of the way to it.
  void (*mixRows)(const std::uint32_t* upper, const std::uint32_t* lower, unsigned f, std::uint32_t* out,
                  int count);
  // One output row across a source row, run by run; `weights` holds each
  // output pixel's fraction of its second source pixel four times over.
  void (*mixAcross)(const std::uint32_t* line, const ScalerRun* runs, int runCount, const std::uint16_t* weights,
                    std::uint32_t* out);
  // Each pixel of `row` laid over `out` by its alpha (opaque without) times `alpha`.
  void (*lay)(const std::uint32_t* row, bool srcHasAlpha, unsigned alpha, std::uint32_t* out, int count);
};

// Built for any processor of the family.
const ScalerKernels& portableKernels();
// The fastest of them this processor runs.
const ScalerKernels& fastestKernels();

}  // namespace pf::sdl
