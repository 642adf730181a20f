// Stage12 and Stage13: their waiting items, their waves at the first and second
// match, where the matched cell goes back, and what becomes of a matched disc.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/stages/colour_stage_fixture.h"

namespace {

using testing_support::ColourStageTest;

class TwinStagesTest : public ColourStageTest {
 protected:
  // Lower in the stage group means drawn beneath.
  int depth(pf::ObjectId id) {
    const auto& kids = r.object(s->stageGroup())->children;
    for (int i = 0; i < int(kids.size()); ++i)
      if (kids[std::size_t(i)]->id == id) return i;
    return -1;
  }
};

TEST_F(TwinStagesTest, Stage12OutlineBWaitsThenDiscCWaitsAndDiscDNeverDrifts) {
  openStage("Stage12");
  ASSERT_EQ(s->pieces().size(), 1u);
  ASSERT_EQ(s->outlines().size(), 2u) << "outline B comes a wave before its disc";
  EXPECT_EQ(r.object(s->pauseButton())->parent->id, s->view());
  at(799);
  EXPECT_FALSE(takesTouches(0));
  at(800);
  EXPECT_TRUE(takesTouches(0));
  EXPECT_EQ(slots().holder(1), 0);

  pf::Point cellA = r.centre(outline(0).object);
  pf::Ms m = dragOnto(0, 0);
  r.rig.advance(600);
  EXPECT_TRUE(r.p().display.alive(s->peekAnimal())) << "the first match peeks";
  ASSERT_EQ(s->pieces().size(), 3u);
  EXPECT_EQ(freeCells().back().x, cellA.x) << "the cell goes back after the build";
  EXPECT_EQ(freeCells().back().y, cellA.y);

  // Wave 2 from the decision at m + 600: disc B takes touches as its grow ends, disc C at activation.
  pf::Ms built = m + 600;
  r.rig.advance(built + 199 - r.now());
  EXPECT_FALSE(takesTouches(1));
  r.rig.advance(1);
  EXPECT_TRUE(takesTouches(1));
  EXPECT_FALSE(takesTouches(2));
  r.rig.advance(200);
  EXPECT_TRUE(takesTouches(2));
  EXPECT_EQ(slots().holder(1), 1);
  EXPECT_EQ(slots().holder(2), 2);
  pf::Point before = r.centre(piece(2).object);
  r.rig.drag(before, r.centre(outline(1).object));
  EXPECT_FALSE(piece(2).matched) << "disc C has no outline yet";
  EXPECT_EQ(r.centre(piece(2).object).x, before.x);

  dragOnto(1, 1);
  r.rig.advance(600 + 1000);
  ASSERT_EQ(s->pieces().size(), 4u);
  ASSERT_EQ(s->outlines().size(), 4u);
  for (int k = 1; k <= 2; ++k) EXPECT_NE(slots().holder(k), 3) << "disc D is handed no slot";
  pf::Point d = r.centre(piece(3).object);
  r.rig.advance(3000);
  EXPECT_EQ(r.centre(piece(3).object).x, d.x);
}

TEST_F(TwinStagesTest, Stage13DiscBWaitsADiscATakesTouchesAtItsGrowEndAndWave2IsOutlinesOnly) {
  openStage("Stage13");
  ASSERT_EQ(s->pieces().size(), 2u) << "disc B comes a wave before its outline";
  ASSERT_EQ(s->outlines().size(), 1u);
  at(199);
  EXPECT_FALSE(takesTouches(0));
  at(200);
  EXPECT_TRUE(takesTouches(0));
  EXPECT_FALSE(takesTouches(1));
  at(800);
  EXPECT_TRUE(takesTouches(1));
  pf::Point before = r.centre(piece(1).object);
  r.rig.drag(before, r.centre(outline(0).object));
  EXPECT_FALSE(piece(1).matched);

  dragOnto(0, 0);
  r.rig.advance(600);
  EXPECT_TRUE(r.p().display.alive(s->peekAnimal()));
  EXPECT_EQ(s->pieces().size(), 2u);
  EXPECT_EQ(s->outlines().size(), 3u) << "outlines B and C";
  dragOnto(1, 1);
  r.rig.advance(600);
  EXPECT_EQ(s->pieces().size(), 4u) << "discs C and D";
}

// The cell of the first match goes back before the build in Stage13, so wave 2
// may stand on it; in Stage12 after, so it never does.
struct CellBackCase {
  const char* stage;
  bool newWaveMayTakeIt;
  pf::Ms activation;  // of wave 1
};

class CellBackTest : public TwinStagesTest, public ::testing::WithParamInterface<CellBackCase> {};

TEST_P(CellBackTest, TheFirstMatchesCellAndTheNextWave) {
  const CellBackCase& c = GetParam();
  bool taken = false;
  for (std::uint64_t seed = 1; seed <= 40 && !taken; ++seed) {
    r.p().random.seed(seed);
    openStage(c.stage);
    at(c.activation);
    pf::Point cell = r.centre(outline(0).object);
    dragOnto(0, 0);
    ASSERT_TRUE(piece(0).matched);
    r.rig.advance(600);
    for (const auto& item : s->outlines())
      if (item.wave == 1 && item.startCell.x == cell.x && item.startCell.y == cell.y) taken = true;
    for (const auto& item : s->pieces())
      if (item.wave == 1 && item.startCell.x == cell.x && item.startCell.y == cell.y) taken = true;
    r.open("Menu");
  }
  EXPECT_EQ(taken, c.newWaveMayTakeIt);
}

INSTANTIATE_TEST_SUITE_P(Twins, CellBackTest,
                         ::testing::Values(CellBackCase{"Stage12", false, 800}, CellBackCase{"Stage13", true, 800}),
                         [](const auto& info) { return std::string(info.param.stage); });

// At its zoom end a matched disc leaves the board in Stage12 and is hidden in
// Stage13; either way it no longer counts, and the pieces end above the outlines.
struct MatchedDiscCase {
  const char* stage;
  bool removed;
};

class MatchedDiscTest : public TwinStagesTest, public ::testing::WithParamInterface<MatchedDiscCase> {};

TEST_P(MatchedDiscTest, AtTheZoomEnd) {
  const MatchedDiscCase& c = GetParam();
  openStage(c.stage);
  at(800);
  pf::ObjectId disc = piece(0).object;
  dragOnto(0, 0);
  r.rig.advance(599);
  EXPECT_TRUE(r.p().display.alive(disc));
  EXPECT_TRUE(r.object(s->background()) != nullptr);
  r.rig.advance(1);
  EXPECT_FALSE(r.p().display.alive(s->background())) << "the first fill replaces the background";
  EXPECT_EQ(depth(s->lastFill()), 0) << "the fill lies beneath every item";
  if (c.removed) {
    EXPECT_FALSE(r.p().display.alive(disc));
    EXPECT_FALSE(piece(0).object) << "the piece list keeps no removed object";
  } else {
    ASSERT_TRUE(r.p().display.alive(disc));
    EXPECT_FALSE(r.object(disc)->visible);
  }
  // Let wave 2 in, then look at the restack of the next zoom end.
  r.rig.advance(1000);
  int i = 1;  // disc B, whose outline shows by now
  auto j = outlineFor(i);
  ASSERT_TRUE(j);
  dragOnto(i, *j);
  r.rig.advance(600);
  int lowestPiece = 1 << 20, highestOutline = -1;
  for (int k = 0; k < int(s->pieces().size()); ++k)
    if (!piece(k).matched && r.p().display.alive(piece(k).object) && k != i)
      lowestPiece = std::min(lowestPiece, depth(piece(k).object));
  for (int k = 0; k < int(s->outlines().size()); ++k)
    if (outline(k).wave < 2) highestOutline = std::max(highestOutline, depth(outline(k).object));
  EXPECT_GT(lowestPiece, highestOutline) << "pieces end above the outlines";
}

INSTANTIATE_TEST_SUITE_P(Twins, MatchedDiscTest,
                         ::testing::Values(MatchedDiscCase{"Stage12", true}, MatchedDiscCase{"Stage13", false}),
                         [](const auto& info) { return std::string(info.param.stage); });

}  // namespace
