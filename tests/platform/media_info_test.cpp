/*
 * Checks the lengths read from sound files without playing them, from a path or from bytes in
 * memory. Made-up MP3s are compared with their count of played samples, and damaged files with the
 * length listed for them or with none. The damaged ones go through readWithin, which tells a
 * reader that gave no length from one that never came back.
 */
#include "platform/headless/media_info.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

#include "damaged_sounds.h"
#include "mp3_fixtures.h"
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
  // Wide bounds, as only a plausible length is asked of a shipped sound.
  EXPECT_GT(*chime, 50);
  EXPECT_LT(*chime, 5000);
  auto piece = pf::headless::pngSize((root / "images/circle/circle_red.png").string());
  ASSERT_TRUE(piece);
  EXPECT_GT(piece->width, 0);
}

using testing_support::mp3::Mp3Case;

class Mp3Length : public ::testing::TestWithParam<Mp3Case> {};

TEST_P(Mp3Length, IsWhatADecoderPlays) {
  const Mp3Case& c = GetParam();
  auto info = pf::soundFileInfoOf(std::vector<unsigned char>(c.file.begin(), c.file.end()));
  ASSERT_TRUE(info);
  // Ten plain frames, for example, are 11520 samples at 44100 Hz, which rounds to 261 ms.
  EXPECT_EQ(info->lengthMs, std::lround(c.playedSamples * 1000.0 / c.rate));
  EXPECT_EQ(info->truncated, c.truncated);
}

INSTANTIATE_TEST_SUITE_P(HandMade, Mp3Length, ::testing::ValuesIn(testing_support::mp3::mp3Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

using testing_support::damaged::Case;

// The reader on its own thread, so a reader that never returns fails the case
// instead of hanging the suite.
std::optional<std::optional<pf::SoundFileInfo>> readWithin(const std::string& file, std::chrono::seconds limit) {
  // Shared with the thread, which may outlive this call after a timeout. A promise's future does
  // not wait in its destructor, as one from std::async would.
  auto done = std::make_shared<std::promise<std::optional<pf::SoundFileInfo>>>();
  auto result = done->get_future();
  // The bytes are copied into the thread for the same reason: `file` may be gone while it still
  // reads.
  std::thread([done, bytes = std::vector<unsigned char>(file.begin(), file.end())] {
    done->set_value(pf::soundFileInfoOf(bytes));
  }).detach();
  // Empty outside means out of time; a full outer value with an empty inner one means the reader
  // found no length.
  if (result.wait_for(limit) != std::future_status::ready) return std::nullopt;
  return result.get();
}

class DamagedSound : public ::testing::TestWithParam<Case> {};

TEST_P(DamagedSound, ReturnsAtOnceWithTheLengthItPlaysOrNone) {
  const Case& c = GetParam();
  auto read = readWithin(c.file, std::chrono::seconds(10));
  ASSERT_TRUE(read) << "the reader never returned";
  const auto& info = *read;
  if (!c.lengthMs) {
    EXPECT_FALSE(info) << "timed at " << info->lengthMs << " ms";
    return;
  }
  ASSERT_TRUE(info);
  EXPECT_EQ(info->lengthMs, *c.lengthMs);
  EXPECT_EQ(info->truncated, c.truncated);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedSound, ::testing::ValuesIn(testing_support::damaged::cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
