#pragma once
// A PNG checked whole from its bytes before any decoder sees them: every chunk
// lies inside the file, IHDR comes first and IEND last, and the compressed
// pixel data is no bigger than deflate could ever need for the image's rows,
// so no stream can inflate far past its pixels. A decoder trusts nothing else
// of the file, and stops at the rows where the stream holds more.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace pf {

struct PngHeader {
  std::uint32_t width = 0, height = 0;
  std::uint8_t bitDepth = 0, colourType = 0;
  bool interlaced = false;
};

// The signature and the IHDR chunk (the first 33 bytes); nullopt, with `problem`
// saying why in words for the console, where they are not a PNG's.
std::optional<PngHeader> pngHeaderOf(std::span<const unsigned char> start, std::string& problem);
constexpr std::size_t kPngHeaderBytes = 33;

// What the rows inflate to: each row's filter byte and its pixels, over the
// seven passes of an interlaced image.
std::uint64_t pngRowBytes(const PngHeader& h);
// The most compressed pixel data a file of these rows may hold.
std::uint64_t pngMostPixelData(const PngHeader& h);
// The longest file of this header: its pixel data, and a little room for the
// chunks around it.
std::uint64_t pngMostFileBytes(const PngHeader& h);

struct PngCheck {
  PngHeader header;
  std::size_t end = 0;  // the file's bytes up to and with IEND; any after are no part of it
  std::string problem;  // empty where the file passed
  bool passed() const { return problem.empty(); }
};
PngCheck checkPng(std::span<const unsigned char> file);

}  // namespace pf
