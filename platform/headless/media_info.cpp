/*
 * Finds a PNG's pixel size and a sound's length in milliseconds without decoding either. The
 * picture query reads only the first 24 bytes, while the sound query loads the whole file and
 * picks a WAV chunk walk or an MP3 frame scan by its leading bytes. Failures come back as an empty
 * optional, and no state is kept between calls.
 */
#include "media_info.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace pf::headless {

namespace {

std::vector<unsigned char> slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t be32(const unsigned char* p) { return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
std::uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }

std::optional<long> wavLength(const std::vector<unsigned char>& d) {
  std::uint32_t byteRate = 0;
  for (std::size_t pos = 12; pos + 8 <= d.size();) {
    std::uint32_t size = le32(&d[pos + 4]);
    // The byte rate sits 8 bytes into the chunk's payload, so a data chunk met before this one
    // yields no length.
    if (!std::memcmp(&d[pos], "fmt ", 4) && pos + 20 <= d.size()) byteRate = le32(&d[pos + 16]);
    if (!std::memcmp(&d[pos], "data", 4)) {
      if (byteRate == 0) return std::nullopt;
      // A declared size beyond the end of the file counts only the bytes present. 64 bits keep the
      // product below from wrapping: 352800 bytes at 176400 per second give 2000 ms.
      std::uint64_t bytes = std::min<std::uint64_t>(size, d.size() - pos - 8);
      return long(bytes * 1000 / byteRate);
    }
    pos += 8 + size + (size & 1);
  }
  return std::nullopt;
}

std::optional<long> mp3Length(const std::vector<unsigned char>& d) {
  std::size_t pos = 0;
  // The tag size holds 7 bits per byte: 0, 0, 2, 1 means 257, so the scan starts at 267.
  if (d.size() > 10 && !std::memcmp(d.data(), "ID3", 3))
    pos = 10 + ((d[6] & 0x7f) << 21 | (d[7] & 0x7f) << 14 | (d[8] & 0x7f) << 7 | (d[9] & 0x7f));
  static const int kBitrates[2][16] = {
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},  // MPEG-1 layer III
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};     // MPEG-2/2.5 layer III
  static const int kRates[3] = {44100, 48000, 32000};
  double seconds = 0;
  int frames = 0;
  while (pos + 4 <= d.size()) {
    const unsigned char* h = &d[pos];
    // Without a plausible header, the scan moves one byte and tries again.
    if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0) {
      ++pos;
      continue;
    }
    int version = (h[1] >> 3) & 3;  // 3 = MPEG-1, 2 = MPEG-2, 0 = MPEG-2.5
    int layer = (h[1] >> 1) & 3;    // 1 = layer III
    int bitrateIndex = h[2] >> 4, rateIndex = (h[2] >> 2) & 3, padding = (h[2] >> 1) & 1;
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) {
      ++pos;
      continue;
    }
    bool mpeg1 = version == 3;
    int rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    int bitrate = kBitrates[mpeg1 ? 0 : 1][bitrateIndex] * 1000;
    int samples = mpeg1 ? 1152 : 576;
    // 128 kbit/s at 44100 Hz gives 144 * 128000 / 44100 = 417 bytes, or 418 with padding.
    std::size_t length = std::size_t(samples / 8 * bitrate / rate + padding);
    if (length < 4) break;
    seconds += double(samples) / rate;
    ++frames;
    pos += length;
  }
  if (frames == 0) return std::nullopt;
  return long(seconds * 1000 + 0.5);
}

}  // namespace

std::optional<Size> pngSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[24];
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return std::nullopt;
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // IHDR follows the 8-byte signature and a 4-byte chunk length, which puts width at 16 and height
  // at 20.
  if (std::memcmp(head, kSignature, 8) || std::memcmp(head + 12, "IHDR", 4)) return std::nullopt;
  return Size{float(be32(head + 16)), float(be32(head + 20))};
}

std::optional<long> soundLengthMs(const std::string& path) {
  std::vector<unsigned char> d = slurp(path);
  if (d.size() >= 12 && !std::memcmp(d.data(), "RIFF", 4) && !std::memcmp(&d[8], "WAVE", 4)) return wavLength(d);
  if (d.size() >= 4) return mp3Length(d);
  return std::nullopt;
}

}  // namespace pf::headless
