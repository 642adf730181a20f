// Drift slots, the free cell list and the colour pool, on bare display objects.
#include <gtest/gtest.h>

#include <set>

#include "app/cell_grid.h"
#include "platform/headless/headless.h"
#include "stages/frame/board.h"
#include "stages/frame/drift.h"
#include "tests/platform/test_dirs.h"

namespace {

using namespace frame;

constexpr float W = 1000, H = 600;

class DriftTest : public ::testing::Test {
 protected:
  DriftTest() : rig(POBBLETON_RESOURCE_DIR, docs.str()), clock(rig.p().scheduler) {
    clock.open();
    params.slots = 3;
  }
  // A piece of the given width standing at x.
  int addPiece(float x, float width = 100) {
    pf::ObjectId id = rig.p().display.newGroup(rig.p().display.root());
    auto* o = rig.p().display.find(id);
    o->width = width, o->height = 80, o->x = x, o->y = 300;
    objects.push_back(id);
    return int(objects.size()) - 1;
  }
  DriftSlots& slots() {
    if (!drift)
      drift = std::make_unique<DriftSlots>(
          DriftBoard{rig.p().display, clock, W, H, [this](int i) { return objects.at(std::size_t(i)); }}, params);
    return *drift;
  }
  float x(int piece) { return rig.p().display.find(objects[std::size_t(piece)])->x; }

  testing_support::TempDir docs;
  pf::headless::Rig rig;
  StageClock clock;
  StageParams params;
  std::vector<pf::ObjectId> objects;
  std::unique_ptr<DriftSlots> drift;
};

TEST_F(DriftTest, EveryLegTakesTheSlotsTimeAndTheFirstHeadsForTheFarEdge) {
  int near = addPiece(900), far = addPiece(60, 120);
  slots().handOut(slotTakes(1, near), near);
  slots().handOut(slotTakes(2, far), far);
  rig.advance(5000);
  EXPECT_NEAR(x(near), 900 + (950 - 900) / 3.0f, 0.01);  // a short leg, still 15000 ms
  EXPECT_NEAR(x(far), 60 + (940 - 60) / 2.0f, 0.01);      // slot 2: 10000 ms
  rig.advance(5000);
  EXPECT_FLOAT_EQ(x(far), 940);  // its own far edge, W - w/2
  rig.advance(10000);
  EXPECT_FLOAT_EQ(x(far), 60);   // and back to its near edge, w/2
  EXPECT_NEAR(x(near), 950 - 900 / 3.0f, 0.01);  // reached 950 at 15000, now heading back
}

TEST_F(DriftTest, TakeoverLetsTheOldPieceFinishItsLegThenTurnsTheNewOneBack) {
  int old = addPiece(50), fresh = addPiece(500);
  slots().handOut(slotTakes(2, old), old);  // 10000 ms legs towards 950
  rig.advance(4000);
  slots().handOut(slotTakes(2, fresh), fresh);
  rig.advance(3000);
  EXPECT_NEAR(x(old), 50 + 900 * 0.7f, 0.01);
  EXPECT_NEAR(x(fresh), 500 + 450 * 0.3f, 0.01);  // heading right too
  rig.advance(3000);                              // the old leg ends
  EXPECT_FLOAT_EQ(x(old), 950);
  float turnedAt = x(fresh);
  rig.advance(5000);
  EXPECT_FLOAT_EQ(x(old), 950);  // stays at that edge, in no slot
  EXPECT_NEAR(x(fresh), turnedAt + (50 - turnedAt) / 2, 0.01);  // towards the near edge, whole leg time
  EXPECT_EQ(slots().holder(2), fresh);
}

TEST_F(DriftTest, GrabFreesOnlyTheFirstSlotHoldingThePiece) {
  int a = addPiece(300);
  slots().handOut(slotTakes(2, a), a);
  slots().handOut(slotTakes(3, a), a);  // slot 3 drives it; slot 2 still holds it
  slots().grab(a);
  EXPECT_FALSE(slots().holder(2));
  EXPECT_EQ(slots().holder(3), a);
  float stoppedAt = x(a);
  rig.advance(20000);
  EXPECT_FLOAT_EQ(x(a), stoppedAt);
}

TEST_F(DriftTest, HandOutFormsAndReDriftSearchTheirSlots) {
  params.reDriftSlots = 2;
  int a = addPiece(100), b = addPiece(200), c = addPiece(300), d = addPiece(400);
  EXPECT_TRUE(slots().handOut(slotTakesIfFree(2, a), a));
  EXPECT_FALSE(slots().handOut(slotTakesIfFree(2, b), b));
  EXPECT_TRUE(slots().handOut(firstFreeTakes(1, 3, b), b));
  EXPECT_EQ(slots().holder(1), b);
  slots().reDrift(c);  // slots 1 and 2 busy; slot 3 is never offered
  EXPECT_FALSE(slots().holder(3));
  slots().grab(b);
  slots().reDrift(d);
  EXPECT_EQ(slots().holder(1), d);
}

TEST(FreeCellList, FifteenDrawsGiveEachCellOnceThenNothing) {
  pf::Random random(3);
  FreeCellList cells(random, game::cellGrid(W, H));
  std::set<std::pair<float, float>> seen;
  for (int i = 0; i < 15; ++i) {
    auto c = cells.take();
    ASSERT_TRUE(c);
    seen.insert({c->x, c->y});
  }
  EXPECT_EQ(seen.size(), 15u);
  EXPECT_FALSE(cells.take());
  cells.giveBack({1, 2});
  EXPECT_EQ(cells.take()->x, 1);
}

TEST(ColourPool, DrawnEntryLeavesBySerialAndAReturnedColourComesAgain) {
  pf::Random random(3);
  ColourPool pool(random, {"blue", "red"});
  auto first = pool.draw();
  pool.giveBack(first->colour);  // the same colour twice now
  pool.remove(first->serial);
  EXPECT_EQ(pool.colours().size(), 2u);
  EXPECT_EQ(pool.colours().back(), first->colour);
  pool.remove(pool.draw()->serial);
  pool.remove(pool.draw()->serial);
  EXPECT_TRUE(pool.empty());
  EXPECT_FALSE(pool.draw());
}

}  // namespace
