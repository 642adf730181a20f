// A stage completed while another program holds the progress file: the child
// sees it done and the next stage open at once, and the file gets it once the
// other program lets go.
#include <gtest/gtest.h>

#include "tests/stages/colour_stage_fixture.h"

namespace {

using namespace testing_support;

TEST_F(ColourStageTest, Stage11CompletedWhileAnotherProgramReadsOpensStage12AndIsWrittenOnceItLetsGo) {
  OtherProgram reader(r.docs.file("PobbletonDb.sqlite"), "BEGIN; SELECT * FROM LevelCompleted;");
  r.tapButton("Menu", "COLOR");
  name = "Stage11";
  opened = r.now();
  r.tapButton("Stage1Menu", "1");
  s = r.stage(name);
  ASSERT_TRUE(s);
  ASSERT_TRUE(playToTheEnd());
  ASSERT_EQ(r.p().scenes.currentName(), "LevelComplete");
  EXPECT_EQ(column("Level11"), "0") << "the reader keeps every writer out";

  r.tapButton("LevelComplete", "HOME");
  EXPECT_TRUE(r.showsText("Menu", "Best Score : 1"));
  r.tapButton("Menu", "COLOR");
  r.tapButton("Stage1Menu", "2");
  EXPECT_EQ(r.p().scenes.currentName(), "Stage12") << "the stage after the one just completed opens";

  reader.letGo();
  r.tapButton("Stage12", "PAUSE");  // the pause overlay reads the progress
  EXPECT_EQ(column("Level11"), "1");
}

}  // namespace
