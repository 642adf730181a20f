#include "platform/headless/media_info.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_dirs.h"

namespace {

TEST(MediaInfo, WavLengthComesFromItsHeader) {
  testing_support::TempDir dir;
  testing_support::writeWav(dir.file("a.wav"), 750, 8000);
  EXPECT_EQ(pf::headless::soundLengthMs(dir.file("a.wav")), 750);
  EXPECT_FALSE(pf::headless::soundLengthMs(dir.file("missing.wav")));
}

TEST(MediaInfo, ShippedSoundsAndImagesAreReadable) {
  std::filesystem::path root = POBBLETON_RESOURCE_DIR;
  if (!std::filesystem::exists(root / "sound/bubblepop.mp3")) GTEST_SKIP() << "assets not generated";
  auto chime = pf::headless::soundLengthMs((root / "sound/bubblepop.mp3").string());
  ASSERT_TRUE(chime);
  EXPECT_GT(*chime, 50);
  EXPECT_LT(*chime, 5000);
  auto piece = pf::headless::pngSize((root / "images/circle/circle_red.png").string());
  ASSERT_TRUE(piece);
  EXPECT_GT(piece->width, 0);
}

}  // namespace
