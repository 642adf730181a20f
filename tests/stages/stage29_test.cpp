// Stage29, the moving outlines: pieces standing in two side columns, outlines
// drifting up and down in eight slots, a grab stopping the partner outline, a
// wrong drop handing it a slot of 1 to 4 again, and matches on moving outlines.
#include <gtest/gtest.h>

#include "tests/stages/size_stage_fixture.h"

namespace {

// Pieces and outlines 0 to 3 are small, 4 to 7 big; slot k starts with outline k - 1.
constexpr pf::Ms Activation = 16 * 400;

class Stage29Test : public testing_support::SizeStageTest {
 protected:
  void open(std::uint64_t seed) {
    openSize(29, seed);
    at(Activation);
  }
  float bottom(int j) { return r.H() - outlineObject(j)->height / 2; }
  float y(int j) { return outlineObject(j)->y; }
  // Outline j stays where it is for the next `ms`.
  void expectStill(int j, pf::Ms ms) {
    float before = y(j);
    r.rig.advance(ms);
    EXPECT_EQ(y(j), before) << "outline " << j;
  }
  bool outlineMoving(int j) {
    float before = y(j);
    r.rig.advance(10);
    return y(j) != before;
  }
  // Box test as the match makes it: strictly inside.
  bool inside(int j, pf::Point p) {
    auto* o = outlineObject(j);
    return std::abs(p.x - o->x) < o->width / 2 && std::abs(p.y - o->y) < o->height / 2;
  }
};

TEST_F(Stage29Test, PiecesStandAtTheirColumnPointsAndOutlinesDriftDownInSlotsOfFifteenOrTenSeconds) {
  open(1);
  const float W = r.W(), H = r.H();
  const float rows[] = {-1, -3, 1, 3};  // half heights from the middle gap, list order 1, 2, 3, 4
  for (int i = 0; i < 8; ++i) {
    auto* o = pieceObject(i);
    float x = i < 4 ? W / 38.4f + o->width / 2 : W - W / 38.4f - o->width / 2;
    float k = rows[i % 4];
    float yExpected = H / 2 + (k < 0 ? -H / 54 : H / 54) + k * o->height / 2;
    EXPECT_FLOAT_EQ(o->x, x) << "piece " << i;
    EXPECT_FLOAT_EQ(o->y, yExpected) << "piece " << i;
  }
  std::vector<float> xs;
  for (int j = 0; j < 8; ++j) xs.push_back(outlineObject(j)->x);
  for (pf::Ms leg : {10000, 15000}) {
    const std::vector<int> inSlots = leg == 10000 ? std::vector<int>{1, 2, 3, 5, 6, 7} : std::vector<int>{0, 4};
    at(Activation + leg - 1);
    for (int j : inSlots) EXPECT_LT(y(j), bottom(j)) << "outline " << j;
    at(Activation + leg);
    for (int j : inSlots) EXPECT_FLOAT_EQ(y(j), bottom(j)) << "outline " << j << " after " << leg << " ms";
  }
  for (int i = 0; i < 8; ++i) EXPECT_EQ(r.centre(piece(i).object).x, piece(i).startCell.x) << "pieces never drift";
  for (int j = 0; j < 8; ++j) EXPECT_EQ(outlineObject(j)->x, xs[std::size_t(j)]) << "outlines move up and down only";
}

// Piece 0 placed on its own frozen partner leaves slot 1 free: big outline 5 takes
// it by a re-drift and keeps slot 6, which moves it no more; later no slot is
// free for big outline 4, and slot 5 never takes a re-drift.
TEST_F(Stage29Test, AGrabStopsThePartnerOutlineAndAWrongDropHandsItTheFirstFreeOfSlotsOneToFour) {
  open(2);
  r.rig.advance(1000);
  tap(1);
  EXPECT_FALSE(slots().holder(2));
  expectStill(1, 499);
  r.rig.advance(1);
  EXPECT_EQ(slots().holder(2), 1);
  EXPECT_EQ(slots().edge(2), bottom(1));
  EXPECT_TRUE(outlineMoving(1));

  tap(5);
  EXPECT_EQ(slots().holder(6), 5) << "a grab empties slots 1 to 4 only";
  r.rig.advance(500);
  EXPECT_EQ(holders(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7})) << "no slot of 1 to 4 free";
  expectStill(5, 3000);

