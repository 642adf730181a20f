#include "media_info.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>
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

// One layer III frame header.
struct Mp3Frame {
  int samples = 0;  // per channel
  int rate = 0;
  std::size_t length = 0;  // in bytes, the header's four included
  bool mono = false, mpeg1 = false;
};

std::optional<Mp3Frame> mp3FrameAt(const unsigned char* h) {
  static const int kBitrates[2][16] = {
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},  // MPEG-1 layer III
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};     // MPEG-2/2.5 layer III
  static const int kRates[3] = {44100, 48000, 32000};
  if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0) return std::nullopt;
  int version = (h[1] >> 3) & 3;  // 3 = MPEG-1, 2 = MPEG-2, 0 = MPEG-2.5
  int layer = (h[1] >> 1) & 3;    // 1 = layer III
  int bitrateIndex = h[2] >> 4, rateIndex = (h[2] >> 2) & 3, padding = (h[2] >> 1) & 1;
  if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return std::nullopt;
  Mp3Frame f;
  f.mpeg1 = version == 3;
  f.mono = (h[3] >> 6) == 3;
  f.rate = kRates[rateIndex] >> (f.mpeg1 ? 0 : version == 2 ? 1 : 2);
  f.samples = f.mpeg1 ? 1152 : 576;
  int bitrate = kBitrates[f.mpeg1 ? 0 : 1][bitrateIndex] * 1000;
  f.length = std::size_t(f.samples / 8 * bitrate / f.rate + padding);
  if (f.length < 4) return std::nullopt;
  return f;
}

// What the encoder's information frame at the start says of the sound after it.
// That frame holds no sound itself.
struct Mp3InfoFrame {
  std::int64_t frames = 0;             // sound frames written, 0 if not said
  std::int64_t delay = 0, padding = 0;  // samples the encoder added before and after the sound
};

// The decoder's own delay, which the encoder's delay leaves out and which a
// decoder honouring the information frame drops from the start as well.
constexpr std::int64_t kDecoderDelay = 529;

// Xing or Info read as the mixer's decoder reads it: after side information of
// zeros, then the fields its flags announce, then the encoder's 24 bytes with the
// delay and padding as two 12-bit numbers, whichever encoder wrote them. A VBRI
// frame is no sound either, though the decoder on the desktop plays it as one
// frame of silence.
std::optional<Mp3InfoFrame> mp3InfoFrame(const unsigned char* frame, const Mp3Frame& f) {
  const unsigned char* data = frame + 4;
  std::size_t size = f.length - 4;
  auto holds = [&](std::size_t at, std::size_t bytes) { return at + bytes <= size; };
  if (holds(32, 4) && !std::memcmp(data + 32, "VBRI", 4)) return Mp3InfoFrame{};
  std::size_t at = f.mono ? (f.mpeg1 ? 17 : 9) : (f.mpeg1 ? 32 : 17);
  if (!holds(at, 8)) return std::nullopt;
  for (std::size_t i = 2; i < at; ++i)
    if (data[i] != 0) return std::nullopt;
  if (std::memcmp(data + at, "Xing", 4) && std::memcmp(data + at, "Info", 4)) return std::nullopt;
  Mp3InfoFrame info;
  std::uint32_t flags = be32(data + at + 4);
  at += 8;
  if (flags & 1) {
    if (!holds(at, 4)) return info;
    info.frames = be32(data + at);
    at += 4;
  }
  // Then the byte count, the seek table and the quality, where present.
  for (auto [flag, bytes] : {std::pair{2u, 4u}, std::pair{4u, 100u}, std::pair{8u, 4u}}) {
    if (!(flags & flag)) continue;
    if (!holds(at, bytes)) return info;
    at += bytes;
  }
  if (!holds(at, 24) || data[at] == 0) return info;
  const unsigned char* fields = data + at + 21;
  info.delay = fields[0] << 4 | fields[1] >> 4;
  info.padding = (fields[1] & 0x0f) << 8 | fields[2];
  return info;
}

// Its playing time as a decoder that honours the information frame plays it:
// whole frames only, the information frame not among them and, where it counts
// the frames, the delays taken off. Truncated when a frame that follows the one
// before runs past the end, or when fewer frames are whole than it counts.
std::optional<SoundFileInfo> mp3Info(const std::vector<unsigned char>& d) {
  std::size_t pos = 0;
  if (d.size() > 10 && !std::memcmp(d.data(), "ID3", 3))
    pos = 10 + ((d[6] & 0x7f) << 21 | (d[7] & 0x7f) << 14 | (d[8] & 0x7f) << 7 | (d[9] & 0x7f));
  std::optional<Mp3Frame> first;
  std::optional<Mp3InfoFrame> info;
  double seconds = 0;
  std::int64_t whole = 0;      // whole sound frames
  std::size_t expected = pos;  // where the next frame would begin
  bool cut = false;
  while (pos + 4 <= d.size()) {
    auto f = mp3FrameAt(&d[pos]);
    if (!f) {
      ++pos;
      continue;
    }
    bool opening = !first, follows = opening || pos == expected;
    if (opening) first = f;
    if (pos + f->length > d.size()) {
      cut = follows;  // a decoder plays nothing of a frame it cannot read whole
      break;
    }
    if (!opening || !(info = mp3InfoFrame(&d[pos], *f))) {
      seconds += double(f->samples) / f->rate;
      ++whole;
    }
    pos += f->length;
    expected = pos;
  }
  if (!first) return std::nullopt;
  if (info && info->frames > 0) {
    // Samples are cut only within the frames counted; frames beyond them play whole.
    std::int64_t counted = std::min<std::int64_t>(whole, info->frames) * first->samples;
    std::int64_t start = info->delay + kDecoderDelay;
    std::int64_t end = std::min(counted, info->frames * first->samples - info->padding + kDecoderDelay);
    std::int64_t kept = std::max<std::int64_t>(0, end - start);
    seconds -= double(counted - kept) / first->rate;
    cut = cut || whole < info->frames;
  }
  return SoundFileInfo{std::lround(std::max(0.0, seconds) * 1000), cut};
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
