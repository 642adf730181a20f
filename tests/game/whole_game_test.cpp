// The whole game from a first start under a random child, over many seeds, with
// every check of the watch after every touch and every event.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <sstream>

#include "tests/app/progress_files.h"
#include "tests/game/game_child.h"

namespace {

using testing_support::GameChild;
using testing_support::GameWatch;
using testing_support::StageRig;

// An hour of play per seed, or POBBLETON_CHILD_MINUTES for a longer soak.
pf::Ms playTime() {
  const char* minutes = std::getenv("POBBLETON_CHILD_MINUTES");
  long m = minutes && *minutes ? std::atol(minutes) : 60;
  return pf::Ms(m > 0 ? m : 60) * 60 * 1000;
}

// The sanitizer build plays about five times slower: fewer seeds keep it within minutes.
#if defined(__SANITIZE_ADDRESS__)
#define POBBLETON_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define POBBLETON_SANITIZED 1
#endif
#endif
#ifdef POBBLETON_SANITIZED
constexpr int kSeeds = 6;
#else
constexpr int kSeeds = 16;
#endif

class WholeGameTest : public ::testing::TestWithParam<int> {};

TEST_P(WholeGameTest, AnHourOfAChildHoldsEveryRule) {
  const auto seed = std::uint64_t(GetParam());
  StageRig r(seed);
  r.rig.system.shareAvailable = seed % 2 == 0;
  GameWatch watch(r);
  GameChild child(r, watch, seed * 7919);
  child.play(playTime());
  ASSERT_FALSE(watch.failed()) << watch.fault();

  std::ostringstream seen;
  for (const auto& [scene, n] : watch.visits()) seen << " " << scene << "x" << n;
  for (const auto& stage : child.unscripted()) seen << " (" << stage << " has no waves yet)";
  std::cout << "seed " << seed << ": " << child.matches() << " matches, " << watch.completions().size()
            << " stages completed;" << seen.str() << "\n";
  for (const char* screen : {"Menu", "Stage1Menu", "Stage2Menu", "Stage3Menu", "PauseScreen", "LevelComplete"})
    EXPECT_GE(watch.visits().count(screen) ? watch.visits().at(screen) : 0, 3) << screen;
  EXPECT_GE(watch.completions().size(), 5u);
}

// Each kind of fault, made on purpose, is seen at the next check.
TEST(GameWatchTest, SeesEachKindOfFault) {
  struct Case {
    const char* what;
    std::function<void(StageRig&)> make;
    const char* said;
  };
  auto asMenu = [](StageRig& r, const std::function<void()>& f) {
    pf::Scheduler::OriginScope scope(r.p().scheduler, r.p().scenes.find("Menu")->origin());
    f();
  };
  auto leaveMenu = [](StageRig& r) { r.tapButton("Menu", "COLOR"); };
  const Case cases[] = {
      {"a timer the menu forgot",
       [&](StageRig& r) {
         asMenu(r, [&] { r.p().scheduler.timer(60000, [] {}); });
         leaveMenu(r);
       },
       "a timer or transition of Menu"},
      {"a sound callback the menu forgot",
       [&](StageRig& r) {
         asMenu(r, [&] { r.p().audio.play(r.game->globals.sounds.starAudio, 7, -1, [](bool) {}); });
         leaveMenu(r);
       },
       "a sound callback of Menu"},
      {"a column completed by no stage",
       [](StageRig& r) {
         testing_support::runSql(r.docs.file("PobbletonDb.sqlite"), "UPDATE LevelCompleted SET Level15='1'");
       },
       "Level15 is completed, but Stage15 never reached LevelComplete"},
      {"a value that is neither 0 nor 1",
       [](StageRig& r) {
         testing_support::runSql(r.docs.file("PobbletonDb.sqlite"), "UPDATE LevelCompleted SET Level22='yes'");
       },
       "Level22 holds \"yes\""},
      {"an error line", [](StageRig& r) { r.p().console.print("Missing image: images/none.png"); },
       "console: \"Missing image: images/none.png\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StageRig r(1);
    GameWatch watch(r);
    ASSERT_FALSE(watch.failed()) << watch.fault();
    c.make(r);
    r.rig.advance(10);
    ASSERT_TRUE(watch.failed());
    EXPECT_NE(watch.fault().find(c.said), std::string::npos) << watch.fault();
  }
}

// A folder where a sound or a picture should be is a missing file, not a crash.
TEST(HeadlessBadFiles, AFolderWhereAFileShouldBeIsMissing) {
  StageRig r(1);
  EXPECT_FALSE(r.p().audio.load("sound/Common"));
  EXPECT_TRUE(r.p().console.contains("Missing sound: sound/Common"));
  r.p().display.newImage(r.p().display.root(), "images/buttons");
  EXPECT_TRUE(r.p().console.contains("Missing image: images/buttons"));
}

INSTANTIATE_TEST_SUITE_P(Seeds, WholeGameTest, ::testing::Range(1, kSeeds + 1),
                         [](const auto& info) { return "seed" + std::to_string(info.param); });

}  // namespace
