/*
 * Judges from a PNG's structure alone, without inflating its pixels, whether a file is whole and
 * no larger than its picture can need. The header comes first, since its width, height, depth and
 * colour type give the unpacked size, and from that follow the limits on the pixel data and on the
 * whole file. The chunk walk then holds every chunk against those limits up to IEND. Each refusal
 * is worded as a phrase about the file, and the first one found ends the check.
 */
#include "png_check.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "byte_reader.h"

namespace pf {

namespace {

constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
constexpr std::uint32_t kIhdrLength = 13;
constexpr std::uint32_t kLongestChunk = 0x7FFFFFFF;  // the format's own limit
constexpr std::uint64_t kChunkFrame = 12;            // length, type and CRC around the data

// Deflate stores what it cannot shrink in blocks of up to 65535 bytes, 5 bytes
// of header each, inside zlib's 2-byte header and 4-byte check. The simplest
// encoders code every byte with deflate's fixed codes instead, up to 9 bits a
// byte (the literals 144 to 255). Those that store in smaller blocks or flush
// now and then need a little over.
constexpr std::uint64_t kStoredBlock = 65535, kStoredBlockHeader = 5, kZlibWrapper = 6;
constexpr std::uint64_t kFixedCodesShare = 8;  // up to 1/8 more
constexpr std::uint64_t kSmallBlocksShare = 256;  // up to 1/256 more
constexpr std::uint64_t kSlack = 1024;
// Palette, transparency, colour profile, text and the frames of every chunk:
// far more than any picture of the game carries besides its pixels.
constexpr std::uint64_t kMostOtherBytes = 1 << 20;

// One pass of the interlacing: its first pixel's column and row, then the steps between its
// columns and rows.
struct Pass {
  std::uint32_t x0, y0, dx, dy;
};
constexpr std::array<Pass, 7> kAdam7{{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};

int channelsOf(std::uint8_t colourType) {
  switch (colourType) {
    case 0: return 1;  // grey
    case 2: return 3;  // RGB
    case 3: return 1;  // palette index
    case 4: return 2;  // grey and alpha
    case 6: return 4;  // RGBA
    default: return 0;
  }
}

// Also the test of the colour type itself: an unknown one has no allowed depth, so channelsOf's 0
// never reaches the size sums of a header that passed.
bool depthAllowed(std::uint8_t colourType, std::uint8_t depth) {
  switch (colourType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
  }
}

// Bytes of `rows` rows `width` pixels wide, each behind its filter byte; none for an empty pass.
std::uint64_t rowsOf(std::uint64_t width, std::uint64_t rows, const PngHeader& h) {
  if (width == 0 || rows == 0) return 0;
  // Pixels are packed without gaps and only the row's end is rounded up to a byte: 10 pixels of
  // 1-bit grey are 10 bits, so 2 bytes, and 3 with the filter byte.
  std::uint64_t bits = width * std::uint64_t(channelsOf(h.colourType)) * h.bitDepth;
  return rows * (1 + (bits + 7) / 8);
}

bool isLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string nameOf(std::span<const unsigned char> type) { return std::string(type.begin(), type.end()); }

}  // namespace

// Needs only the file's first 33 bytes, signature to the header's CRC. `problem` is written only
// when nothing is returned.
std::optional<PngHeader> pngHeaderOf(std::span<const unsigned char> start, std::string& problem) {
  ByteReader r(start);
  if (!r.expect(kSignature)) {
    problem = "it is not a PNG picture";
    return std::nullopt;
  }
  auto length = r.u32be();
  // Asked before the name is compared, so that a file cut off here is reported as cut and not as
  // having a wrong first chunk.
  if (!length || !r.peek(4)) {
    problem = "it ends inside its header";
    return std::nullopt;
  }
  if (!r.at("IHDR")) {
    problem = "its first chunk is not its header (IHDR)";
    return std::nullopt;
  }
  r.skip(4);
  PngHeader h;
  auto width = r.u32be(), height = r.u32be();
  auto depth = r.u8(), colour = r.u8(), compression = r.u8(), filter = r.u8(), interlace = r.u8();
  // The last field stands for all: a four-byte read fails only with three bytes or fewer left, too
  // few for the five single bytes that follow. The skip steps over the CRC.
  if (!interlace || !r.skip(4)) {
    problem = "it ends inside its header";
    return std::nullopt;
  }
  if (*length != kIhdrLength) {
    problem = "its header (IHDR) is " + std::to_string(*length) + " bytes, not 13";
    return std::nullopt;
  }
  if (*width == 0 || *height == 0 || *width > kLongestChunk || *height > kLongestChunk) {
    problem = "its header claims " + std::to_string(*width) + " x " + std::to_string(*height) + " pixels";
    return std::nullopt;
  }
  if (!depthAllowed(*colour, *depth) || *compression != 0 || *filter != 0 || *interlace > 1) {
    problem = "its header names no kind of PNG (colour type " + std::to_string(*colour) + ", " +
              std::to_string(*depth) + " bits)";
    return std::nullopt;
  }
  h.width = *width, h.height = *height, h.bitDepth = *depth, h.colourType = *colour, h.interlaced = *interlace == 1;
  return h;
}

std::uint64_t pngRowBytes(const PngHeader& h) {
  if (!h.interlaced) return rowsOf(h.width, h.height, h);
  std::uint64_t sum = 0;
  for (const Pass& p : kAdam7) {
    // Rounded up, as a started step still holds a pixel: at width 5 the second pass has (5 - 4 +
    // 7) / 8 = 1 column. At width 4 it has none, and the comparison keeps the unsigned subtraction
    // from wrapping.
    std::uint64_t w = h.width > p.x0 ? (h.width - p.x0 + p.dx - 1) / p.dx : 0;
    std::uint64_t rows = h.height > p.y0 ? (h.height - p.y0 + p.dy - 1) / p.dy : 0;
    sum += rowsOf(w, rows, h);
  }
  return sum;
}

// For 100 x 100 RGBA at 8 bits, raw is 100 * 401 = 40100 bytes, stored 40111 and fixedCodes 45119;
// with 156 for small blocks and the slack the limit is 46299. Stored is the larger only below 32
// raw bytes.
std::uint64_t pngMostPixelData(const PngHeader& h) {
  std::uint64_t raw = pngRowBytes(h);
  std::uint64_t stored = raw + (raw / kStoredBlock + 1) * kStoredBlockHeader + kZlibWrapper;
  std::uint64_t fixedCodes = raw + raw / kFixedCodesShare + 1 + kZlibWrapper;
  return std::max(stored, fixedCodes) + raw / kSmallBlocksShare + kSlack;
}

std::uint64_t pngMostFileBytes(const PngHeader& h) {
  return kSignature.size() + pngMostPixelData(h) + kMostOtherBytes;
}

// `header` is filled in even when a later chunk is refused, while `end` is set only on reaching
// IEND; bytes after that count towards the file's size but are not walked.
PngCheck checkPng(std::span<const unsigned char> file) {
  PngCheck c;
  auto header = pngHeaderOf(file, c.problem);
  if (!header) return c;
  c.header = *header;
  const std::uint64_t mostData = pngMostPixelData(*header);
  const std::string pixels = std::to_string(header->width) + " x " + std::to_string(header->height) + " pixels";
  if (file.size() > pngMostFileBytes(*header)) {
    c.problem = "it is " + std::to_string(file.size()) + " bytes, more than its " + pixels + " can need";
    return c;
  }
  ByteReader r(file);
  // Back to just after the signature: the header is walked again as an ordinary chunk, so it
  // counts towards `other` too.
  r.skip(kSignature.size());
  std::uint64_t data = 0, other = 0;
  bool first = true, inData = false, dataEnded = false;
  while (true) {
    auto length = r.u32be();
    auto type = r.bytes(4);
    if (!length || !type) {
      // Being at the end is not enough: a file that stops right after a length field is there too,
      // yet inside a chunk.
      c.problem = r.atEnd() && !length ? "it ends before its last chunk (IEND)" : "it ends inside a chunk";
      return c;
    }
    // Comes before the name is used, so the messages below quote nothing but letters.
    if (!isLetter((*type)[0]) || !isLetter((*type)[1]) || !isLetter((*type)[2]) || !isLetter((*type)[3])) {
      c.problem = "it holds something that is no PNG chunk at byte " + std::to_string(r.offset() - 8);
      return c;
    }
    const std::string name = nameOf(*type);
    if (*length > kLongestChunk) {
      c.problem = "its " + name + " chunk claims " + std::to_string(*length) + " bytes";
      return c;
    }
    // The 4 is the CRC, stepped over with the data and not compared.
    if (!r.skip(std::uint64_t(*length) + 4)) {
      c.problem = "its " + name + " chunk runs past the end of the file";
      return c;
    }
    // One comparison catches both faults: a first chunk that is not IHDR, and an IHDR that is not
    // first.
    if (first != (name == "IHDR")) {
      c.problem = first ? "its first chunk is not its header (IHDR)" : "it has a second header (IHDR)";
      return c;
    }
    first = false;
    if (name == "IDAT") {
      // With IDAT, tEXt, IDAT, the tEXt sets dataEnded because inData is already true, and the
      // second IDAT is refused. inData is never cleared, so at IEND it tells whether there was
      // pixel data at all.
      if (dataEnded) {
        c.problem = "its pixel data (IDAT) is split by other chunks";
        return c;
      }
      inData = true;
      data += *length;
      if (data > mostData) {
        c.problem = "its pixel data is more than " + std::to_string(mostData) + " bytes, more than its " + pixels +
                    " can need";
        return c;
      }
      // The frame counts even where the data does not, so a file of countless empty IDAT chunks
      // runs out of allowance after some 87,000.
      other += kChunkFrame;
    } else {
      dataEnded = dataEnded || inData;
      other += kChunkFrame + *length;
    }
    if (other > kMostOtherBytes) {
      c.problem = "its chunks besides the pixel data take more than " + std::to_string(kMostOtherBytes) + " bytes";
      return c;
    }
    if (name == "IEND") {
      if (!inData) c.problem = "it has no pixel data (IDAT)";
      c.end = r.offset();
      return c;
    }
  }
}

}  // namespace pf
