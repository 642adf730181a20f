// Every colour stage on the frame, played from "Stage1Menu" with a fixed seed by
// a child who matches whatever fits: it reaches "LevelComplete" and writes its
// own column once.
#include <gtest/gtest.h>

#include "tests/stages/colour_stage_fixture.h"

namespace {

using testing_support::ColourStageTest;

// Button n opens stage 10 + n, so button 10 belongs to Stage20, and the previous column is always
// that of the stage before.
struct PlayCase {
  const char* stage;
  const char* button;  // on "Stage1Menu"
  const char* column;
  const char* previousColumn;  // completed, so that the button is open
  std::uint64_t seed;
};

class ColourPlayTest : public ColourStageTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(ColourPlayTest, FromTheStageMenuToLevelCompleteWritingItsColumnOnce) {
  const PlayCase& c = GetParam();
  // Seeded before the stage opens, so that its random choices repeat from run to run.
  r.p().random.seed(c.seed);
  // Has to come before the stage menu is shown, because the menu decides then which buttons are
  // open.
  setColumn(c.previousColumn, "1");
  r.tapButton("Menu", "COLOR");
  // The stage is opened by a tap and not by openStage(), so name, opened and s are set by hand.
  // playToTheEnd() compares the current scene with name and walks the pieces of s.
  name = c.stage;
  opened = r.now();
  r.tapButton("Stage1Menu", c.button);
  ASSERT_EQ(r.p().scenes.currentName(), c.stage);
  s = r.stage(c.stage);
  EXPECT_EQ(r.game->globals.currentLevel, s->params().levelCode);

  // From here on s must not be used, because the stage it points to is gone.
  ASSERT_TRUE(playToTheEnd());
  EXPECT_EQ(r.p().scenes.currentName(), "LevelComplete");
  EXPECT_EQ(column(c.column), "1");
  // Puts the column back to 0 so that a late second write would show: if any timer of the stage
  // still saved progress in the next ten seconds, the value would be 1 again.
  setColumn(c.column, "0");
  r.rig.advance(10000);
  EXPECT_EQ(column(c.column), "0") << "nothing of the stage writes again";
  EXPECT_EQ(r.p().scenes.find(c.stage), nullptr) << "the level-complete screen destroyed the stage";
}

INSTANTIATE_TEST_SUITE_P(Stages, ColourPlayTest,
                         ::testing::Values(PlayCase{"Stage12", "2", "Level12", "Level11", 12},
                                           PlayCase{"Stage13", "3", "Level13", "Level12", 13},
                                           PlayCase{"Stage14", "4", "Level14", "Level13", 14},
                                           PlayCase{"Stage15", "5", "Level15", "Level14", 15},
                                           PlayCase{"Stage16", "6", "Level16", "Level15", 16},
                                           PlayCase{"Stage17", "7", "Level17", "Level16", 17},
                                           PlayCase{"Stage18", "8", "Level18", "Level17", 18},
                                           PlayCase{"Stage19", "9", "Level19", "Level18", 19},
                                           PlayCase{"Stage20", "10", "Level20", "Level19", 20}),
                         [](const auto& info) { return std::string(info.param.stage); });

}  // namespace
