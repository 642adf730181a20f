#include "media_info.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <span>
#include <string_view>
#include <utility>

#include "byte_reader.h"
#include "files.h"

namespace pf {

namespace {

// --- PNG ---

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr std::size_t kPngChunkLengthBytes = 4;

// --- WAV ---

constexpr std::size_t kRiffSizeBytes = 4;
constexpr std::size_t kFmtFieldsBytes = 16;  // format .. bits per sample, the part every fmt chunk has
// In an extensible fmt chunk, after the 16 bytes: the extension's size, valid
// bits and channel mask, then the sub-format whose first two bytes are a format code.
constexpr std::size_t kSubFormatOffset = 8;

enum WaveFormat : std::uint16_t {
  kPcm = 0x0001,
  kIeeeFloat = 0x0003,
  kALaw = 0x0006,
  kMuLaw = 0x0007,
  kExtensible = 0xFFFE,
};

struct WavFormat {
  std::uint16_t format = 0, channels = 0, blockAlign = 0, bitsPerSample = 0;
  std::uint32_t sampleRate = 0;
};

// The fields that say how the data plays. The byte rate is not among them: the
// decoder plays the data a block at a time and never reads it.
std::optional<WavFormat> wavFormat(ByteReader fmt) {
  auto format = fmt.u16le(), channels = fmt.u16le();
  auto rate = fmt.u32le();
  bool byteRate = fmt.skip(4);
  auto blockAlign = fmt.u16le(), bits = fmt.u16le();
  if (!format || !channels || !rate || !byteRate || !blockAlign || !bits) return std::nullopt;
  WavFormat f{*format, *channels, *blockAlign, *bits, *rate};
  if (f.format == kExtensible) {
    auto sub = fmt.skip(kSubFormatOffset) ? fmt.u16le() : std::nullopt;
    if (!sub) return std::nullopt;
    f.format = *sub;
  }
  return f;
}

// The decoder refuses a rate it cannot hold in an int.
constexpr std::uint32_t kMostSampleRate = std::numeric_limits<int>::max();

// The mixer converts sound of up to eight channels.
constexpr std::uint16_t kMostChannels = 8;

// What the decoder plays: samples of whole bytes it converts (a-law and µ-law in
// one byte, and a block one byte for each channel), in blocks of a whole frame
// or of a part that divides one.
bool decodable(const WavFormat& f) {
  if (f.channels == 0 || f.channels > kMostChannels || f.blockAlign == 0 || f.sampleRate == 0 ||
      f.sampleRate > kMostSampleRate)
    return false;
  const unsigned bits = f.bitsPerSample;
  switch (f.format) {
    case kPcm:
      if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
      break;
    case kIeeeFloat:
      if (bits != 32) return false;
      break;
    case kALaw:
    case kMuLaw:
      return bits == 8 && f.blockAlign == f.channels;
    default:
      return false;
  }
  return (unsigned(f.channels) * bits) % (unsigned(f.blockAlign) * 8) == 0;
}

// The frames the decoder plays of `bytes` of data: it takes whole blocks and
// plays what they hold as frames of one sample a channel, but widens 24-bit
// sound block by block, each block to a frame.
std::uint64_t framesPlayed(const WavFormat& f, std::uint64_t bytes) {
  const std::uint64_t blocks = bytes / f.blockAlign;
  if (f.bitsPerSample == 24) return blocks;
  return blocks * f.blockAlign / (std::uint64_t(f.channels) * f.bitsPerSample / 8);
}

// Its playing time as the decoder plays it: the frames of the data chunk's
// whole blocks at the sample rate. A chunk that runs past the end is cut to what
// is there, and the file is reported cut short.
std::optional<SoundFileInfo> wavInfo(ByteReader r) {
  if (!r.expect("RIFF") || !r.skip(kRiffSizeBytes) || !r.expect("WAVE")) return std::nullopt;
  std::optional<WavFormat> format;
  bool seenFormat = false;  // the decoder reads the first fmt chunk only
  while (!r.atEnd()) {
    auto id = r.bytes(4);
    auto size = r.u32le();
    if (!id || !size) return std::nullopt;
    std::string_view name(reinterpret_cast<const char*>(id->data()), id->size());
    if (name == "data") {
      if (!format || !decodable(*format)) return std::nullopt;
      std::uint64_t bytes = r.upTo(*size).size();
      std::uint64_t frames = framesPlayed(*format, bytes);
      return SoundFileInfo{long(frames * 1000 / format->sampleRate), bytes < *size, int(format->sampleRate)};
    }
    if (name == "fmt " && !seenFormat) {
      if (*size < kFmtFieldsBytes) return std::nullopt;
      seenFormat = true;
      format = wavFormat(ByteReader(r.peek(std::min<std::uint64_t>(*size, r.remaining())).value()));
    }
    // Chunks are padded to an even length; a chunk that runs past the end leaves no data chunk after it.
    if (!r.skip(std::uint64_t(*size) + (*size & 1)) && !r.skip(*size)) return std::nullopt;
  }
  return std::nullopt;
}

// --- MP3 ---

constexpr std::size_t kMp3HeaderBytes = 4;
constexpr int kLayer3 = 1;                   // the header's layer bits
constexpr int kMpeg1 = 3, kMpeg2 = 2, kMpeg25 = 0;  // the header's version bits; 1 is reserved

// Side information, between the header and the information frame's tag.
constexpr std::size_t kSideInfoMpeg1Stereo = 32, kSideInfoMpeg1Mono = 17;
constexpr std::size_t kSideInfoMpeg2Stereo = 17, kSideInfoMpeg2Mono = 9;
constexpr std::size_t kVbriTagOffset = 32;  // after the header, whatever the layout
constexpr std::size_t kCrcBytes = 2;        // the first bytes of side information, which the zeros check skips

// The Xing or Info tag's flags and the fields each announces.
constexpr std::uint32_t kFramesFlag = 1, kBytesFlag = 2, kSeekTableFlag = 4, kQualityFlag = 8;
constexpr std::size_t kBytesFieldBytes = 4, kSeekTableBytes = 100, kQualityBytes = 4;
// The encoder's tag after those fields, and where in it the delay and padding lie.
constexpr std::size_t kEncoderTagBytes = 24, kDelayPaddingOffset = 21;

// ID3v2: "ID3", two bytes of version, one of flags, then the size of the tag
// after this header in four 7-bit bytes.
constexpr std::size_t kId3HeaderBytes = 10;
constexpr std::size_t kId3SizeOffset = 6;

// One layer III frame header.
struct Mp3Frame {
  int version = 0;
  int samples = 0;  // per channel
  int rate = 0;
  std::size_t length = 0;  // in bytes, the header's four included
  bool mono = false, mpeg1 = false;
  // Frames a decoder takes as one stream agree in these.
  bool sameStream(const Mp3Frame& o) const { return version == o.version && rate == o.rate; }
};

std::optional<Mp3Frame> mp3FrameOf(std::span<const unsigned char> h) {
  static const int kBitrates[2][16] = {
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},  // MPEG-1 layer III
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};     // MPEG-2/2.5 layer III
  static const int kRates[3] = {44100, 48000, 32000};
  if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0) return std::nullopt;
  int version = (h[1] >> 3) & 3;
  int layer = (h[1] >> 1) & 3;
  int bitrateIndex = h[2] >> 4, rateIndex = (h[2] >> 2) & 3, padding = (h[2] >> 1) & 1;
  if ((version != kMpeg1 && version != kMpeg2 && version != kMpeg25) || layer != kLayer3 || bitrateIndex == 0 ||
      bitrateIndex == 15 || rateIndex == 3)
    return std::nullopt;
  Mp3Frame f;
  f.version = version;
  f.mpeg1 = version == kMpeg1;
  f.mono = (h[3] >> 6) == 3;
  f.rate = kRates[rateIndex] >> (f.mpeg1 ? 0 : version == kMpeg2 ? 1 : 2);
  f.samples = f.mpeg1 ? 1152 : 576;
  int bitrate = kBitrates[f.mpeg1 ? 0 : 1][bitrateIndex] * 1000;
  f.length = std::size_t(f.samples / 8 * bitrate / f.rate + padding);
  if (f.length < kMp3HeaderBytes) return std::nullopt;
  return f;
}

