// Every size stage, played from "Stage2Menu" with a fixed seed by a child who
// matches whatever fits: it reaches "LevelComplete" and writes its own column once.
#include <gtest/gtest.h>

#include "tests/stages/colour_stage_fixture.h"

namespace {

using testing_support::ColourStageTest;

// The stage number alone gives the scene, the menu button and the column: 24 plays "Stage24"
// through button "4" and writes "Level24".
struct PlayCase {
  int stage;  // 21 ... 30
  std::uint64_t seed;
};

class SizePlayTest : public ColourStageTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(SizePlayTest, FromTheStageMenuToLevelCompleteWritingItsColumnOnce) {
  const PlayCase& c = GetParam();
  const std::string scene = "Stage" + std::to_string(c.stage), levelColumn = "Level" + std::to_string(c.stage);
  r.p().random.seed(c.seed);
  // Stage 22 starts with "Level21" at "1"; stage 21 is entered with no earlier column set.
  if (c.stage > 21) setColumn("Level" + std::to_string(c.stage - 1), "1");
  r.tapButton("Menu", "SHAPE");
  // The stage is entered through the menus, so the fixture's name, opening time and stage pointer
  // are set here by hand; the pointer can be fetched only once the tap has made the scene current.
  name = scene;
  opened = r.now();
  r.tapButton("Stage2Menu", std::to_string(c.stage - 20));
  ASSERT_EQ(r.p().scenes.currentName(), scene);
  s = r.stage(scene);
  EXPECT_EQ(r.game->globals.currentLevel, std::to_string(c.stage));

  ASSERT_TRUE(playToTheEnd());
  EXPECT_EQ(r.p().scenes.currentName(), "LevelComplete");
  EXPECT_EQ(column(levelColumn), "1");
  // Putting "0" back makes a second write visible: a late "1" within the next ten seconds would
  // fail the check below.
  setColumn(levelColumn, "0");
  r.rig.advance(10000);
  EXPECT_EQ(column(levelColumn), "0") << "nothing of the stage writes again";
  EXPECT_EQ(r.p().scenes.find(scene), nullptr) << "the level-complete screen destroyed the stage";
}

INSTANTIATE_TEST_SUITE_P(Stages, SizePlayTest,
                         ::testing::Values(PlayCase{21, 21}, PlayCase{22, 22}, PlayCase{23, 23}, PlayCase{24, 24},
                                           PlayCase{25, 25}, PlayCase{26, 26}, PlayCase{27, 27}, PlayCase{28, 28},
                                           PlayCase{29, 29}, PlayCase{30, 30}),
                         [](const auto& info) { return "Stage" + std::to_string(info.param.stage); });

}  // namespace
