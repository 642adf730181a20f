// The picture headers: a PNG's pixel size from any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/core/media_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto picture = pf::pngSizeOfHeader(data, size);
  if (picture && (picture->width < 0 || picture->height < 0)) std::abort();
  return 0;
}
