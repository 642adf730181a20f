// Stage20 at the moments its waves turn: disc D and outline E waiting through
// wave 1, the third match bringing the peek and wave 2 (three outlines, then three
// discs, taking slots 1 to 3 over), and D matched while wave 2 still pulses in.
#include <gtest/gtest.h>

#include "tests/stages/stage_child.h"

namespace {

// Plays Stage20 up to and through its second wave, which completes two half pairs, D and E, and
// adds two whole ones, F and G. SetUp runs 3200 ms so that wave 1 is active. The tests then follow
// when items appear, when the new discs take slots, and what becomes of D when it drifts or is
// matched around that change.
constexpr pf::Ms FirstActivation = 8 * 400;

class Stage20Test : public testing_support::LetteredStageTest {
 protected:
  Stage20Test() : LetteredStageTest("Stage20", 20) {}
  void SetUp() override { openAndWait(FirstActivation); }
};

TEST_F(Stage20Test, WaitingDiscDMatchesNoOutlineOfWaveOneAndOutlineEAcceptsNoDisc) {
  pf::Point from = r.centre(pieceItem('D').object);
  r.rig.press(from);
  for (const auto& o : s().outlines()) r.rig.move(r.centre(o.object));
  r.rig.release(r.centre(s().outlines().back().object));
  EXPECT_FALSE(pieceItem('D').matched);
  EXPECT_EQ(r.centre(pieceItem('D').object).x, from.x);
  for (const auto& piece : s().pieces()) EXPECT_NE(piece.id, outlineItem('E').id);
}

TEST_F(Stage20Test, ThirdMatchBringsThePeekAndWaveTwoThreeOutlinesThenThreeDiscsIntoSlotsOneToThree) {
  match('A');
  match('B');
  EXPECT_EQ(s().wavesBuilt(), 1);
  EXPECT_FALSE(r.p().display.alive(s().peekAnimal()));
  std::string colourC = pieceItem('C').colour;
  match('C');
  pf::Ms built = r.now();
  EXPECT_TRUE(r.p().display.alive(s().peekAnimal()));
  ASSERT_EQ(s().wavesBuilt(), 2);
  EXPECT_EQ(pieceItem('E').id, outlineItem('E').id) << "the disc for the waiting outline";
  EXPECT_EQ(outlineItem('D').id, pieceItem('D').id) << "the outline for the waiting disc";
  auto pool = s().colourPool().colours();
  // D's outline and E's disc go with partners already on screen, so only F and G need a new
  // colour: 3 + 1 - 2 = 2.
  EXPECT_EQ(pool.size(), 2u) << "three left, C's back, two drawn";

  std::vector<pf::DisplayObject*> order{outlineObject('D'), outlineObject('G'), outlineObject('F'),
                                        pieceObject('E'),   pieceObject('G'),   pieceObject('F')};
  // Looks 100 ms into each 400 ms step, when items 0 to k must show and the later ones must not.
  // At k = 2, 900 ms after the build, the three outlines are visible and the discs are still
  // transparent.
  for (int k = 0; k < 6; ++k) {
    r.rig.advance(built + 400 * k + 100 - r.now());
    for (int m = 0; m < 6; ++m) EXPECT_EQ(order[std::size_t(m)]->alpha > 0, m <= k) << m << " at " << k;
  }
  r.rig.advance(built + 2400 - r.now());
  EXPECT_EQ(slots().holder(1), child.pieceOf('E'));
  EXPECT_EQ(slots().holder(2), child.pieceOf('G'));
  EXPECT_EQ(slots().holder(3), child.pieceOf('F'));
}

TEST_F(Stage20Test, DDriftingInSlotOneWhenWaveTwoComesStopsAtItsEdgeAsETurnsBack) {
  match('A');  // its grab left slot 1 free
  // The tap empties slot 4, and 500 ms later D takes the lowest free slot, 1. Slot 4 then stays
  // empty, which the last check relies on.
  tap('D');
  pf::Ms reDrift = r.now() + 500;
  r.rig.advance(500);
  ASSERT_EQ(slots().holder(1), child.pieceOf('D'));
  match('B');
  match('C');
  r.rig.advance(2400);
  ASSERT_EQ(slots().holder(1), child.pieceOf('E'));
  r.rig.advance(reDrift + 15000 - 1 - r.now());
  EXPECT_LT(pieceObject('D')->x, farEdge('D'));
  float eBefore = pieceObject('E')->x;
  r.rig.advance(1);
  EXPECT_FLOAT_EQ(pieceObject('D')->x, farEdge('D'));
  r.rig.advance(200);
  EXPECT_LT(pieceObject('E')->x, eBefore) << "E turned back when D reached the edge";
  // Longer than slot 1's 15000 ms leg, so a D still driven by the slot would have left the edge.
  r.rig.advance(20000);
  EXPECT_FLOAT_EQ(pieceObject('D')->x, farEdge('D')) << "D moves no more until a wrong drop";
  tap('D');
  r.rig.advance(500);
  EXPECT_EQ(slots().holder(4), child.pieceOf('D')) << "its re-drift finds slot 4 free";
}

TEST_F(Stage20Test, DMatchedWhileWaveTwoPulsesInCountsTheTransparentDiscsAndTakesTheDefaultRow) {
  match('A');
  match('B');
  match('C');
  r.rig.advance(50);
  EXPECT_LT(outlineObject('D')->alpha, 1);
  ASSERT_TRUE(child.bring('D'));
  // The clock is now 650 ms past the build. The discs of E, G and F start to show only from 1200
  // ms, yet they count as unmatched, so four matches do not end the stage. Activation is due at
  // 2400 ms.
  r.rig.advance(600);
  EXPECT_EQ(r.p().scenes.currentName(), "Stage20");
  EXPECT_EQ(s().wavesBuilt(), 2);
  EXPECT_FALSE(s().dragLocked());
  EXPECT_FALSE(pieceObject('E')->onTouch) << "wave 2 is not active yet";
}

}  // namespace
