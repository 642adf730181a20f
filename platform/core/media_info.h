#pragma once
// What the backends need of real asset files without decoding them: the pixel
// size of a PNG, the playing time of a WAV or MP3 as the mixer's decoder plays
// it, and whether a sound file was cut short; and a sound file's bytes, read
// within a bound.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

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
std::optional<SoundFileInfo> soundFileInfoOf(std::span<const unsigned char> file);

// The most a sound file may hold to be read. The longest sound of the game, its
// music, takes a third of a megabyte: a hundred times that still fits. A longer
// file is no sound of the game, and read whole it could take all the memory there is.
constexpr std::uint64_t kMostSoundFileBytes = 32 * 1024 * 1024;

struct SoundFileBytes {
  std::optional<std::string> bytes;  // none where the file was not read
  std::string problem;               // then why not, for the console
  std::span<const unsigned char> content() const {
    return bytes ? std::span(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size())
                 : std::span<const unsigned char>();
  }
};
// A sound file's whole content, read only where it is a regular file of at most
// kMostSoundFileBytes; never waits on a FIFO or a device. Every reader of a sound
// file reads it through this.
SoundFileBytes readSoundFile(const std::string& path);
std::optional<long> soundLengthMs(const std::string& path);

}  // namespace pf
