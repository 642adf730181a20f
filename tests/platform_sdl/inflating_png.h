#pragma once
// A PNG's pixel data that holds its rows, then as much compressed nothing as
// the file may hold: gigabytes once inflated.
#include <zlib.h>

#include <string>

#include "tests/platform/png_fixtures.h"

namespace testing_support::png {

// A zlib stream of the rows, flushed whole, then one piece of compressed zeros
// repeated (each piece stands alone) up to `compressedZeros` bytes in all.
inline std::string rowsThenEndlessZeros(const std::string& raw, std::size_t compressedZeros) {
  z_stream z{};
  deflateInit(&z, 9);
  std::string out(deflateBound(&z, uLong(raw.size())) + 1024, '\0');
  auto put = [&](const std::string& in, int flush) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, flush);
    return out.substr(0, out.size() - z.avail_out);
  };
  std::string stream = put(raw, Z_FULL_FLUSH);
  const std::string zeros(16 << 20, '\0');
  std::string piece = put(zeros, Z_FULL_FLUSH);
  uLong adler = adler32(1, reinterpret_cast<const Bytef*>(raw.data()), uInt(raw.size()));
  const uLong zerosAdler = adler32(1, reinterpret_cast<const Bytef*>(zeros.data()), uInt(zeros.size()));
  while (stream.size() + piece.size() < compressedZeros) {
    stream += piece;
    adler = adler32_combine(adler, zerosAdler, z_off_t(zeros.size()));
  }
  std::string last = put("", Z_FINISH);  // the final empty block, then the check of what zlib saw
  deflateEnd(&z);
  return stream + last.substr(0, last.size() - 4) + bigEndian(std::uint32_t(adler));
}

}  // namespace testing_support::png
