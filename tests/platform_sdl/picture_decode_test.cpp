// Where a picture is fully opaque, a box redrawn around it is cut and nothing
// under it is drawn: the box found must hold nothing but opaque pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/sdl/picture_decode.h"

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

}  // namespace
}  // namespace pf::sdl
