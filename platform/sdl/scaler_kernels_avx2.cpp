// The scaler's row loops built for processors with AVX2: the loops the
// compiler vectorises take twice the bytes at a time, and the SSE2 ones take
// their three-operand forms. Run only where the processor says it has AVX2.
#include <cstddef>
#include <immintrin.h>

#include "scaler_kernels.h"

namespace pf::sdl {

namespace avx2 {
#include "scaler_kernels_impl.h"
}  // namespace avx2

const ScalerKernels& avx2Kernels() { return avx2::kKernels; }

}  // namespace pf::sdl
