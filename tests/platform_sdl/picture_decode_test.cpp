// Decoding pictures: every kind of PNG comes out in the window's channel order
// with its own pixels; a damaged one, or one whose pixel data inflates far
// past its rows, comes back at once; and where a picture is fully opaque, a box
// redrawn around it is cut and nothing under it is drawn: the box found must
// hold nothing but opaque pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/core/png_check.h"
#include "platform/sdl/picture_decode.h"
#include "inflating_png.h"
#include "tests/platform/png_fixtures.h"

namespace pf::sdl {
namespace {

struct Shape {
  std::string name;
  int w, h;
  std::function<Uint8(int, int)> alpha;  // of each pixel
  double leastCovered;                   // of the picture; none is found where negative
};

void PrintTo(const Shape& s, std::ostream* out) { *out << s.name; }

SurfacePtr picture(const Shape& s) {
  SurfacePtr p(SDL_CreateRGBSurfaceWithFormat(0, s.w, s.h, 32, SDL_PIXELFORMAT_ARGB8888));
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x)
      reinterpret_cast<Uint32*>(static_cast<Uint8*>(p->pixels) + y * p->pitch)[x] =
          (Uint32(s.alpha(x, y)) << 24) | 0x336699u;
  return p;
}

// A card with rounded corners and a soft rim, as the menu's buttons are.
Uint8 card(int x, int y, int w, int h, int radius) {
  float dx = std::max({float(radius - x) - 0.5f, float(x - (w - 1 - radius)) - 0.5f, 0.0f});
  float dy = std::max({float(radius - y) - 0.5f, float(y - (h - 1 - radius)) - 0.5f, 0.0f});
  float edge = float(radius) - std::hypot(dx, dy);
  return Uint8(std::clamp(edge, 0.0f, 1.0f) * 255);
}

class OpaqueMiddle : public testing::TestWithParam<Shape> {};

TEST_P(OpaqueMiddle, HoldsOnlyOpaquePixelsAndMostOfAnOpaqueMiddle) {
  const Shape& s = GetParam();
  SurfacePtr p = picture(s);
  SDL_Rect r = opaqueMiddle(*p);
  if (s.leastCovered < 0) {
    EXPECT_TRUE(r.w == 0 || r.h == 0) << "a box " << r.w << "x" << r.h << " where the middle is not opaque";
    return;
  }
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) ASSERT_EQ(s.alpha(x, y), 255) << "at " << x << "," << y;
  EXPECT_GE(double(r.w) * r.h, s.leastCovered * s.w * s.h);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, OpaqueMiddle,
    testing::Values(Shape{"Card", 352, 220, [](int x, int y) { return card(x, y, 352, 220, 24); }, 0.75},
                    Shape{"Disc", 200, 200,
                          [](int x, int y) { return Uint8(std::hypot(x - 99.5, y - 99.5) < 90 ? 255 : 0); }, 0.3},
                    Shape{"OpaqueThroughout", 64, 32, [](int, int) { return Uint8(255); }, 1.0},
                    Shape{"ClearMiddle", 100, 100,
                          [](int x, int y) { return Uint8(std::abs(x - 50) < 10 && std::abs(y - 50) < 10 ? 0 : 255); },
                          -1},
                    Shape{"HalfFaded", 80, 80, [](int, int) { return Uint8(128); }, -1},
                    // Off the middle: whatever box is found leaves the pixel out.
                    Shape{"OneClearPixelInside", 120, 90, [](int x, int y) { return Uint8(x == 70 && y == 40 ? 0 : 255); },
                          0}),
    [](const testing::TestParamInfo<Shape>& info) { return info.param.name; });

namespace png = testing_support::png;

