#include "scaler.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pf::sdl {

namespace {

const std::uint32_t* rowOf(const Pixels32& p, int y) {
  return reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const unsigned char*>(p.pixels) +
                                                std::ptrdiff_t(y) * p.pitch);
}

// The loops below go byte by byte with no dependence between bytes, so the
// compiler does many at once.

#if defined(__SSE2__)
// Four pixels mixed byte by byte, each byte in a sixteen-bit lane:
// (a * (256 - w) + b * w) >> 8, with the weights of the first two pixels in
// `wLow` and of the last two in `wHigh`, one a byte. The sums of the loops below.
inline __m128i mixFour(__m128i a, __m128i b, __m128i wLow, __m128i wHigh) {
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256);
  __m128i mixed[2];
  for (int half = 0; half < 2; ++half) {
    __m128i w = half ? wHigh : wLow;
    __m128i aw = half ? _mm_unpackhi_epi8(a, zero) : _mm_unpacklo_epi8(a, zero);
    __m128i bw = half ? _mm_unpackhi_epi8(b, zero) : _mm_unpacklo_epi8(b, zero);
    mixed[half] = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(aw, _mm_sub_epi16(full, w)), _mm_mullo_epi16(bw, w)), 8);
  }
  return _mm_packus_epi16(mixed[0], mixed[1]);
}
#endif

void mixRows(const std::uint32_t* upper, const std::uint32_t* lower, unsigned f, std::uint32_t* out, int count) {
  const auto* a = reinterpret_cast<const unsigned char*>(upper);
  const auto* b = reinterpret_cast<const unsigned char*>(lower);
  auto* o = reinterpret_cast<unsigned char*>(out);
  const std::uint16_t g = std::uint16_t(256 - f), h = std::uint16_t(f);
  // Sixteen bits hold 255 * 256, so the sums stay in sixteen-bit lanes.
  for (int i = 0; i < count * 4; ++i)
    o[i] = static_cast<unsigned char>(std::uint16_t(std::uint16_t(a[i] * g) + std::uint16_t(b[i] * h)) >> 8);
}

void mixColumns(const std::uint32_t* first, const std::uint32_t* second, const std::uint16_t* weights,
                std::uint32_t* out, int count) {
#if defined(__SSE2__)
  if (count >= 4) {
    // Four pixels at a time. The last four end where the run does, over pixels
    // already mixed: a run of any length takes no byte-by-byte tail.
    auto four = [&](int i) {
      const auto* w = reinterpret_cast<const __m128i*>(weights + std::ptrdiff_t(i) * 4);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                       mixFour(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first + i)),
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + i)), _mm_loadu_si128(w),
                               _mm_loadu_si128(w + 1)));
    };
    int i = 0;
    for (; i + 4 <= count; i += 4) four(i);
    if (i < count) four(count - 4);
    return;
  }
#endif
  const auto* a = reinterpret_cast<const unsigned char*>(first);
  const auto* b = reinterpret_cast<const unsigned char*>(second);
  auto* o = reinterpret_cast<unsigned char*>(out);
  for (int i = 0; i < count * 4; ++i) {
    std::uint16_t w = weights[i];
    o[i] = static_cast<unsigned char>(
        std::uint16_t(std::uint16_t(a[i] * std::uint16_t(256 - w)) + std::uint16_t(b[i] * w)) >> 8);
  }
}

