#include <gtest/gtest.h>

#include "app/content_area.h"

namespace {

TEST(ContentArea, FollowsThePixelRatio) {
  struct Case {
    int pixelWidth, pixelHeight;  // upright
    int W, H;                     // the game runs landscape
  } cases[] = {
      {768, 1024, 1200, 900},   // 4/3
      {640, 960, 1200, 800},    // 1.5: both rules meet
      {1080, 1920, 1422, 800},  // 16/9, floor(800 * 16 / 9)
      {1000, 1000, 1200, 1200}, // square
      {800, 1280, 1280, 800},   // the desktop window, 16:10
      {1280, 800, 1280, 800},   // given the wrong way round
      {599, 900, 1202, 800},    // just above 1.5: floored, never rounded up
      {601, 900, 1200, 801},    // just below 1.5
  };
  for (const Case& c : cases) {
    game::ContentArea a = game::contentAreaFor(c.pixelWidth, c.pixelHeight);
    EXPECT_EQ(a.width, c.W) << c.pixelWidth << "x" << c.pixelHeight;
    EXPECT_EQ(a.height, c.H) << c.pixelWidth << "x" << c.pixelHeight;
  }
}

}  // namespace