  ASSERT_TRUE(place(0, 0));
  r.rig.advance(600);
  EXPECT_FALSE(slots().holder(1));
  tap(5);
  r.rig.advance(500);
  const pf::Ms handedOut = r.now();
  EXPECT_EQ(slots().holder(1), 5);
  EXPECT_EQ(slots().holder(6), 5) << "slots 5 to 8 are never emptied";
  r.rig.advance(15000 - 1);
  EXPECT_LT(y(5), bottom(5));
  r.rig.advance(1);
  EXPECT_FLOAT_EQ(y(5), bottom(5)) << "slot 1's leg time, " << r.now() - handedOut << " ms";

  tap(4);
  r.rig.advance(500);
  EXPECT_EQ(holders(), (std::vector<int>{5, 1, 2, 3, 4, 5, 6, 7}));
  expectStill(4, 3000);
}

// Piece 0 goes onto outline 1 while piece 1 has not been touched: outline 1 goes on
// drifting, hidden, in slot 2 until piece 1 is grabbed; outline 0 stays frozen.
TEST_F(Stage29Test, AMatchedOutlineThatWasDriftingGoesOnHiddenAndKeepsItsSlotUntilItsPartnerIsGrabbed) {
  open(3);
  r.rig.advance(500);
  ASSERT_TRUE(place(0, 1));
  ASSERT_TRUE(outline(1).matched);
  EXPECT_FALSE(slots().holder(1)) << "piece 0's grab let slot 1 go";
  r.rig.advance(100);
  EXPECT_FALSE(outlineObject(1)->visible);
  EXPECT_TRUE(outlineMoving(1)) << "hidden, it drifts on";
  r.rig.advance(3000);
  EXPECT_TRUE(outlineMoving(1));
  EXPECT_EQ(slots().holder(2), 1);
  expectStill(0, 1000);

  r.rig.press(r.centre(piece(1).object));
  EXPECT_FALSE(slots().holder(2)) << "a grab stops a hidden, matched partner too";
  expectStill(1, 500);
  r.rig.move(r.centre(outline(0).object));
  ASSERT_TRUE(outline(0).matched);
  r.rig.release(r.centre(outline(0).object));
  r.rig.advance(1000);
  expectStill(1, 3000);
  EXPECT_FALSE(slots().holder(2));
}

// Outlines in slots of one leg time reach the bottom together: two of one size in
// one grid column overlap just before, and a piece dropped in both takes the first.
TEST_F(Stage29Test, WhereTwoOutlinesOfOneSizeOverlapTheFirstInListOrderTakesThePiece) {
  bool found = false;
  for (std::uint64_t seed = 1; seed <= 60 && !found; ++seed) {
    open(seed);
    for (int first = 1; first < 8 && !found; ++first) {
      if (first == 4) continue;  // slots 1 and 5 have legs of their own length
      for (int second = first + 1; second < (first < 4 ? 4 : 8) && !found; ++second) {
        if (outlineObject(first)->x != outlineObject(second)->x) continue;
        at(Activation + 9500);
        pf::Point both{outlineObject(first)->x, (y(first) + y(second)) / 2};
        bool others = false;
        for (int j = 0; j < 8; ++j)
          others |= j != first && j != second && outline(j).id == outline(first).id && inside(j, both);
        if (others || !inside(first, both) || !inside(second, both)) continue;
        const int dropped = first < 4 ? 0 : 4;  // its own partner is neither
        r.rig.press(r.centre(piece(dropped).object));
        r.rig.move(both);
        r.rig.release(both);
        EXPECT_TRUE(outline(first).matched) << "seed " << seed;
        EXPECT_FALSE(outline(second).matched) << "seed " << seed;
        found = true;
      }
    }
    if (!found) r.open("Menu");
  }
  EXPECT_TRUE(found) << "no two outlines of a size shared a column";
}