std::span<const unsigned char> bytesOf(const std::string& s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

int v8(int x, int y, int c) { return (x * 37 + y * 71 + c * 101) & 0xFF; }
Uint32 argb(int a, int r, int g, int b) { return (Uint32(a) << 24) | (Uint32(r) << 16) | (Uint32(g) << 8) | Uint32(b); }

std::string palette16() {
  std::string plte;
  for (int i = 0; i < 16; ++i) plte += {char(i * 16), char(255 - i * 16), char(i * 7)};
  return png::chunk("PLTE", plte);
}
int paletteIndex(int x, int y) { return (x * 3 + y) % 16; }
const int kPaletteAlpha[4] = {0, 64, 128, 200};  // of the first four entries; the rest are opaque

struct PngKind {
  std::string name;
  png::Kind kind;
  png::Samples samples;
  std::function<Uint32(int, int)> expected;  // ARGB8888; where opaque, the alpha byte is not compared
  bool alpha;
  std::string before = "";  // palette, transparency
};
void PrintTo(const PngKind& k, std::ostream* out) { *out << k.name; }

png::Samples channels8(std::vector<int> which, int scale = 1, int low = 0) {
  return [which, scale, low](int x, int y) {
    std::vector<int> v;
    for (int c : which) v.push_back(v8(x, y, c) * scale + low);
    return v;
  };
}
png::Samples greyOf(int depth) {
  return [depth](int x, int y) { return std::vector<int>{(x + y) % (1 << depth)}; };
}
std::function<Uint32(int, int)> expectedGrey(int depth) {
  return [depth](int x, int y) {
    int g = (x + y) % (1 << depth) * 255 / ((1 << depth) - 1);
    return argb(255, g, g, g);
  };
}
Uint32 expectedRgba(int x, int y) { return argb(v8(x, y, 3), v8(x, y, 0), v8(x, y, 1), v8(x, y, 2)); }
Uint32 expectedRgb(int x, int y) { return argb(255, v8(x, y, 0), v8(x, y, 1), v8(x, y, 2)); }
Uint32 expectedPalette(int x, int y, bool transparent) {
  int i = paletteIndex(x, y);
  return argb(transparent && i < 4 ? kPaletteAlpha[i] : 255, (i * 16) & 0xFF, 255 - i * 16, i * 7);
}
// RGB with one colour made transparent: every fifth pixel along a diagonal has it.
bool keyed(int x, int y) { return (x + y) % 5 == 0; }

std::vector<PngKind> kinds() {
  std::vector<PngKind> all{
      {"Rgba8", {6, 8}, channels8({0, 1, 2, 3}), expectedRgba, true},
      {"Rgba16", {6, 16}, channels8({0, 1, 2, 3}, 256, 0x5A), expectedRgba, true},
      {"Rgb8", {2, 8}, channels8({0, 1, 2}), expectedRgb, false},
      {"Rgb16", {2, 16}, channels8({0, 1, 2}, 256, 0xA5), expectedRgb, false},
      {"Grey1", {0, 1}, greyOf(1), expectedGrey(1), false},
      {"Grey2", {0, 2}, greyOf(2), expectedGrey(2), false},
      {"Grey4", {0, 4}, greyOf(4), expectedGrey(4), false},
      {"Grey8", {0, 8}, greyOf(8), expectedGrey(8), false},
      {"GreyAlpha8", {4, 8}, channels8({0, 3}),
       [](int x, int y) { return argb(v8(x, y, 3), v8(x, y, 0), v8(x, y, 0), v8(x, y, 0)); }, true},
      {"Palette8", {3, 8}, [](int x, int y) { return std::vector<int>{paletteIndex(x, y)}; },
       [](int x, int y) { return expectedPalette(x, y, false); }, false, palette16()},
      {"Palette4WithTransparency", {3, 4}, [](int x, int y) { return std::vector<int>{paletteIndex(x, y)}; },
       [](int x, int y) { return expectedPalette(x, y, true); }, true,
       palette16() + png::chunk("tRNS", std::string{char(0), char(64), char(128), char(200)})},
      {"PaletteWithOpaqueTransparency", {3, 8}, [](int x, int y) { return std::vector<int>{paletteIndex(x, y)}; },
       [](int x, int y) { return expectedPalette(x, y, false); }, false,
       palette16() + png::chunk("tRNS", std::string(16, '\xff'))},
      {"RgbWithAColourKey", {2, 8},
       [](int x, int y) { return keyed(x, y) ? std::vector<int>{10, 20, 30} : channels8({0, 1, 2})(x, y); },
       [](int x, int y) { return keyed(x, y) ? argb(0, 10, 20, 30) : expectedRgb(x, y); }, true,
       png::chunk("tRNS", std::string{0, 10, 0, 20, 0, 30})},
  };
  std::vector<PngKind> interlaced;
  for (const PngKind& k : all) {
    PngKind i = k;
    i.name += "Interlaced";
    i.kind.interlaced = true;
    interlaced.push_back(i);
  }
  all.insert(all.end(), interlaced.begin(), interlaced.end());
  return all;
}

class PngKinds : public testing::TestWithParam<PngKind> {};

TEST_P(PngKinds, DecodeToTheirOwnPixels) {
  const PngKind& k = GetParam();
  const int w = 13, h = 11;  // the last passes of an interlaced picture cover it only in part
  DecodedPicture d = decodePng(bytesOf(png::file(w, h, k.kind, k.samples, k.before)));
  ASSERT_TRUE(d.surface) << d.error;
  EXPECT_EQ(d.surface->format->format, k.alpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888);
  ASSERT_EQ(d.surface->w, w);
  ASSERT_EQ(d.surface->h, h);
  const Uint32 compared = k.alpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Uint32 got = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(d.surface->pixels) + y * d.surface->pitch)[x];
      ASSERT_EQ(got & compared, k.expected(x, y) & compared) << "at " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, PngKinds, testing::ValuesIn(kinds()),
                         [](const testing::TestParamInfo<PngKind>& info) { return info.param.name; });

