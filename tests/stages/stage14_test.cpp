// Stage14: re-drifts that never use slot 3, the kept colour C, overlapping
// matches of wave 1, the takeover of disc C, the restack around the decision,
// and the one peek.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/stages/colour_stage_fixture.h"

namespace {

using testing_support::ColourStageTest;

// Follows Stage14 from the activation of wave 1 to its last match, mostly by piece index: 0 to 2
// are discs A to C, 3 and 4 come with wave 2. SetUp leaves wave 1 active, and matchWaveOne makes
// the two matches whose later decision, 600 ms on, builds wave 2. Slots, pool, wave counts and
// child order are then read at exact moments.
class Stage14Test : public ColourStageTest {
 protected:
  void SetUp() override {
    openStage("Stage14");
    at(1000);  // wave 1 active
  }
  // The index among the stage group's children, where a higher one is drawn further up; -1 means
  // the object is not in the group.
  int depth(pf::ObjectId id) {
    const auto& kids = r.object(s->stageGroup())->children;
    for (int i = 0; i < int(kids.size()); ++i)
      if (kids[std::size_t(i)]->id == id) return i;
    return -1;
  }
  // Matches discs A and B of wave 1, the second right after the first.
  void matchWaveOne() {
    dragOnto(0, 0);
    dragOnto(1, 1);
  }
};

TEST_F(Stage14Test, AWrongDropNeverTakesSlotThreeEvenWhenItIsFree) {
  // Here 0 is the index of disc A, which holds slot 3. The empty results after the tap mean that
  // no piece holds it.
  ASSERT_EQ(slots().holder(3), 0);
  pf::Point where = r.centre(piece(0).object);
  r.rig.tap(where);
  EXPECT_FALSE(slots().holder(3));
  r.rig.advance(500);
  EXPECT_FALSE(slots().holder(3));
  r.rig.advance(2000);
  EXPECT_EQ(r.centre(piece(0).object).x, where.x) << "slots 1 and 2 are busy: it stands still";
}

TEST_F(Stage14Test, ColourCStaysInThePoolUntilWave2AndEveryColourComesOnce) {
  std::vector<std::string> pool = s->colourPool().colours();
  EXPECT_EQ(pool.size(), 3u);
  EXPECT_NE(std::find(pool.begin(), pool.end(), piece(2).colour), pool.end());
  matchWaveOne();
  r.rig.advance(700);
  ASSERT_EQ(s->wavesBuilt(), 2);
  // The pool held three colours, C's among them. C's leaves it and discs 3 and 4 take the other
  // two, so none remains.
  EXPECT_TRUE(s->colourPool().empty());
  std::set<std::string> colours;
  for (const auto& p : s->pieces()) colours.insert(p.colour);
  EXPECT_EQ(colours.size(), 5u);
}

TEST_F(Stage14Test, OverlappingMatchesOfWave1BuildWave2OnceAtTheSecondDecision) {
  pf::Ms first = dragOnto(0, 0);
  r.rig.advance(50);
  dragOnto(1, 1);
  // With the first match at m and the second at m + 50, the decisions fall at m + 600 and m + 650.
  // Only the later one finds no disc of A and B left.
  r.rig.advance(first + 600 - r.now());
  EXPECT_EQ(s->wavesBuilt(), 1) << "the first decision still counts the zooming disc B";
  r.rig.advance(50);
  EXPECT_EQ(s->wavesBuilt(), 2);
  EXPECT_EQ(s->waveCounter(), 2);
  EXPECT_FALSE(r.p().display.alive(s->peekAnimal()));
}

TEST_F(Stage14Test, Wave2TakesOverSlot1AndDiscCStopsAtItsEdge) {
  matchWaveOne();
  r.rig.advance(600 + 1000);  // wave 2 active
  EXPECT_EQ(slots().holder(1), 3);
  EXPECT_EQ(slots().holder(2), 4);
  r.rig.advance(16000);
  auto* c = pieceObject(2);
  // x is the disc's centre, so it stops half a width from a side: a disc 100 wide on a board 1000
  // wide stands at 50 or 950.
  bool atEdge = c->x == c->width / 2 || c->x == r.W() - c->width / 2;
  EXPECT_TRUE(atEdge);
  pf::Point stood = r.centre(piece(2).object);
  r.rig.advance(5000);
  EXPECT_EQ(r.centre(piece(2).object).x, stood.x) << "in no slot any more";
}

TEST_F(Stage14Test, ZoomEndRestackFillAnimalPiecesOutlinesAndOnePeek) {
  auto peeks = [&] { return r.p().display.alive(s->peekAnimal()); };
  matchWaveOne();
  r.rig.advance(600 + 1000);
  ASSERT_EQ(s->wavesBuilt(), 2);
  dragOnto(2, 2);
  r.rig.advance(600);
  EXPECT_FALSE(peeks()) << "the wave-2 match that leaves two does not peek";
  dragOnto(3, 3);
  r.rig.advance(600);
  ASSERT_TRUE(peeks()) << "the wave-2 match that leaves one peeks";
  // Read while disc E is the one unmatched piece, so its depth stands for the pieces.
  int fill = depth(s->lastFill()), animal = depth(s->peekAnimal());
  EXPECT_LT(fill, animal);
  EXPECT_LT(animal, depth(piece(4).object));
  for (int k = 0; k < int(s->outlines().size()); ++k) EXPECT_LT(depth(piece(4).object), depth(outline(k).object));

  // Lets the first animal leave, so that one showing after the last match could only be a second
  // peek.
  r.rig.advance(3000);
  ASSERT_FALSE(peeks());
  dragOnto(4, 4);
  r.rig.advance(599);
  EXPECT_FALSE(peeks());
  r.rig.advance(1);
  EXPECT_EQ(r.p().scenes.currentName(), "LevelComplete") << "the last match completes";
}

}  // namespace
