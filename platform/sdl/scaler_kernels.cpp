/*
 * Builds the row loops for the baseline processor and chooses at run time between them and the
 * AVX2 build, where that was compiled in.
 */
#include "scaler_kernels.h"

#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pf::sdl {

namespace portable {
#include "scaler_kernels_impl.h"
}  // namespace portable

#if defined(POBBLETON_AVX2_KERNELS)
const ScalerKernels& avx2Kernels();  // scaler_kernels_avx2.cpp
#endif

const ScalerKernels& portableKernels() { return portable::kKernels; }

const ScalerKernels& fastestKernels() {
#if defined(POBBLETON_AVX2_KERNELS)
  // Static, so the processor is asked once.
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return avx2Kernels();
#endif
  return portable::kKernels;
}

}  // namespace pf::sdl
