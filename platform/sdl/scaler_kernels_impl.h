// The scaler's row loops, included once into a namespace of each build of
// them (scaler_kernels.cpp, scaler_kernels_avx2.cpp): nothing here may be
// shared between builds. The includer brings <cstdint> and the intrinsics.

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

#if defined(__AVX2__)
// Eight pixels, as mixFour mixes four. The two halves of a register go alike,
// so `wLow` holds the weights of pixels 0, 1, 4 and 5, and `wHigh` of the rest.
inline __m256i mixEight(__m256i a, __m256i b, __m256i wLow, __m256i wHigh) {
  const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(256);
  auto mix = [&](__m256i aw, __m256i bw, __m256i w) {
    __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(aw, _mm256_sub_epi16(full, w)), _mm256_mullo_epi16(bw, w));
    return _mm256_srli_epi16(sum, 8);
  };
  return _mm256_packus_epi16(mix(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), wLow),
                             mix(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), wHigh));
}

// The weights of eight pixels, four a pixel, in the order mixEight takes them.
inline void eightWeights(const std::uint16_t* w, __m256i& low, __m256i& high) {
  __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w));
  __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 16));
  low = _mm256_permute2x128_si256(first, second, 0x20);
  high = _mm256_permute2x128_si256(first, second, 0x31);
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
#if defined(__AVX2__)
  if (count >= 8) {
    // As below, eight at a time.
    auto eight = [&](int i) {
      __m256i low, high;
      eightWeights(weights + std::ptrdiff_t(i) * 4, low, high);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                          mixEight(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + i)),
                                   _mm256_loadu_si256(reinterpret_cast<const __m256i*>(second + i)), low, high));
    };
    int i = 0;
    for (; i + 8 <= count; i += 8) eight(i);
    if (i < count) eight(count - 8);
    return;
  }
#endif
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
  // Most of a card is opaque: unfaded, the mix there is the picture's pixel;
  // where the picture is clear, it is what was there.
  const bool opaqueShows = srcHasAlpha && alpha == 255;
#if defined(__AVX2__)
  {
    // As below, eight pixels at a time.
    const __m256i zero = _mm256_setzero_si256(), alphas = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i fade = _mm256_set1_epi16(short(alpha)), one = _mm256_set1_epi16(1), full = _mm256_set1_epi16(255);
    auto cover = [&](__m256i wide) {
      __m256i a = srcHasAlpha ? _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(wide, 0xFF), 0xFF) : full;
      if (alpha != 255) {
        __m256i x = _mm256_mullo_epi16(a, fade);
        a = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, one), _mm256_srli_epi16(x, 8)), 8);
      }
      return _mm256_add_epi16(a, _mm256_srli_epi16(a, 7));
    };
    for (; i + 8 <= count; i += 8) {
      __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i));
      if (srcHasAlpha) {
        __m256i a = _mm256_and_si256(s, alphas);
        if (opaqueShows && _mm256_movemask_epi8(_mm256_cmpeq_epi32(a, alphas)) == -1) {
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), s);
          continue;
        }
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, zero)) == -1) continue;
      }
      __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                          mixEight(d, s, cover(_mm256_unpacklo_epi8(s, zero)), cover(_mm256_unpackhi_epi8(s, zero))));
    }
  }
#endif
#if defined(__SSE2__)
  {
    // Four pixels at a time, what is there mixed towards the picture by each
    // pixel's cover, worked out in sixteen-bit lanes as coverOf does.
    const __m128i zero = _mm_setzero_si128(), alphas = _mm_set1_epi32(int(0xFF000000u));
    const __m128i fade = _mm_set1_epi16(short(alpha)), one = _mm_set1_epi16(1), full = _mm_set1_epi16(255);
    auto cover = [&](__m128i wide) {
      __m128i a = srcHasAlpha ? _mm_shufflehi_epi16(_mm_shufflelo_epi16(wide, 0xFF), 0xFF) : full;
      if (alpha != 255) {  // unfaded, a * 255 / 255 is a
        __m128i x = _mm_mullo_epi16(a, fade);
        a = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
      }
      return _mm_add_epi16(a, _mm_srli_epi16(a, 7));
    };
    for (; i + 4 <= count; i += 4) {
      __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
      if (srcHasAlpha) {
        __m128i a = _mm_and_si128(s, alphas);
        if (opaqueShows && _mm_movemask_epi8(_mm_cmpeq_epi32(a, alphas)) == 0xFFFF) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), s);
          continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF) continue;
      }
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

// A row across, run by run: long runs many bytes at once, short ones (a
// picture shrunk to half or less) a pixel at a time.
void mixAcross(const std::uint32_t* line, const ScalerRun* runs, int runCount, const std::uint16_t* weights,
               std::uint32_t* out) {
  for (int r = 0; r < runCount; ++r) {
    const ScalerRun& run = runs[r];
    if (run.length >= kLongRun) {
      mixColumns(line + run.first, line + run.second, weights + std::ptrdiff_t(run.out) * 4, out + run.out,
                 run.length);
      continue;
    }
    for (int k = 0; k < run.length; ++k)
      out[run.out + k] = mixPixel(line[run.first + k], line[run.second + k], weights[std::ptrdiff_t(run.out + k) * 4]);
  }
}

constexpr ScalerKernels kKernels{mixRows, mixAcross, lay};
