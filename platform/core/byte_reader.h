#pragma once
// Reads the bytes of a file we did not write without ever running past their end:
// every read gives an optional, every step is checked in 64 bits, and a failed
// read moves nothing. Header readers use this and never index bytes themselves.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace pf {

class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::span<const unsigned char> bytes) : bytes_(bytes) {}

  std::size_t offset() const { return offset_; }
  std::size_t size() const { return bytes_.size(); }
  std::size_t remaining() const { return bytes_.size() - offset_; }
  bool atEnd() const { return offset_ == bytes_.size(); }

  // Moves to an absolute offset; false, and nothing moves, past the end.
  bool seek(std::uint64_t offset) {
    if (offset > bytes_.size()) return false;
    offset_ = std::size_t(offset);
    return true;
  }
  // Steps over n bytes; false, and nothing moves, when fewer are left.
  bool skip(std::uint64_t n) {
    if (n > remaining()) return false;
    offset_ += std::size_t(n);
    return true;
  }

  std::optional<std::uint8_t> u8() { return unsignedOf<1>(false); }
  std::optional<std::uint16_t> u16le() { return unsignedOf<2>(false); }
  std::optional<std::uint16_t> u16be() { return unsignedOf<2>(true); }
  std::optional<std::uint32_t> u32le() { return unsignedOf<4>(false); }
  std::optional<std::uint32_t> u32be() { return unsignedOf<4>(true); }

  // The next n bytes, moving past them.
  std::optional<std::span<const unsigned char>> bytes(std::uint64_t n) {
    if (n > remaining()) return std::nullopt;
    auto out = bytes_.subspan(offset_, std::size_t(n));
    offset_ += std::size_t(n);
    return out;
  }
  // Up to n bytes, fewer where the end comes first (a chunk cut by the file's end).
  std::span<const unsigned char> upTo(std::uint64_t n) {
    std::size_t take = n < remaining() ? std::size_t(n) : remaining();
    auto out = bytes_.subspan(offset_, take);
    offset_ += take;
    return out;
  }
  // A reader over the next n bytes alone, moving past them.
  std::optional<ByteReader> sub(std::uint64_t n) {
    auto part = bytes(n);
    if (!part) return std::nullopt;
    return ByteReader(*part);
  }

  // The next n bytes, without moving.
  std::optional<std::span<const unsigned char>> peek(std::uint64_t n) const {
    if (n > remaining()) return std::nullopt;
    return bytes_.subspan(offset_, std::size_t(n));
  }
  // Whether the bytes here are `tag`, without moving.
  bool at(std::string_view tag) const {
    auto here = peek(tag.size());
    if (!here) return false;
    for (std::size_t i = 0; i < tag.size(); ++i)
      if ((*here)[i] != static_cast<unsigned char>(tag[i])) return false;
    return true;
  }
  // Moves past `tag` when the bytes here are it.
  bool expect(std::string_view tag) { return at(tag) && skip(tag.size()); }

 private:
  template <std::size_t N>
  auto unsignedOf(bool bigEndian) -> std::optional<
      std::conditional_t<N == 1, std::uint8_t, std::conditional_t<N == 2, std::uint16_t, std::uint32_t>>> {
    using T = std::conditional_t<N == 1, std::uint8_t, std::conditional_t<N == 2, std::uint16_t, std::uint32_t>>;
    auto raw = bytes(N);
    if (!raw) return std::nullopt;
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < N; ++i) {
      std::uint32_t b = (*raw)[bigEndian ? i : N - 1 - i];
      v = (v << 8) | b;
    }
    return T(v);
  }

  std::span<const unsigned char> bytes_;
  std::size_t offset_ = 0;
};

}  // namespace pf