// Cut after any byte, a picture is refused, saying why; nothing reads past the end.
// Noise, coded by deflate's fixed codes alone: its pixel data is an eighth
// larger than its rows, and still no more than such an encoder writes.
TEST(PngEncoders, PixelDataInFixedCodesOnlyDecodes) {
  const png::Kind rgba{6, 8, false};
  const int w = 256, h = 256;
  auto noise = [](int x, int y) {
    std::uint32_t n = std::uint32_t(x * 7919 + y * 104729) * 2654435761u;
    return std::vector<int>{int(n >> 24), int((n >> 16) & 0xFF), int((n >> 8) & 0xFF), int(n & 0xFF)};
  };
  const std::string raw = png::rawRows(w, h, rgba, noise);
  const std::string data = png::zlibFixedLiterals(raw);
  ASSERT_GT(data.size(), raw.size() * 105 / 100);
  DecodedPicture d = decodePng(bytesOf(png::file(w, h, rgba, data)));
  ASSERT_TRUE(d.surface) << d.error;
  for (int y : {0, 100, h - 1})
    for (int x : {0, 37, w - 1}) {
      std::vector<int> v = noise(x, y);
      Uint32 p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(d.surface->pixels) + y * d.surface->pitch)[x];
      EXPECT_EQ(p, argb(v[3], v[0], v[1], v[2])) << x << "," << y;
    }
}

TEST(DamagedPictures, CutAnywhereComeBackSayingWhy) {
  const std::string whole = png::file(6, 5, png::Kind{3, 8, true},
                                      [](int x, int y) { return std::vector<int>{paletteIndex(x, y)}; },
                                      palette16() + png::chunk("tRNS", std::string{char(0), char(64)}));
  ASSERT_TRUE(decodePng(bytesOf(whole)).surface);
  for (std::size_t length = 0; length < whole.size(); ++length) {
    std::string cut = whole.substr(0, length);  // its own buffer: a read past it is caught by ASan
    DecodedPicture d = decodePng(bytesOf(cut));
    EXPECT_FALSE(d.surface) << "cut at " << length;
    EXPECT_FALSE(d.error.empty()) << "cut at " << length;
  }
}

TEST(DamagedPictures, PixelDataInflatingFarPastItsRowsStopsAtThem) {
  // 16 MB of rows, then 16 MB of compressed zeros: some 16 GB inflated.
  const png::Kind rgba{6, 8, false};
  const int w = 2048, h = 2048;
  const std::string raw = png::rawRows(w, h, rgba, [](int, int y) { return std::vector<int>{y & 0xFF, 0, 0, 255}; });
  pf::PngHeader header{std::uint32_t(w), std::uint32_t(h), 8, 6, false};
  std::string data = testing_support::png::rowsThenEndlessZeros(raw, std::size_t(pf::pngMostPixelData(header)) - 64 * 1024);
  ASSERT_GT(data.size(), raw.size() * 99 / 100);
  DecodedPicture d = decodePng(bytesOf(png::file(w, h, rgba, data)));
  ASSERT_TRUE(d.surface) << d.error;
  for (int y : {0, 1, 1000, h - 1}) {
    Uint32 p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(d.surface->pixels) + y * d.surface->pitch)[w - 1];
    EXPECT_EQ(p, argb(255, y & 0xFF, 0, 0)) << "row " << y;
  }
}

}  // namespace
}  // namespace pf::sdl
