// The game's own scaler for the software renderer: a part must come out as
// the same pixels of the whole, or a box redrawn alone would not match the
// frame drawn whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdl/scaler.h"

namespace pf::sdl {
namespace {

struct Picture {
  int width, height;
  std::vector<std::uint32_t> pixels;
  Pixels32 view() const { return Pixels32{pixels.data(), width, height, width * 4}; }
};

// Every byte of every pixel differs from its neighbours, so a wrong tap shows.
Picture pattern(int width, int height) {
  Picture p{width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height))};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      p.pixels[std::size_t(y * width + x)] =
          (std::uint32_t((x * 37 + y * 11) & 255) << 24) | (std::uint32_t((x * 5 + y * 71) & 255) << 16) |
          (std::uint32_t((x * x + y) & 255) << 8) | std::uint32_t((x + y * y * 3) & 255);
  return p;
}

// Both builds of the row loops this processor runs; each must give the same bytes.
std::vector<std::pair<std::string, const ScalerKernels*>> kernelBuilds() {
  return {{"portable loops", &portableKernels()}, {"fastest loops", &fastestKernels()}};
}

std::vector<std::uint32_t> scaled(const Picture& src, int width, int height, PixelBox part,
                                  const ScalerKernels& kernels) {
  std::vector<std::uint32_t> out(std::size_t(part.w) * std::size_t(part.h), 0xDEADBEEF);
  BilinearScaler scaler(kernels);
  scaler.scale(src.view(), width, height, part, out.data(), part.w * 4);
  return out;
}

struct PartCase {
  std::string name;
  int srcW, srcH, dstW, dstH;
  PixelBox part;
};

void PrintTo(const PartCase& c, std::ostream* out) { *out << c.name; }

class ScaledPart : public testing::TestWithParam<PartCase> {};

TEST_P(ScaledPart, IsTheSamePixelsAsThoseOfTheWhole) {
  const PartCase& c = GetParam();
  Picture src = pattern(c.srcW, c.srcH);
  for (const auto& [build, kernels] : kernelBuilds()) {
    std::vector<std::uint32_t> whole = scaled(src, c.dstW, c.dstH, PixelBox{0, 0, c.dstW, c.dstH}, *kernels);
    std::vector<std::uint32_t> part = scaled(src, c.dstW, c.dstH, c.part, *kernels);
    for (int y = 0; y < c.part.h; ++y)
      for (int x = 0; x < c.part.w; ++x)
        ASSERT_EQ(part[std::size_t(y * c.part.w + x)],
                  whole[std::size_t((c.part.y + y) * c.dstW + c.part.x + x)])
            << "at " << c.part.x + x << "," << c.part.y + y << " with the " << build;
  }
}

INSTANTIATE_TEST_SUITE_P(Scaler, ScaledPart,
                         testing::Values(PartCase{"Enlarged", 40, 30, 55, 41, {7, 9, 23, 17}},
                                         PartCase{"Shrunk", 90, 70, 37, 29, {0, 13, 20, 16}},
                                         PartCase{"PartAtTheFarEdges", 33, 21, 71, 45, {50, 30, 21, 15}},
                                         PartCase{"OneColumnOneRow", 17, 13, 60, 44, {59, 43, 1, 1}},
                                         PartCase{"WiderNarrower", 64, 16, 30, 49, {3, 5, 27, 40}}),
                         [](const testing::TestParamInfo<PartCase>& info) { return info.param.name; });

TEST(Scaler, APictureOfOneColourStaysThatColourAtAnySize) {
  for (std::uint32_t colour : {0xFF336699u, 0x80FFFFFFu, 0x00000000u, 0xFFFFFFFFu}) {
    Picture src{13, 7, std::vector<std::uint32_t>(13 * 7, colour)};
    for (auto [w, h] : {std::pair{13, 7}, {29, 16}, {5, 3}, {1, 1}, {200, 2}})
      for (std::uint32_t p : scaled(src, w, h, PixelBox{0, 0, w, h}, fastestKernels()))
        ASSERT_EQ(p, colour) << w << "x" << h;
  }
}

TEST(Scaler, MixesNeighboursByHowFarEachPixelCentreLiesFromThem) {
  // Two pixels, 0 and 255 in each byte, stretched to four: the outer pixels
  // stay at the picture's edge colours, the inner ones lie a quarter of the way in.
  const ScalerKernels& k = fastestKernels();
  Picture src{2, 1, {0x00000000u, 0xFFFFFFFFu}};
  EXPECT_EQ(scaled(src, 4, 1, PixelBox{0, 0, 4, 1}, k),
            (std::vector<std::uint32_t>{0x00000000u, 0x3F3F3F3Fu, 0xBFBFBFBFu, 0xFFFFFFFFu}));
  Picture column{1, 2, {0x00000000u, 0xFFFFFFFFu}};
  EXPECT_EQ(scaled(column, 1, 4, PixelBox{0, 0, 1, 4}, k),
            (std::vector<std::uint32_t>{0x00000000u, 0x3F3F3F3Fu, 0xBFBFBFBFu, 0xFFFFFFFFu}));
  // At its own size it is copied unchanged.
  Picture p = pattern(9, 6);
  EXPECT_EQ(scaled(p, 9, 6, PixelBox{0, 0, 9, 6}, k), p.pixels);
}

