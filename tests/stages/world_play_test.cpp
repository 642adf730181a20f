// Every size and shape stage, played from its stage menu with a fixed seed by a child who
// matches whatever fits: it reaches "LevelComplete" and writes its own column once.
#include <gtest/gtest.h>

#include "tests/stages/colour_stage_fixture.h"

namespace {

using testing_support::ColourStageTest;

// Runs one test for each stage from 21 to 40, with the stage number doubling as the random seed. A
// test seeds the generator, goes through the menus to its stage, plays it out with the fixture's
// loop, then resets the saved column and waits to see whether anything writes it again. Seeding
// comes before the stage opens so that its draws repeat.
struct PlayCase {
  int stage;  // 21 ... 40
  std::uint64_t seed;
};
void PrintTo(const PlayCase& c, std::ostream* os) { *os << "Stage" << c.stage << " seed" << c.seed; }

class WorldPlayTest : public ColourStageTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(WorldPlayTest, FromTheStageMenuToLevelCompleteWritingItsColumnOnce) {
  const PlayCase& c = GetParam();
  const std::string scene = "Stage" + std::to_string(c.stage), levelColumn = "Level" + std::to_string(c.stage);
  r.p().random.seed(c.seed);
  const bool sizeWorld = c.stage <= 30;
  // Each world's menu numbers its stages from 1. Stage 35 gives number 5, so Level34 is marked
  // done and the path is "MIX", "Stage3Menu", "5"; stages 21 and 31 have no earlier stage to mark.
  const int number = c.stage - (sizeWorld ? 20 : 30);
  if (number > 1) setColumn("Level" + std::to_string(c.stage - 1), "1");
  r.tapButton("Menu", sizeWorld ? "SHAPE" : "MIX");
  // The stage is opened by a menu button here, so the test sets the fixture's fields itself; s has
  // to wait until the scene exists.
  name = scene;
  opened = r.now();
  r.tapButton(sizeWorld ? "Stage2Menu" : "Stage3Menu", std::to_string(number));
  ASSERT_EQ(r.p().scenes.currentName(), scene);
  s = r.stage(scene);
  EXPECT_EQ(r.game->globals.currentLevel, std::to_string(c.stage));

  ASSERT_TRUE(playToTheEnd());
  EXPECT_EQ(r.p().scenes.currentName(), "LevelComplete");
  EXPECT_EQ(column(levelColumn), "1");
  // Clearing the column makes a late write visible, since a second "1" over the first could not be
  // told apart.
  setColumn(levelColumn, "0");
  r.rig.advance(10000);
  EXPECT_EQ(column(levelColumn), "0") << "nothing of the stage writes again";
  EXPECT_EQ(r.p().scenes.find(scene), nullptr) << "the level-complete screen destroyed the stage";
}

INSTANTIATE_TEST_SUITE_P(Stages, WorldPlayTest,
                         ::testing::Values(PlayCase{21, 21}, PlayCase{22, 22}, PlayCase{23, 23}, PlayCase{24, 24},
                                           PlayCase{25, 25}, PlayCase{26, 26}, PlayCase{27, 27}, PlayCase{28, 28},
                                           PlayCase{29, 29}, PlayCase{30, 30}, PlayCase{31, 31}, PlayCase{32, 32},
                                           PlayCase{33, 33}, PlayCase{34, 34}, PlayCase{35, 35}, PlayCase{36, 36},
                                           PlayCase{37, 37}, PlayCase{38, 38}, PlayCase{39, 39}, PlayCase{40, 40}),
                         [](const auto& info) { return "Stage" + std::to_string(info.param.stage); });

}  // namespace
