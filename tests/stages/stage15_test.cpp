// Stage15: a wave at each of the first four matches, the pop-in sound started
// twice, the shifted cell given back, colour C's two discs and two outlines, and
// the last wave's match that leaves a disc.
#include <gtest/gtest.h>

#include "tests/stages/colour_stage_fixture.h"

namespace {

using testing_support::ColourStageTest;

// Checks what each Stage15 match sets off, from wave 1 active at 300 ms to the sixth and last
// disc. matchPiece returns the time of the match, and the decision follows 600 ms later; the first
// four decisions each build a wave. The tests therefore compute the build time from the match and
// compare sounds, cells and fills against it.
class Stage15Test : public ColourStageTest {
 protected:
  void SetUp() override {
    openStage("Stage15");
    at(300);  // wave 1 active
  }
  // Turns clock times into offsets from the given moment; a sound at that very moment counts and
  // gives 0.
  std::vector<pf::Ms> popInsSince(pf::Ms from) {
    std::vector<pf::Ms> out;
    for (pf::Ms t : r.playTimes(game::channel::Pickup, testing_support::PopInSound))
      if (t >= from) out.push_back(t - from);
    return out;
  }
};

TEST_F(Stage15Test, WavesTwoAndThreeStartThePopInSoundTwiceForAllButTheirFirstItem) {
  pf::Ms built = matchPiece(0) + 600;
  r.rig.advance(1000);
  // Four items start 100 ms apart, the first with one sound and the others with two: 1 + 3 * 2 = 7
  // entries. Wave 3 has three items and so 5 entries. The 1000 ms wait ends 400 ms after the
  // build, past the last start at 300.
  EXPECT_EQ(popInsSince(built), (std::vector<pf::Ms>{0, 100, 100, 200, 200, 300, 300}));
  ASSERT_EQ(s->pieces().size(), 4u);
  EXPECT_EQ(piece(2).colour, piece(3).colour) << "one draw for both C discs";

  built = matchPiece(1) + 600;
  r.rig.advance(1000);
  EXPECT_EQ(popInsSince(built), (std::vector<pf::Ms>{0, 100, 100, 200, 200}));
  built = matchPiece(2) + 600;
  r.rig.advance(1000);
  EXPECT_EQ(popInsSince(built), (std::vector<pf::Ms>{0}));
}

TEST_F(Stage15Test, TheCellGivenBackLiesFiveUnitsRightAndBelowTheMatchedOutline) {
  pf::Point cell = r.centre(outline(0).object);
  matchPiece(0);
  r.rig.advance(600);
  // An outline centred at (300, 200) gives back (305, 205).
  pf::Point shifted{cell.x + 5, cell.y + 5};
  bool inList = false, takenByWave2 = false;
  for (const auto& c : freeCells()) {
    inList |= c.x == shifted.x && c.y == shifted.y;
    EXPECT_FALSE(c.x == cell.x && c.y == cell.y) << "never the cell itself";
  }
  for (const auto& item : s->outlines()) takenByWave2 |= item.startCell.x == shifted.x && item.startCell.y == shifted.y;
  for (const auto& item : s->pieces()) takenByWave2 |= item.startCell.x == shifted.x && item.startCell.y == shifted.y;
  // Wave 2 may already have drawn the returned cell, in which case it is no longer in the free
  // list, so either place will do.
  EXPECT_TRUE(inList || takenByWave2);
}

TEST_F(Stage15Test, EitherCDiscFitsEitherCOutlineButAMatchedOutlineFitsNoOther) {
  matchPiece(0);
  r.rig.advance(600 + 500);
  matchPiece(1);
  r.rig.advance(600 + 400);  // wave 3: outlines C1, C2 and E
  ASSERT_EQ(s->outlines().size(), 6u);
  ASSERT_EQ(outline(3).id, outline(4).id);
  dragOnto(3, 4);  // the second C disc on the second C outline
  ASSERT_TRUE(piece(3).matched);
  // The match empties the outline's id at once, although the outline stays visible while it zooms.
  // That is why the drop of disc 2 on it fails below.
  EXPECT_TRUE(outline(4).id.empty());
  r.rig.advance(50);  // the outline still shows
  ASSERT_TRUE(outlineObject(4)->visible);
  dragOnto(2, 4);
  EXPECT_FALSE(piece(2).matched) << "a matched outline takes no other disc of its colour";
  dragOnto(2, 3);
  EXPECT_TRUE(piece(2).matched);
}

TEST_F(Stage15Test, AMatchOfTheLastWaveThatLeavesADiscChangesNothingButTheFill) {
  // These four matches build waves 2 to 5 and leave discs 4 and 5, so the match of disc 4 is the
  // one that leaves a disc.
  for (int i : {0, 1, 2, 3}) {
    matchPiece(i);
    r.rig.advance(600 + 500);
  }
  ASSERT_EQ(s->wavesBuilt(), 5);
  ASSERT_EQ(s->waveCounter(), 5);
  std::size_t cells = freeCells().size();
  pf::ObjectId fill = s->lastFill();
  matchPiece(4);
  r.rig.advance(600);
  EXPECT_NE(s->lastFill(), fill);
  EXPECT_EQ(freeCells().size(), cells) << "no cell goes back";
  EXPECT_EQ(s->wavesBuilt(), 5);
  EXPECT_EQ(r.p().scenes.currentName(), "Stage15");
  EXPECT_FALSE(r.p().display.alive(s->peekAnimal())) << "Stage15 never peeks";
  matchPiece(5);
  r.rig.advance(600);
  EXPECT_EQ(r.p().scenes.currentName(), "LevelComplete");
}

}  // namespace
