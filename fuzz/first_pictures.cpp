// The first-pictures list the game writes to the documents folder, read back from any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/sdl/first_pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto list = pf::sdl::FirstPictures::parse(std::string(reinterpret_cast<const char*>(data), size));
  for (const auto& p : list)
    if (p.path.empty() || p.path.front() == '/' || p.width <= 0 || p.height <= 0) std::abort();
  return 0;
}