// Bilinear as the scaler says it works, one byte at a time: destination pixel
// i samples the source at (i + 0.5) * src / dst - 0.5 in 1/256 of a pixel,
// clamped to the edge pixels; rows are mixed first, then columns.
std::vector<std::uint32_t> reference(const Picture& src, int width, int height) {
  auto tap = [](int i, int from, int to) {
    long long at = (2LL * i + 1) * from * 256 / (2LL * to) - 128;
    int index = at > 0 ? int(at >> 8) : 0;
    unsigned fraction = at > 0 ? unsigned(at & 255) : 0;
    if (index >= from - 1) index = from - 1, fraction = 0;
    return std::pair{index, fraction};
  };
  auto mix = [](std::uint32_t a, std::uint32_t b, unsigned f) {
    std::uint32_t o = 0;
    for (int shift = 0; shift < 32; shift += 8)
      o |= (((a >> shift & 255) * (256 - f) + (b >> shift & 255) * f) >> 8) << shift;
    return o;
  };
  auto at = [&](int x, int y) { return src.pixels[std::size_t(y * src.width + x)]; };
  std::vector<std::uint32_t> out;
  for (int y = 0; y < height; ++y) {
    auto [row, fy] = tap(y, src.height, height);
    int below = std::min(row + 1, src.height - 1);
    for (int x = 0; x < width; ++x) {
      auto [column, fx] = tap(x, src.width, width);
      int right = std::min(column + 1, src.width - 1);
      out.push_back(mix(mix(at(column, row), at(column, below), fy), mix(at(right, row), at(right, below), fy), fx));
    }
  }
  return out;
}

TEST(Scaler, GivesEveryPixelTheBilinearMixOfItsFourNeighbours) {
  // Runs of every length, ending anywhere in a group of four pixels.
  const std::pair<int, int> sizes[][2] = {
      {{40, 3}, {43, 7}}, {{37, 5}, {101, 9}}, {{90, 8}, {37, 5}}, {{352, 4}, {369, 5}}, {{704, 3}, {351, 2}}};
  for (const auto& [from, to] : sizes) {
    SCOPED_TRACE(::testing::Message() << from.first << "x" << from.second << " to " << to.first << "x" << to.second);
    Picture src = pattern(from.first, from.second);
    for (const auto& [build, kernels] : kernelBuilds())
      EXPECT_EQ(scaled(src, to.first, to.second, PixelBox{0, 0, to.first, to.second}, *kernels),
                reference(src, to.first, to.second))
          << "with the " << build;
  }
}

TEST(Scaler, LayingOverMixesEveryByteWithWhatIsThereByItsPixelsAlphaTimesTheFade) {
  // At its own size the picture is laid over unscaled; 37 pixels a row, so
  // pixels go eight, four and one at a time, with eight opaque and eight
  // clear ones in each row, as in most of a card and around it.
  const int width = 37;
  Picture src = pattern(width, 5), under = pattern(width, 5);
  std::reverse(under.pixels.begin(), under.pixels.end());
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 8; ++x) {
      src.pixels[std::size_t(y * width + 8 + x)] |= 0xFF000000u;
      src.pixels[std::size_t(y * width + 24 + x)] &= 0x00FFFFFFu;
    }
  for (const auto& [build, kernels] : kernelBuilds()) {
    for (bool hasAlpha : {true, false})
      for (unsigned fade : {255u, 128u, 0u}) {
        std::vector<std::uint32_t> out = under.pixels;
        BilinearScaler scaler(*kernels);
        scaler.scaleOver(src.view(), hasAlpha, std::uint8_t(fade), width, 5, PixelBox{0, 0, width, 5}, out.data(),
                         width * 4);
        for (std::size_t i = 0; i < out.size(); ++i) {
          std::uint32_t s = src.pixels[i], d = under.pixels[i];
          unsigned shown = (hasAlpha ? s >> 24 : 255u) * fade / 255;
          unsigned w = shown + (shown >> 7);
          std::uint32_t expected = 0;
          for (int shift = 0; shift < 32; shift += 8)
            expected |= ((((s >> shift) & 255) * w + ((d >> shift) & 255) * (256 - w)) >> 8) << shift;
          ASSERT_EQ(out[i], expected) << "pixel " << i << (hasAlpha ? " with alpha" : " opaque") << " at "
                                      << fade << " with the " << build;
        }
      }
  }
}

TEST(Scaler, HalvingTakesTheRoundedMeanOfEachTwoByTwoBlockAndDropsAnOddLastColumnAndRow) {
  Picture src{5, 3,
              {0x00000000u, 0x04040404u, 0xFFFFFFFFu, 0x01010101u, 0xAAAAAAAAu,  //
               0x02020202u, 0x01010101u, 0x00000000u, 0x00000000u, 0xAAAAAAAAu,  //
               0xAAAAAAAAu, 0xAAAAAAAAu, 0xAAAAAAAAu, 0xAAAAAAAAu, 0xAAAAAAAAu}};
  std::vector<std::uint32_t> half;
  Pixels32 h = halve(src.view(), half);
  EXPECT_EQ(h.width, 2);
  EXPECT_EQ(h.height, 1);
  // (0 + 4 + 2 + 1 + 2) / 4 = 2; (255 + 1 + 0 + 0 + 2) / 4 = 64
  EXPECT_EQ(half, (std::vector<std::uint32_t>{0x02020202u, 0x40404040u}));
}

}  // namespace
}  // namespace pf::sdl
