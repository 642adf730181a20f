/*
 * Checks the headless platform's audio against a clock the test moves by hand: callbacks note the
 * scheduler's time or whether a sound finished, so an end is compared to the millisecond without
 * waiting for it. The fixture supplies a 300 ms tone. The two parameterized suites write each file
 * into a folder of their own instead, and expect either a sound that ends on time or no sound at
 * all.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "damaged_sounds.h"
#include "platform/headless/headless.h"
#include "test_dirs.h"

using namespace pf;

namespace {

struct AudioTest : ::testing::Test {
  // The order of these members matters: they are built top down, so the folder exists when makeRig
  // writes the tone into it, and the rig exists when audio is bound to it.
  testing_support::TempDir dir;
  headless::Rig rig = makeRig();
  Audio& audio = rig.p().audio;

  headless::Rig makeRig() {
    testing_support::writeWav(dir.file("tone.wav"), 300);
    return headless::Rig(dir.str(), dir.str());
  }
};

TEST_F(AudioTest, VolumeReadsBackExactly) {
  for (float v : {0.0f, 1.0f, 0.3f, 0.123456f}) {
    audio.setVolume(4, v);
    EXPECT_EQ(audio.volume(4), v);
  }
  EXPECT_EQ(audio.volume(1), 1.0f);  // every channel starts at full volume
}

TEST_F(AudioTest, FinishedAndStoppedSoundsReportWhichTheyWere) {
  SoundHandle tone = audio.load("tone.wav");
  std::vector<std::pair<Ms, bool>> done;
  audio.play(tone, 5, 0, [&](bool finished) { done.emplace_back(rig.p().scheduler.now(), finished); });
  rig.advance(1000);
  audio.play(tone, 5, 0, [&](bool finished) { done.emplace_back(rig.p().scheduler.now(), finished); });
  rig.advance(100);
  audio.stop(5);
  // No time passes in this step; it lets a report of the stop that is still waiting arrive,
  // stamped 1100.
  rig.advance(0);
  // The first playing runs from 0 to its end at 300; the second starts at 1000 and is stopped 100
  // ms in.
  EXPECT_EQ(done, (std::vector<std::pair<Ms, bool>>{{300, true}, {1100, false}}));
}

TEST_F(AudioTest, RepeatCountOneIsHeardTwice) {
  SoundHandle tone = audio.load("tone.wav");
  Ms endedAt = -1;
  audio.play(tone, 3, 1, [&](bool) { endedAt = rig.p().scheduler.now(); });
  rig.advance(5000);
  // The count is of repeats after the first playing, so 2 x 300 ms.
  EXPECT_EQ(endedAt, 600);
}

TEST_F(AudioTest, PausedChannelHoldsItsSound) {
  SoundHandle tone = audio.load("tone.wav");
  Ms endedAt = -1;
  audio.play(tone, 6, 0, [&](bool) { endedAt = rig.p().scheduler.now(); });
  rig.advance(100);
  audio.pause(6);
  rig.advance(1000);
  EXPECT_TRUE(audio.paused(6));
  audio.resume(6);
  rig.advance(1000);
  // 100 ms are heard before the pause; the other 200 start at the resume, at 1100.
  EXPECT_EQ(endedAt, 1300);
}

TEST_F(AudioTest, MissingSoundGivesAConsoleLineAndPlaysNothing) {
  SoundHandle missing = audio.load("nope.mp3");
  EXPECT_FALSE(missing);
  EXPECT_FALSE(audio.play(missing, 1));
  EXPECT_TRUE(rig.p().console.contains("Missing sound: nope.mp3"));
}

TEST_F(AudioTest, ReplacingASoundStopsTheOldOne) {
  SoundHandle tone = audio.load("tone.wav");
  std::vector<bool> done;
  audio.play(tone, 2, 0, [&](bool f) { done.push_back(f); });
  audio.play(tone, 2, 0, [&](bool f) { done.push_back(f); });
  rig.advance(1000);
  // Both plays use channel 2, so the first is reported as cut off before the second runs to its
  // end.
  EXPECT_EQ(done, (std::vector<bool>{false, true}));
}

using testing_support::damaged::Case;

class WavLayout : public ::testing::TestWithParam<Case> {};

// Each layout plays for as long as its blocks say, not its channels alone; one
// the decoder refuses is not a sound at all.
TEST_P(WavLayout, EndsAfterTheLengthItPlaysFor) {
  const Case& c = GetParam();
  testing_support::TempDir dir;
  std::ofstream(dir.file("layout.wav"), std::ios::binary) << c.file;
  headless::Rig rig(dir.str(), dir.str());
  SoundHandle sound = rig.p().audio.load("layout.wav");
  // A handle must be given exactly when the case has a length; a refused layout ends the test
  // here.
  ASSERT_EQ(bool(sound), c.lengthMs.has_value());
  if (!sound) return;
  Ms endedAt = -1;
  ASSERT_TRUE(rig.p().audio.play(sound, 1, 0, [&](bool) { endedAt = rig.p().scheduler.now(); }));
  // Well past the longest layout, which plays for 2000 ms.
  rig.advance(5000);
  EXPECT_EQ(endedAt, *c.lengthMs);
}

INSTANTIATE_TEST_SUITE_P(Headless, WavLayout, ::testing::ValuesIn(testing_support::damaged::wavLayouts()),
                         [](const auto& info) { return std::string(info.param.name); });

using testing_support::damaged::UnreadableSound;

class UnreadableSoundFile : public ::testing::TestWithParam<UnreadableSound> {};

// Refused at once without reading it, as nothing at all to play.
TEST_P(UnreadableSoundFile, IsNoSoundAndIsNotRead) {
  testing_support::TempDir dir;
  ASSERT_TRUE(GetParam().make(dir.file("click.wav")));
  headless::Rig rig(dir.str(), dir.str());
  const long before = testing_support::damaged::peakResidentKb();
  EXPECT_FALSE(rig.p().audio.load("click.wav"));
  EXPECT_TRUE(rig.p().console.contains("Missing sound: click.wav"));
  // In kB, so 200 MB: far less than reading the two-gigabyte case whole would take.
  EXPECT_LT(testing_support::damaged::peakResidentKb() - before, 200 * 1024) << "it was read";
}

INSTANTIATE_TEST_SUITE_P(Headless, UnreadableSoundFile,
                         ::testing::ValuesIn(testing_support::damaged::unreadableSounds()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