// The frame whose header is at `at`, if one is.
std::optional<Mp3Frame> mp3FrameAt(const ByteReader& file, std::size_t at) {
  ByteReader r = file;
  if (!r.seek(at)) return std::nullopt;
  auto h = r.peek(kMp3HeaderBytes);
  return h ? mp3FrameOf(*h) : std::nullopt;
}

// A frame at `at` that the header of the frame after it confirms, as a decoder
// syncs: one header alone may be any bytes that happen to look like one.
std::optional<Mp3Frame> confirmedFrameAt(const ByteReader& file, std::size_t at) {
  auto f = mp3FrameAt(file, at);
  if (!f) return std::nullopt;
  auto next = mp3FrameAt(file, at + f->length);
  if (!next || !next->sameStream(*f)) return std::nullopt;
  return f;
}

// The first offset from `from` where a confirmed frame of the stream `like`
// (any stream where none is given) begins; the file's size where none does.
std::pair<std::size_t, std::optional<Mp3Frame>> nextRun(const ByteReader& file, std::size_t from,
                                                          const std::optional<Mp3Frame>& like) {
  ByteReader r = file;
  auto rest = r.seek(from) ? r.peek(r.remaining()) : std::nullopt;
  if (!rest) return {file.size(), std::nullopt};
  for (std::size_t i = 0; i + kMp3HeaderBytes <= rest->size(); ++i) {
    if ((*rest)[i] != 0xff || ((*rest)[i + 1] & 0xe0) != 0xe0) continue;  // no sync here: the common case
    if (auto f = confirmedFrameAt(file, from + i); f && (!like || f->sameStream(*like))) return {from + i, f};
  }
  return {file.size(), std::nullopt};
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
std::optional<Mp3InfoFrame> mp3InfoFrame(ByteReader frame, const Mp3Frame& f) {
  if (!frame.skip(kMp3HeaderBytes)) return std::nullopt;
  ByteReader vbri = frame;
  if (vbri.skip(kVbriTagOffset) && vbri.at("VBRI")) return Mp3InfoFrame{};
  std::size_t sideInfo = f.mono ? (f.mpeg1 ? kSideInfoMpeg1Mono : kSideInfoMpeg2Mono)
                                : (f.mpeg1 ? kSideInfoMpeg1Stereo : kSideInfoMpeg2Stereo);
  if (!frame.skip(kCrcBytes)) return std::nullopt;
  auto zeros = frame.bytes(sideInfo - kCrcBytes);
  if (!zeros || std::any_of(zeros->begin(), zeros->end(), [](unsigned char b) { return b != 0; }))
    return std::nullopt;
  if (!frame.expect("Xing") && !frame.expect("Info")) return std::nullopt;
  auto flags = frame.u32be();
  if (!flags) return std::nullopt;
  Mp3InfoFrame info;
  if (*flags & kFramesFlag) {
    auto count = frame.u32be();
    if (!count) return info;
    info.frames = *count;
  }
  for (auto [flag, bytes] : {std::pair{kBytesFlag, kBytesFieldBytes}, std::pair{kSeekTableFlag, kSeekTableBytes},
                             std::pair{kQualityFlag, kQualityBytes}})
    if ((*flags & flag) && !frame.skip(bytes)) return info;
  auto tag = frame.peek(kEncoderTagBytes);
  if (!tag || (*tag)[0] == 0) return info;
  auto fields = tag->subspan(kDelayPaddingOffset);
  info.delay = fields[0] << 4 | fields[1] >> 4;
  info.padding = (fields[1] & 0x0f) << 8 | fields[2];
  return info;
}

// Where the sound starts: after an ID3v2 tag, if the file begins with one.
std::size_t afterId3(ByteReader r) {
  if (!r.at("ID3") || !r.seek(kId3SizeOffset)) return 0;
  auto size = r.bytes(4);
  if (!size) return 0;
  std::uint64_t body = 0;
  for (unsigned char b : *size) body = body << 7 | (b & 0x7f);
  return std::size_t(std::min<std::uint64_t>(r.size(), kId3HeaderBytes + body));
}

// Its playing time as a decoder that honours the information frame plays it:
// runs of frames of one stream, each run beginning at a frame the next one
// confirms, whole frames only, the information frame not among them and, where
// it counts the frames, the delays taken off. Truncated when a frame that follows
// the one before runs past the end, or when fewer frames are whole than it counts.
std::optional<SoundFileInfo> mp3Info(const ByteReader& file) {
  auto [pos, first] = nextRun(file, afterId3(file), std::nullopt);
  if (!first) return std::nullopt;
  ByteReader opening = file;
  std::optional<ByteReader> frame = opening.seek(pos) ? opening.sub(first->length) : std::nullopt;
  std::optional<Mp3InfoFrame> info = frame ? mp3InfoFrame(*frame, *first) : std::nullopt;
  if (info) pos += first->length;
  double seconds = 0;
  std::int64_t whole = 0;  // whole sound frames
  bool cut = false;
  while (pos < file.size()) {
    auto f = mp3FrameAt(file, pos);
    if (!f || !f->sameStream(*first)) {  // sync lost: on at the next run of the same stream
      auto [at, next] = nextRun(file, pos + 1, first);
      if (!next) break;
      pos = at;
      continue;
    }
    if (f->length > file.size() - pos) {
      cut = true;  // a decoder plays nothing of a frame it cannot read whole
      break;
    }
    seconds += double(f->samples) / f->rate;
    ++whole;
    pos += f->length;
  }
  if (info && info->frames > 0) {
    // Samples are cut only within the frames counted; frames beyond them play whole.
    std::int64_t counted = std::min<std::int64_t>(whole, info->frames) * first->samples;
    std::int64_t start = info->delay + kDecoderDelay;
    std::int64_t end = std::min(counted, info->frames * first->samples - info->padding + kDecoderDelay);
    std::int64_t kept = std::max<std::int64_t>(0, end - start);
    seconds -= double(counted - kept) / first->rate;
    cut = cut || whole < info->frames;
  }
  return SoundFileInfo{std::lround(std::max(0.0, seconds) * 1000), cut, first->rate};
}

}  // namespace

