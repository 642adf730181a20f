#pragma once
// Small PNG files made byte by byte: every kind of pixel the format has, its
// rows stored uncompressed (or given compressed), its chunks with true CRCs.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testing_support::png {

inline std::string bigEndian(std::uint32_t v) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xFF);
  return out;
}

inline std::uint32_t crcOf(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

// Length, type, data and the CRC over type and data.
inline std::string chunk(const std::string& type, const std::string& data) {
  return bigEndian(std::uint32_t(data.size())) + type + data + bigEndian(crcOf(type + data));
}

const std::string kSignature("\x89PNG\r\n\x1a\n", 8);

struct Kind {
  int colourType = 6;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
  int depth = 8;
  bool interlaced = false;
  int channels() const { return colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1; }
};

inline std::string ihdr(std::uint32_t w, std::uint32_t h, Kind k) {
  return chunk("IHDR", bigEndian(w) + bigEndian(h) + char(k.depth) + char(k.colourType) + '\0' + '\0' +
                           char(k.interlaced ? 1 : 0));
}

// Each pixel's samples, as the file holds them (0 to 2^depth - 1).
using Samples = std::function<std::vector<int>(int x, int y)>;

// One row: its filter byte (none), then its samples packed as the depth says.
inline std::string rowOf(const std::vector<int>& xs, int y, Kind k, const Samples& samples) {
  std::string row(1, '\0');
  int bits = 0, acc = 0;
  for (int x : xs)
    for (int v : samples(x, y)) {
      if (k.depth == 16) {
        row += char(v >> 8);
        row += char(v & 0xFF);
      } else if (k.depth == 8) {
        row += char(v);
      } else {
        acc = (acc << k.depth) | v;
        bits += k.depth;
        if (bits == 8) row += char(acc), bits = acc = 0;
      }
    }
  if (bits > 0) row += char(acc << (8 - bits));
  return row;
}

// The rows as they inflate: top to bottom, or pass by pass of Adam7.
inline std::string rawRows(int w, int h, Kind k, const Samples& samples) {
  struct Pass {
    int x0, y0, dx, dy;
  };
  const std::vector<Pass> passes = k.interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8},
                                                                    {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2},
                                                                    {0, 1, 1, 2}}
                                                : std::vector<Pass>{{0, 0, 1, 1}};
  std::string raw;
  for (const Pass& p : passes) {
    std::vector<int> xs;
    for (int x = p.x0; x < w; x += p.dx) xs.push_back(x);
    if (xs.empty()) continue;
    for (int y = p.y0; y < h; y += p.dy) raw += rowOf(xs, y, k, samples);
  }
  return raw;
}

inline std::uint32_t adler32Of(const std::string& bytes) {
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : bytes) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

// A zlib stream that stores `raw` as it is, in blocks of up to 65535 bytes.
inline std::string zlibStored(const std::string& raw) {
  std::string out("\x78\x01", 2);
  std::size_t at = 0;
  do {
    std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    bool last = at + n == raw.size();
    out += char(last ? 1 : 0);
    out += char(n & 0xFF);
    out += char(n >> 8);
    out += char(~n & 0xFF);
    out += char((~n >> 8) & 0xFF);
    out += raw.substr(at, n);
    at += n;
  } while (at < raw.size());
  return out + bigEndian(adler32Of(raw));
}

// A zlib stream that codes `raw` in one block of deflate's fixed codes, every
// byte a literal: as the simplest encoders write, up to 9 bits a byte.
inline std::string zlibFixedLiterals(const std::string& raw) {
  std::string out("\x78\x01", 2);
  std::uint32_t bits = 0;
  int count = 0;
  auto put = [&](std::uint32_t value, int n) {  // least significant bit first
    bits |= value << count;
    count += n;
    for (; count >= 8; count -= 8, bits >>= 8) out += char(bits & 0xFF);
  };
  auto code = [&](std::uint32_t value, int n) {  // Huffman codes go most significant bit first
    for (int b = n - 1; b >= 0; --b) put((value >> b) & 1, 1);
  };
  put(1, 1);  // the last block
  put(1, 2);  // fixed codes
  for (unsigned char c : raw) {
    if (c < 144) code(0x30 + c, 8);
    else code(0x190 + (c - 144), 9);
  }
  code(0, 7);  // end of block
  if (count > 0) out += char(bits & 0xFF);
  return out + bigEndian(adler32Of(raw));
}

// A whole file: the header, `before` (palette, transparency) and the pixel data in one IDAT.
inline std::string file(int w, int h, Kind k, const std::string& pixelData, const std::string& before = "") {
  return kSignature + ihdr(std::uint32_t(w), std::uint32_t(h), k) + before + chunk("IDAT", pixelData) +
         chunk("IEND", "");
}

inline std::string file(int w, int h, Kind k, const Samples& samples, const std::string& before = "") {
  return file(w, h, k, zlibStored(rawRows(w, h, k, samples)), before);
}

}  // namespace testing_support::png
