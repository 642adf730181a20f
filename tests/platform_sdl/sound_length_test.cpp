// The length the core reads from a sound file is the length the desktop's mixer
// plays: each file decoded whole by SDL_mixer as the game's sounds are, the
// device opened at 44.1 kHz, stereo, 16 bits.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/media_info.h"
#include "platform/sdl/mixer_audio.h"
#include "tests/platform/damaged_sounds.h"
#include "tests/platform/mp3_fixtures.h"

namespace {

constexpr int kRate = pf::sdl::MixerAudio::kRate;
constexpr double kToleranceMs = 2;

class MixerDecode : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    opened() = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && (Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) &&
               Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) == 0;
  }
  static void TearDownTestSuite() {
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  void SetUp() override { ASSERT_TRUE(opened()) << Mix_GetError(); }

  // What the mixer plays of the file, in milliseconds; 0 when it plays nothing.
  static double playedMs(const std::vector<unsigned char>& file) {
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(file.data(), int(file.size())), 1);
    if (!chunk) return 0;
    double ms = chunk->alen / (2.0 * sizeof(Sint16)) * 1000 / kRate;
    Mix_FreeChunk(chunk);
    return ms;
  }

 private:
  static bool& opened() {
    static bool value = false;
    return value;
  }
};

std::vector<std::string> shippedSounds() {
  std::vector<std::string> paths;
  std::filesystem::path dir = std::filesystem::path(POBBLETON_RESOURCE_DIR) / "sound";
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec))
    if (entry.is_regular_file()) paths.push_back(std::filesystem::relative(entry.path(), dir).string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

// "Cheering/applause1.mp3" becomes "Cheering_applause1_mp3".
std::string testName(std::string path) {
  for (char& c : path)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return path;
}

std::vector<unsigned char> readFile(const std::filesystem::path& path) {
  std::vector<unsigned char> bytes;
  SDL_RWops* rw = SDL_RWFromFile(path.string().c_str(), "rb");
  if (!rw) return bytes;
  bytes.resize(std::size_t(std::max<Sint64>(0, SDL_RWsize(rw))));
  if (SDL_RWread(rw, bytes.data(), 1, bytes.size()) != bytes.size()) bytes.clear();
  SDL_RWclose(rw);
  return bytes;
}

class ShippedSound : public MixerDecode, public ::testing::WithParamInterface<std::string> {};

TEST_P(ShippedSound, LastsAsLongAsTheMixerPlaysIt) {
  auto file = readFile(std::filesystem::path(POBBLETON_RESOURCE_DIR) / "sound" / GetParam());
  ASSERT_FALSE(file.empty());
  auto info = pf::soundFileInfoOf(file);
  ASSERT_TRUE(info);
  EXPECT_FALSE(info->truncated);
  EXPECT_NEAR(double(info->lengthMs), playedMs(file), kToleranceMs);
}

TEST_P(ShippedSound, IsMadeAtTheMixersRate) {
  auto info = pf::soundFileInfoOf(readFile(std::filesystem::path(POBBLETON_RESOURCE_DIR) / "sound" / GetParam()));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->sampleRate, kRate);
}

INSTANTIATE_TEST_SUITE_P(Every, ShippedSound, ::testing::ValuesIn(shippedSounds()),
                         [](const auto& info) { return testName(info.param); });

using testing_support::mp3::Mp3Case;

// All but the VBRI file, which the desktop's decoder plays a frame longer.
std::vector<Mp3Case> decodedAlikeOnTheDesktop() {
  auto cases = testing_support::mp3::mp3Cases();
  std::erase_if(cases, [](const Mp3Case& c) { return !c.desktopDecoderAgrees; });
  return cases;
}

class HandMadeMp3 : public MixerDecode, public ::testing::WithParamInterface<Mp3Case> {};

// The playing times the core's own tests give these files are the mixer's.
TEST_P(HandMadeMp3, LastsAsLongAsTheMixerPlaysIt) {
  const Mp3Case& c = GetParam();
  std::vector<unsigned char> file(c.file.begin(), c.file.end());
  auto info = pf::soundFileInfoOf(file);
  ASSERT_TRUE(info);
  double played = playedMs(file);
  EXPECT_NEAR(c.playedSamples * 1000.0 / c.rate, played, kToleranceMs);
  EXPECT_NEAR(double(info->lengthMs), played, kToleranceMs);
}

INSTANTIATE_TEST_SUITE_P(Cases, HandMadeMp3, ::testing::ValuesIn(decodedAlikeOnTheDesktop()),
                         [](const auto& info) { return std::string(info.param.name); });

using testing_support::damaged::Case;

class DamagedSound : public MixerDecode, public ::testing::WithParamInterface<Case> {};

// Where the reader gives a length, it is the one the mixer plays; where it gives
// none, the case says so.
TEST_P(DamagedSound, HasTheLengthTheMixerPlaysOrNone) {
  const Case& c = GetParam();
  std::vector<unsigned char> file(c.file.begin(), c.file.end());
  auto info = pf::soundFileInfoOf(file);
  double played = playedMs(file);
  ASSERT_EQ(info.has_value(), c.lengthMs.has_value()) << "the mixer plays " << played << " ms";
  if (!info) return;
  EXPECT_NEAR(double(info->lengthMs), played, kToleranceMs);
  EXPECT_EQ(info->truncated, c.truncated);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedSound, ::testing::ValuesIn(testing_support::damaged::cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
