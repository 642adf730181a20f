// Stage17: the timed waves, the counter that counts activations, what every match
// gives back (its colour, its cell, where its disc was picked up, kept per match),
// and the stage never ending before all six discs are matched.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/stages/colour_stage_fixture.h"

namespace {

using testing_support::ColourStageTest;

class Stage17Test : public ColourStageTest {
 protected:
  void SetUp() override { openStage("Stage17"); }
};

TEST_F(Stage17Test, TheCounterCountsActivationsNotBuilds) {
  at(3499);
  EXPECT_EQ(s->waveCounter(), 0);
  at(3500);
  EXPECT_EQ(s->waveCounter(), 1);
  matchPiece(0);
  r.rig.advance(100);
  matchPiece(1);
  r.rig.advance(600);  // the second decision builds wave 2
  ASSERT_EQ(s->wavesBuilt(), 2);
  EXPECT_TRUE(r.p().display.alive(s->peekAnimal()));
  pf::Ms built = r.now();
  r.rig.advance(1499);
  EXPECT_EQ(s->waveCounter(), 1) << "while wave 2 is being placed";
  EXPECT_EQ(s->pieces().size(), 6u);
  EXPECT_FALSE(takesTouches(4));
  EXPECT_FALSE(takesTouches(5));
  r.rig.advance(built + 1500 - r.now());
  EXPECT_EQ(s->waveCounter(), 2);
  EXPECT_TRUE(takesTouches(4));
  EXPECT_TRUE(takesTouches(5));
  std::set<std::string> onBoard;
  for (int i : {2, 3, 4, 5}) onBoard.insert(piece(i).colour);
  EXPECT_EQ(onBoard.size(), 4u) << "E and F differ from each other and from every disc still on the board";
  for (int j : {4, 5}) {
    auto* o = outlineObject(j);
    auto* d = pieceObject(j);
    EXPECT_EQ(outline(j).colour, piece(j).colour);
    EXPECT_FLOAT_EQ(o->height / o->width, d->height / d->width);
  }
}

TEST_F(Stage17Test, EachMatchGivesBackItsColourItsCellAndItsOwnGrabPosition) {
  at(3500);
  pf::Point grabbed = r.centre(piece(0).object);
  pf::Point cell = r.centre(outline(*outlineFor(0)).object);
  std::string colour = piece(0).colour;
  matchPiece(0);
  r.rig.advance(200);
  r.rig.tap(r.centre(piece(1).object));  // a later grab, before the decision
  r.rig.advance(400);
  ASSERT_GE(freeCells().size(), 2u);
  const pf::Point& last = freeCells().back();
  const pf::Point& before = freeCells()[freeCells().size() - 2];
  EXPECT_EQ(before.x, cell.x);
  EXPECT_EQ(before.y, cell.y);
  EXPECT_EQ(last.x, grabbed.x) << "the matched disc's grab position, not the later one";
  EXPECT_EQ(last.y, grabbed.y);
  std::vector<std::string> pool = s->colourPool().colours();
  EXPECT_EQ(pool.back(), colour);
}

// The two ways wave 2 could be skipped: the last two discs of wave 1 matched so
// soon that both decisions come before disc E is placed, and two decisions taken
// before wave 1's activation after a pause. Either way wave 2 comes and the stage
// ends only after its sixth disc.
enum class SkipPath { QuickMatchesBeforeDiscE, DecisionsBeforeActivation };

class Stage17SkipTest : public Stage17Test, public ::testing::WithParamInterface<SkipPath> {};

TEST_P(Stage17SkipTest, WaveTwoIsAlwaysPlacedAndTheStageEndsAfterItsLastDisc) {
  if (GetParam() == SkipPath::QuickMatchesBeforeDiscE) {
    at(3500);
    for (int i = 0; i < 4; ++i) {
      matchPiece(i);
      r.rig.advance(10);
    }
    r.rig.advance(600);
    ASSERT_EQ(s->wavesBuilt(), 2);
    ASSERT_EQ(s->pieces().size(), 4u) << "every decision came before disc E";
  } else {
    at(2000);  // outline A placed
    pause();
    resume();
    matchPiece(0);
    at(2500);  // outline B placed
    matchPiece(1);
    r.rig.advance(600);
    ASSERT_EQ(s->waveCounter(), 0) << "both decisions before wave 1's activation";
    ASSERT_EQ(s->wavesBuilt(), 1);
  }
  EXPECT_EQ(r.p().scenes.currentName(), "Stage17");
  ASSERT_TRUE(playToTheEnd());
  EXPECT_EQ(r.p().scenes.currentName(), "LevelComplete");
  EXPECT_EQ(lastMatched, 6) << "the stage ended at its sixth match";
  EXPECT_EQ(column("Level17"), "1");
}

INSTANTIATE_TEST_SUITE_P(Paths, Stage17SkipTest,
                         ::testing::Values(SkipPath::QuickMatchesBeforeDiscE, SkipPath::DecisionsBeforeActivation),
                         [](const auto& info) {
                           return info.param == SkipPath::QuickMatchesBeforeDiscE ? "QuickMatchesBeforeDiscE"
                                                                                  : "DecisionsBeforeActivation";
                         });

}  // namespace