// A piece held still under which an outline drifts matches only when the touch
// moves again; a move outside the screen leaves the piece but runs the test.
TEST_F(Stage29Test, TheMatchTestRunsOnTouchMovesOnlyAlsoOnAMoveOutsideTheScreen) {
  open(4);
  int target = -1;
  for (int j = 1; j < 4; ++j)
    if (bottom(j) - y(j) > outlineObject(j)->height + 60) target = j;
  ASSERT_GE(target, 0) << "a small outline in slots 2 to 4 with room to drift down";
  const int held = target == 1 ? 2 : 1;
  auto* o = outlineObject(target);
  pf::Point ahead{o->x, o->y + o->height / 2 + 10};
  const float speed = (bottom(target) - o->y) / 10000;  // its first leg, from the activation
  r.rig.press(r.centre(piece(held).object));
  r.rig.move(ahead);
  ASSERT_FALSE(piece(held).matched);
  r.rig.advance(pf::Ms((ahead.y - o->y) / speed));
  ASSERT_TRUE(inside(target, ahead)) << "the outline has drifted under the piece";
  EXPECT_FALSE(piece(held).matched);
  r.rig.move({-40, ahead.y});
  EXPECT_EQ(r.centre(piece(held).object).x, ahead.x);
  EXPECT_TRUE(outline(target).matched);
}

// Paused and resumed during the intro, the pieces take touches early; a wrong
// drop then gives its partner slot 1, and the activation restarts every outline
// in its own slot, with no cut left over from slot 1's earlier leg.
TEST_F(Stage29Test, ResumedDuringTheIntroAReDriftComesEarlyAndTheActivationRestartsEveryOutlineInItsSlot) {
  openSize(29, 5);
  at(3000);
  pause();
  at(4000);
  resume();
  at(4500);
  tap(5);
  at(5000);
  EXPECT_EQ(slots().holder(1), 5);
  EXPECT_TRUE(outlineMoving(5));
  const pf::Ms activation = Activation + 1000;
  at(activation - 1);
  EXPECT_EQ(holders(), (std::vector<int>{5, -1, -1, -1, -1, -1, -1, -1}));
  at(activation);
  EXPECT_EQ(holders(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(slots().edge(k), bottom(k - 1)) << "slot " << k;
  at(activation + 10000);
  EXPECT_FLOAT_EQ(y(5), bottom(5)) << "in slot 6's time";
  at(activation + 15000 - 1);
  EXPECT_LT(y(0), bottom(0)) << "slot 1's leg ran on past the end of outline 5's old leg";
  at(activation + 15000);
  EXPECT_FLOAT_EQ(y(0), bottom(0));
}

// The re-drift acts on the partner outline; a grab or a match before it is due drops it.
TEST_F(Stage29Test, AReDriftIsDroppedWhenItsPieceIsGrabbedAgainOrPlacedBeforeItComesDue) {
  open(6);
  tap(1);
  r.rig.advance(200);
  ASSERT_TRUE(place(1, 1));
  r.rig.advance(300);
  EXPECT_FALSE(slots().holder(2)) << "placed: outline 1 takes no slot";
  expectStill(1, 2000);

  tap(2);
  r.rig.advance(200);
  r.rig.press(r.centre(piece(2).object));
  r.rig.advance(300);
  EXPECT_FALSE(slots().holder(2));
  EXPECT_FALSE(slots().holder(3));
  r.rig.release(r.centre(piece(2).object));
  r.rig.advance(500);
  EXPECT_EQ(slots().holder(2), 2) << "the last wrong drop's re-drift, into the first free slot";
}

}  // namespace
