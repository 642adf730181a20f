#include "scaler.h"

#include <algorithm>
#include <cstring>

namespace pf::sdl {

namespace {

const std::uint32_t* rowOf(const Pixels32& p, int y) {
  return reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const unsigned char*>(p.pixels) +
                                                std::ptrdiff_t(y) * p.pitch);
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
    ScalerRun* last = runs_.empty() ? nullptr : &runs_.back();
    if (last && last->first + last->length == first && last->second + last->length == second)
      ++last->length;
    else
      runs_.push_back(ScalerRun{int(i), first, second, 1});
  }
  for (int y = 0; y < part.h; ++y) {
    const Tap& r = rows_[std::size_t(y)];
    const std::uint32_t* line = rowOf(src, r.index) + spanStart;
    if (r.fraction != 0) {
      kernels_->mixRows(line, rowOf(src, std::min(r.index + 1, src.height - 1)) + spanStart, r.fraction,
                        mixed_.data(), span);
      line = mixed_.data();
    }
    kernels_->mixAcross(line, runs_.data(), int(runs_.size()), weights_.data(), rowOut(y));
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
      kernels_->lay(rowOf(src, part.y + y) + part.x, srcHasAlpha, alpha,
                    reinterpret_cast<std::uint32_t*>(base + std::ptrdiff_t(y) * outPitch), part.w);
    return;
  }
  row_.resize(std::size_t(std::max(part.w, 0)));
  scaleRows(src, width, height, part, [&](int) { return row_.data(); }, [&](int y) {
    kernels_->lay(row_.data(), srcHasAlpha, alpha,
                  reinterpret_cast<std::uint32_t*>(base + std::ptrdiff_t(y) * outPitch), part.w);
  });
}

}  // namespace pf::sdl
