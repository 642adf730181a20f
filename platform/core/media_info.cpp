#include "media_info.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace pf {

namespace {

// The whole file; empty if it is no regular file or cannot be read (a read that
// fails leaves the stream failed rather than throwing, unlike a stream iterator).
std::vector<unsigned char> slurp(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return {};
  std::vector<unsigned char> d(std::filesystem::file_size(path, ec));
  std::ifstream in(path, std::ios::binary);
  if (ec || !in || !in.read(reinterpret_cast<char*>(d.data()), std::streamsize(d.size()))) return {};
  return d;
}

std::uint32_t be32(const unsigned char* p) { return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
std::uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }

// Its playing time, and whether its data chunk holds less than it says.
std::optional<SoundFileInfo> wavInfo(const std::vector<unsigned char>& d) {
  std::uint32_t byteRate = 0;
  for (std::size_t pos = 12; pos + 8 <= d.size();) {
    std::uint32_t size = le32(&d[pos + 4]);
    if (!std::memcmp(&d[pos], "fmt ", 4) && pos + 20 <= d.size()) byteRate = le32(&d[pos + 16]);
    if (!std::memcmp(&d[pos], "data", 4)) {
      if (byteRate == 0) return std::nullopt;
      std::uint64_t bytes = std::min<std::uint64_t>(size, d.size() - pos - 8);
      return SoundFileInfo{long(bytes * 1000 / byteRate), bytes < size};
    }
    pos += 8 + size + (size & 1);
  }
  return std::nullopt;
}

// Its playing time, and whether its last frame runs past the end of the file.
std::optional<SoundFileInfo> mp3Info(const std::vector<unsigned char>& d) {
  std::size_t pos = 0;
  if (d.size() > 10 && !std::memcmp(d.data(), "ID3", 3))
    pos = 10 + ((d[6] & 0x7f) << 21 | (d[7] & 0x7f) << 14 | (d[8] & 0x7f) << 7 | (d[9] & 0x7f));
  static const int kBitrates[2][16] = {
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},  // MPEG-1 layer III
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};     // MPEG-2/2.5 layer III
  static const int kRates[3] = {44100, 48000, 32000};
  double seconds = 0;
  int frames = 0;
  std::size_t expected = pos;  // where the next frame would begin
  bool cut = false;
  while (pos + 4 <= d.size()) {
    const unsigned char* h = &d[pos];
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
    std::size_t length = std::size_t(samples / 8 * bitrate / rate + padding);
    if (length < 4) break;
    // A frame that follows the one before and runs past the end: the file was cut.
    cut = pos + length > d.size() && (frames == 0 || pos == expected);
    seconds += double(samples) / rate;
    ++frames;
    pos += length;
    expected = pos;
  }
  if (frames == 0) return std::nullopt;
  return SoundFileInfo{long(seconds * 1000 + 0.5), cut};
}

}  // namespace

std::optional<Size> pngSizeOfHeader(const unsigned char* head, std::size_t length) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (length < 24 || std::memcmp(head, kSignature, 8) || std::memcmp(head + 12, "IHDR", 4)) return std::nullopt;
  return Size{float(be32(head + 16)), float(be32(head + 20))};
}

std::optional<Size> pngSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[24];
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return std::nullopt;
  return pngSizeOfHeader(head, sizeof head);
}

std::optional<SoundFileInfo> soundFileInfoOf(const std::vector<unsigned char>& d) {
  if (d.size() >= 12 && !std::memcmp(d.data(), "RIFF", 4) && !std::memcmp(&d[8], "WAVE", 4)) return wavInfo(d);
  if (d.size() >= 4) return mp3Info(d);
  return std::nullopt;
}

std::optional<SoundFileInfo> soundFileInfo(const std::string& path) { return soundFileInfoOf(slurp(path)); }

std::optional<long> soundLengthMs(const std::string& path) {
  auto info = soundFileInfo(path);
  return info ? std::optional<long>(info->lengthMs) : std::nullopt;
}

}  // namespace pf