// One pixel mixed from two by one weight, with the sums of mixColumns: two
// bytes at a time, each in a sixteen-bit lane of the word. Where a picture is
// shrunk to half or less, its runs are a pixel or two long, and this beats a
// loop per run.
inline std::uint32_t mixPixel(std::uint32_t a, std::uint32_t b, unsigned f) {
  const unsigned g = 256 - f;
  std::uint32_t rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
  std::uint32_t ag = (((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f) & 0xFF00FF00u;
  return rb | ag;
}

constexpr int kLongRun = 4;  // from here on a run is mixed many bytes at once

// How much of a pixel of alpha `a` shows at `alpha`, in 1/256: a * alpha / 255
// (exactly, for any two bytes), made to reach 256 for full cover.
inline unsigned coverOf(unsigned a, unsigned alpha) {
  unsigned x = a * alpha;
  unsigned shown = (x + 1 + (x >> 8)) >> 8;
  return shown + (shown >> 7);
}

inline unsigned char mixByte(unsigned d, unsigned s, unsigned w) {
  return static_cast<unsigned char>((s * w + d * (256 - w)) >> 8);
}

// Each pixel of `row` laid over `out`: every byte becomes
// (s * w + d * (256 - w)) >> 8, w its pixel's cover.
void lay(const std::uint32_t* row, bool srcHasAlpha, unsigned alpha, std::uint32_t* out, int count) {
  int i = 0;
#if defined(__SSE2__)
  if (srcHasAlpha && alpha == 255) {
    // Four pixels at a time, what is there mixed towards the picture by its cover.
    const __m128i zero = _mm_setzero_si128();
    auto cover = [](__m128i wide) {
      __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(wide, 0xFF), 0xFF);  // each pixel's alpha, four times
      return _mm_add_epi16(a, _mm_srli_epi16(a, 7));  // coverOf(a, 255) is a + (a >> 7): a * 255 / 255 is a
    };
    // Most of a card is opaque: there the mix is the picture's pixel, and
    // where it is clear, what was there.
    const __m128i alphas = _mm_set1_epi32(int(0xFF000000u));
    for (; i + 4 <= count; i += 4) {
      __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
      __m128i a = _mm_and_si128(s, alphas);
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alphas)) == 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), s);
        continue;
      }
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF) continue;
      __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                       mixFour(d, s, cover(_mm_unpacklo_epi8(s, zero)), cover(_mm_unpackhi_epi8(s, zero))));
    }
  }
#endif
  for (; i < count; ++i) {
    std::uint32_t s = row[i], d = out[i];
    unsigned w = coverOf(srcHasAlpha ? s >> 24 : 255, alpha);
    std::uint32_t o = 0;
    for (int shift = 0; shift < 32; shift += 8)
      o |= std::uint32_t(mixByte((d >> shift) & 255, (s >> shift) & 255, w)) << shift;
    out[i] = o;
  }
}

// At one to one every tap falls on a pixel: the part is those pixels, as they are.
bool oneToOne(const Pixels32& src, int width, int height, const PixelBox& part) {
  return src.width == width && src.height == height && part.x >= 0 && part.y >= 0 && part.w > 0 && part.h > 0 &&
         part.x + part.w <= width && part.y + part.h <= height;
}

}  // namespace

Pixels32 halve(const Pixels32& src, std::vector<std::uint32_t>& out) {
  const int w = src.width / 2, h = src.height / 2;
  out.assign(std::size_t(w) * std::size_t(h), 0);
  for (int y = 0; y < h; ++y) {
    const auto* a = reinterpret_cast<const unsigned char*>(rowOf(src, 2 * y));
    const auto* b = reinterpret_cast<const unsigned char*>(rowOf(src, 2 * y + 1));
    auto* o = reinterpret_cast<unsigned char*>(out.data() + std::size_t(y) * std::size_t(w));
    for (int x = 0; x < w * 4; ++x) {
      int i = (x / 4) * 8 + x % 4;
      o[x] = static_cast<unsigned char>((a[i] + a[i + 4] + b[i] + b[i + 4] + 2) / 4);
    }
  }
  return Pixels32{out.data(), w, h, w * 4};
}

// Pixel centres line up: destination pixel i samples the source at
// (i + 0.5) * src / dst - 0.5, clamped to the picture's edge pixels.
void BilinearScaler::taps(int srcSize, int dstSize, int from, int count, std::vector<Tap>& out) {
  out.resize(std::size_t(count));
  for (int i = 0; i < count; ++i) {
    long long at = (2LL * (from + i) + 1) * srcSize * 256 / (2LL * dstSize) - 128;  // in 1/256 of a pixel
    Tap t{0, 0};
    if (at > 0) {
      t.index = int(at >> 8);
      t.fraction = unsigned(at & 255);
    }
    if (t.index >= srcSize - 1) t = Tap{srcSize - 1, 0};
    out[std::size_t(i)] = t;
  }
}

