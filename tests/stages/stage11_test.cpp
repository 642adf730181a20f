// Stage11 played from the stage menu, and what is its own: pairs on columns and
// rows, the random-axis drift, the covering fill, the pause button beneath the
// stage group until the first match.
#include <gtest/gtest.h>

#include <set>

#include "stages/colour/stage11.h"
#include "tests/app/progress_files.h"
#include "tests/stages/stage_rig.h"

namespace {

using testing_support::StageRig;

// Plays Stage11 from the menu on a simulated clock and checks its four pairs up to the saved
// level. openFromMenu must run first, since it sets the stage pointer that disc(), outline() and
// matchPair() read. matchPair then works on the newest pair, and a test advances another 600 ms to
// reach the decision, which brings the next pair or, after the fourth, LevelComplete.
class Stage11Test : public ::testing::Test {
 protected:
  void openFromMenu() {
    r.tapButton("Menu", "COLOR");
    r.tapButton("Stage1Menu", "1");
    ASSERT_EQ(r.p().scenes.currentName(), "Stage11");
    s = r.stage<stages::Stage11>("Stage11");
  }
  // The last item in the list, so the same call means another disc once the next pair is built.
  // Read or copy what you need of a pair before advancing past its decision.
  const frame::Item& disc() { return s->pieces().back(); }
  const frame::Item& outline() { return s->outlines().back(); }
  // Waits for the pair to be active and drops the disc on its outline.
  void matchPair() {
    // A new pair takes touches 1000 ms after the previous match. The 600 ms the tests wait after a
    // match plus these 600 ms make 1200, so the disc can be grabbed.
    r.rig.advance(600);
    r.rig.drag(r.centre(disc().object), r.centre(outline().object));
    ASSERT_TRUE(disc().matched);
  }
  std::string level11() {
    return testing_support::querySql(r.docs.file("PobbletonDb.sqlite"),
                                     "SELECT Level11 FROM LevelCompleted WHERE rowid=1");
  }

  StageRig r{11};
  // Null until openFromMenu has found the stage in the opened scene.
  stages::Stage11* s = nullptr;
};

TEST_F(Stage11Test, PlayFromTheMenuToLevelCompleteWritesLevel11Once) {
  openFromMenu();
  EXPECT_EQ(r.game->globals.currentLevel, "1");
  std::set<std::string> colours;
  for (int pair = 0; pair < 4; ++pair) {
    // Taken before the match, while disc() is still this pair's. Four inserts that end as a set of
    // four show that no colour came twice.
    colours.insert(disc().colour);
    matchPair();
    r.rig.advance(600);
    if (pair < 3) {
      EXPECT_EQ(r.p().scenes.currentName(), "Stage11");
    }
  }
  EXPECT_EQ(colours, (std::set<std::string>{"blue", "red", "green", "yellow"}));
  EXPECT_EQ(r.p().scenes.currentName(), "LevelComplete");
  EXPECT_EQ(level11(), "1");

  // Nothing of the stage writes again.
  testing_support::runSql(r.docs.file("PobbletonDb.sqlite"), "UPDATE LevelCompleted SET Level11='0' WHERE rowid=1");
  // The row was set back to 0 by hand, so a late second write would show as 1 after these ten
  // seconds.
  r.rig.advance(10000);
  EXPECT_EQ(level11(), "0");
}

TEST_F(Stage11Test, CompletionShowsOnTheMenuAndOpensStageTwo) {
  // An empty scene under this name is enough, as the last step only checks which scene is current.
  r.p().scenes.add("Stage12", [] { return std::make_unique<pf::Scene>(); });
  openFromMenu();
  for (int pair = 0; pair < 4; ++pair) {
    matchPair();
    r.rig.advance(600);
  }
  ASSERT_EQ(r.p().scenes.currentName(), "LevelComplete");
  r.tapButton("LevelComplete", "HOME");
  EXPECT_TRUE(r.showsText("Menu", "Best Score : 1"));
  r.tapButton("Menu", "COLOR");
  r.tapButton("Stage1Menu", "2");
  EXPECT_EQ(r.p().scenes.currentName(), "Stage12");
}

TEST_F(Stage11Test, DiscAndOutlineNeverShareAColumnOrARowAndThePreviousPairGoes) {
  openFromMenu();
  for (int pair = 0; pair < 4; ++pair) {
    EXPECT_NE(disc().startCell.x, outline().startCell.x);
    EXPECT_NE(disc().startCell.y, outline().startCell.y);
    auto* d = r.object(disc().object);
    auto* o = r.object(outline().object);
    EXPECT_FLOAT_EQ(o->height / o->width, d->height / d->width) << "the outline keeps its disc's proportions";
    matchPair();
    r.rig.advance(600);
    if (pair < 3) {
      int live = 0;
      // Counts objects alive on the display, not list entries, because the list may hold items
      // whose object is gone.
      for (const auto& p : s->pieces()) live += r.p().display.alive(p.object);
      EXPECT_EQ(live, 1) << "one disc on the board at a time";
    }
  }
}

TEST_F(Stage11Test, PauseButtonLiesBeneathTheStageGroupUntilTheFirstMatch) {
  openFromMenu();
  auto order = [&] {
    const auto& kids = r.object(s->view())->children;
    int button = -1, group = -1;
    for (int i = 0; i < int(kids.size()); ++i) {
      if (kids[std::size_t(i)]->id == s->pauseButton()) button = i;
      if (kids[std::size_t(i)]->id == s->stageGroup()) group = i;
    }
    // A later child is drawn above an earlier one, so true means the button lies over the group.
    return button > group;
  };
  EXPECT_FALSE(order());
  matchPair();
  // Checked with no time passed since the drop: the button rises at the match itself, not at the
  // decision 600 ms later.
  EXPECT_TRUE(order());
  r.rig.advance(600);
  EXPECT_FALSE(r.p().display.alive(s->background())) << "the first covering fill takes the background";
  EXPECT_TRUE(order());
}

TEST_F(Stage11Test, TapStopsTheDiscAndItDriftsAgainOnOneAxisTowardsRightOrBottom) {
  openFromMenu();
  r.rig.advance(2000);
  pf::Point before = r.centre(disc().object);
  r.rig.tap(before);
  r.rig.advance(500);
  EXPECT_EQ(r.centre(disc().object).x, before.x);
  EXPECT_EQ(r.centre(disc().object).y, before.y);
  r.rig.advance(400);
  pf::Point after = r.centre(disc().object);
  // One coordinate must grow while the other stays exactly equal, which rules out a diagonal drift
  // as well as a disc that still stands.
  bool right = after.x > before.x && after.y == before.y;
  bool down = after.y > before.y && after.x == before.x;
  EXPECT_TRUE(right || down);
}

TEST_F(Stage11Test, DragLockHoldsFromTheMatchToTheNextPairsActivation) {
  openFromMenu();
  matchPair();
  pf::Ms matched = r.now();
  EXPECT_TRUE(s->dragLocked());
  // By 999 ms disc() is already the next pair's disc, built at 600 ms but without a touch handler
  // until 1000 ms.
  r.rig.advance(matched + 999 - r.now());
  EXPECT_TRUE(s->dragLocked());
  EXPECT_FALSE(r.object(disc().object)->onTouch);
  r.rig.advance(1);
  EXPECT_FALSE(s->dragLocked());
  EXPECT_TRUE(r.object(disc().object)->onTouch);
}

}  // namespace
