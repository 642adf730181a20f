#pragma once
// What the backends need of real asset files without decoding them: the pixel
// size of a PNG, the playing time of a WAV or MP3, and whether a sound file was
// cut short.
#include <optional>
#include <string>

#include "geometry.h"

namespace pf {

std::optional<Size> pngSize(const std::string& path);

struct SoundFileInfo {
  long lengthMs = 0;       // of one playing, as far as the file goes
  bool truncated = false;  // the file ends inside its sound data
};
// Nullopt if the file is not a WAV or MP3 we can read.
std::optional<SoundFileInfo> soundFileInfo(const std::string& path);
std::optional<long> soundLengthMs(const std::string& path);

}  // namespace pf