// Each output row mixes its two source rows first, over the columns the part
// reads, then mixes across into `rowOut(y)`; `afterRow(y)` then has the row.
template <class RowOut, class AfterRow>
void BilinearScaler::scaleRows(const Pixels32& src, int width, int height, const PixelBox& part, RowOut rowOut,
                               AfterRow afterRow) {
  if (part.w <= 0 || part.h <= 0 || src.width <= 0 || src.height <= 0 || width <= 0 || height <= 0) return;
  taps(src.width, width, part.x, part.w, columns_);
  taps(src.height, height, part.y, part.h, rows_);
  const int spanStart = columns_.front().index;
  const int span = std::min(columns_.back().index + 2, src.width) - spanStart;
  const std::size_t n = std::size_t(part.w);
  weights_.resize(n * 4);
  mixed_.resize(std::size_t(span));
  runs_.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const Tap& c = columns_[i];
    std::fill_n(weights_.begin() + std::ptrdiff_t(i * 4), 4, std::uint16_t(c.fraction));
    int first = c.index - spanStart;
    // With no weight on it the second pixel can be any; the next one is read
    // wherever the row has it, so the run goes on.
    int second = c.fraction || first + 1 < span ? first + 1 : first;
    Run* last = runs_.empty() ? nullptr : &runs_.back();
    if (last && last->first + last->length == first && last->second + last->length == second)
      ++last->length;
    else
      runs_.push_back(Run{int(i), first, second, 1});
  }
  for (int y = 0; y < part.h; ++y) {
    const Tap& r = rows_[std::size_t(y)];
    const std::uint32_t* line = rowOf(src, r.index) + spanStart;
    if (r.fraction != 0) {
      mixRows(line, rowOf(src, std::min(r.index + 1, src.height - 1)) + spanStart, r.fraction, mixed_.data(), span);
      line = mixed_.data();
    }
    std::uint32_t* out = rowOut(y);
    for (const Run& run : runs_) {
      if (run.length >= kLongRun) {
        mixColumns(line + run.first, line + run.second, weights_.data() + std::size_t(run.out) * 4, out + run.out,
                   run.length);
        continue;
      }
      for (int k = 0; k < run.length; ++k)
        out[run.out + k] = mixPixel(line[run.first + k], line[run.second + k], columns_[std::size_t(run.out + k)].fraction);
    }
    afterRow(y);
  }
}

void BilinearScaler::scale(const Pixels32& src, int width, int height, const PixelBox& part, std::uint32_t* out,
                           int outPitch) {
  auto* base = reinterpret_cast<unsigned char*>(out);
  if (oneToOne(src, width, height, part)) {
    for (int y = 0; y < part.h; ++y)
      std::memcpy(base + std::ptrdiff_t(y) * outPitch, rowOf(src, part.y + y) + part.x, std::size_t(part.w) * 4);
    return;
  }
  scaleRows(
      src, width, height, part,
      [&](int y) { return reinterpret_cast<std::uint32_t*>(base + std::ptrdiff_t(y) * outPitch); }, [](int) {});
}

void BilinearScaler::scaleOver(const Pixels32& src, bool srcHasAlpha, std::uint8_t alpha, int width, int height,
                               const PixelBox& part, std::uint32_t* out, int outPitch) {
  auto* base = reinterpret_cast<unsigned char*>(out);
  if (oneToOne(src, width, height, part)) {
    for (int y = 0; y < part.h; ++y)
      lay(rowOf(src, part.y + y) + part.x, srcHasAlpha, alpha,
          reinterpret_cast<std::uint32_t*>(base + std::ptrdiff_t(y) * outPitch), part.w);
    return;
  }
  row_.resize(std::size_t(std::max(part.w, 0)));
  scaleRows(src, width, height, part, [&](int) { return row_.data(); }, [&](int y) {
    lay(row_.data(), srcHasAlpha, alpha, reinterpret_cast<std::uint32_t*>(base + std::ptrdiff_t(y) * outPitch),
        part.w);
  });
}

}  // namespace pf::sdl