std::optional<Size> pngSizeOfHeader(const unsigned char* head, std::size_t length) {
  ByteReader r({head, length});
  if (!r.expect(kPngSignature) || !r.skip(kPngChunkLengthBytes) || !r.expect("IHDR")) return std::nullopt;
  auto width = r.u32be(), height = r.u32be();
  if (!width || !height) return std::nullopt;
  return Size{float(*width), float(*height)};
}

std::optional<Size> pngSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[24];
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return std::nullopt;
  return pngSizeOfHeader(head, sizeof head);
}

std::optional<SoundFileInfo> soundFileInfoOf(std::span<const unsigned char> d) {
  ByteReader file(d);
  if (file.at("RIFF")) return wavInfo(file);
  return mp3Info(file);
}

SoundFileBytes readSoundFile(const std::string& path) {
  SoundFileBytes file;
  file.bytes = Files::readBytes(path, kMostSoundFileBytes);
  if (file.bytes) return file;
  const int error = errno;
  file.problem = error == EFBIG    ? "it is more than " + std::to_string(kMostSoundFileBytes) +
                                      " bytes, more than any sound of the game takes"
                 : error == EINVAL ? std::string("it is not a regular file")  // a folder, a FIFO, a device
                                   : std::string(std::strerror(error));
  return file;
}

std::optional<SoundFileInfo> soundFileInfo(const std::string& path) {
  SoundFileBytes file = readSoundFile(path);
  if (!file.bytes) return std::nullopt;
  return soundFileInfoOf(file.content());
}

std::optional<long> soundLengthMs(const std::string& path) {
  auto info = soundFileInfo(path);
  return info ? std::optional<long>(info->lengthMs) : std::nullopt;
}

}  // namespace pf
