// The sound headers: the length and cut of a WAV or MP3 from any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/core/media_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto info = pf::soundFileInfoOf(std::vector<unsigned char>(data, data + size));
  if (info && (info->lengthMs < 0 || info->sampleRate <= 0)) std::abort();
  return 0;
}
