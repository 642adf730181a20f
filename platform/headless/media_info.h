#pragma once
// Reads what the headless backend needs of real asset files without decoding them:
// the pixel size of a PNG and the playing time of a WAV or MP3.
#include <optional>
#include <string>

#include "platform/core/geometry.h"

namespace pf::headless {

std::optional<Size> pngSize(const std::string& path);
// Milliseconds of one playing; nullopt if the file is not a WAV or MP3 we can read.
std::optional<long> soundLengthMs(const std::string& path);

}  // namespace pf::headless
