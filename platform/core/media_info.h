#pragma once
// What the backends need of real asset files without decoding them: the pixel
// size of a PNG, the playing time of a WAV or MP3 as the mixer's decoder plays
// it, and whether a sound file was cut short.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "geometry.h"

namespace pf {

std::optional<Size> pngSize(const std::string& path);
// The same from a file's first bytes (24 are enough), for a backend with its own file access.
std::optional<Size> pngSizeOfHeader(const unsigned char* head, std::size_t length);

struct SoundFileInfo {
  long lengthMs = 0;       // of one playing, as far as the file goes
  bool truncated = false;  // the file ends inside its sound data
  int sampleRate = 0;      // of the file, before any mixer converts it
};
// Nullopt if the file is not a WAV or MP3 we can read.
std::optional<SoundFileInfo> soundFileInfo(const std::string& path);
// The same from the whole file's bytes.
std::optional<SoundFileInfo> soundFileInfoOf(const std::vector<unsigned char>& file);
std::optional<long> soundLengthMs(const std::string& path);

}  // namespace pf
