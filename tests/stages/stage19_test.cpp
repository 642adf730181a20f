// Stage19 at the moments its waves turn: the first match (A or B) brings the peek,
// a colour back and two more waiting discs, E possibly taking slot 5 over; the
// second brings the four missing outlines, the last made pulsing first.
#include <gtest/gtest.h>

#include <set>

#include "tests/stages/stage_child.h"

namespace {

// Runs a headless game into Stage19 and checks it at exact times around each wave change. SetUp
// plays the first 2400 ms, after which wave 1 is active; the tests then match, tap or pause and
// read the waves, drift slots and positions. A match's decision takes 600 ms, so a new wave is
// looked for only after that time has run.
constexpr pf::Ms FirstActivation = 6 * 400;

class Stage19Test : public testing_support::LetteredStageTest {
 protected:
  Stage19Test() : LetteredStageTest("Stage19", 19) {}
  void SetUp() override { openAndWait(FirstActivation); }
  // Drops the disc mid-screen and tells whether it stayed unmatched, is back at the x where it was
  // grabbed, and started its return sound at this very moment. The sound list is read only once
  // the first two hold.
  bool wrongDropOf(char letter) {
    pf::Point from = r.centre(pieceItem(letter).object);
    r.rig.drag(from, {r.W() / 2, r.H() / 2});
    return !pieceItem(letter).matched && r.centre(pieceItem(letter).object).x == from.x &&
           r.playTimes(game::channel::Click, "sound/return.mp3").back() == r.now();
  }
};

class Stage19FirstMatch : public Stage19Test, public ::testing::WithParamInterface<char> {};

TEST_P(Stage19FirstMatch, EitherFirstDiscBringsThePeekAColourBackAndTwoWaitingDiscs) {
  const char first = GetParam();
  EXPECT_TRUE(wrongDropOf('C')) << "C has no outline yet";
  EXPECT_TRUE(wrongDropOf('D'));
  // Lets the re-drifts of C and D come due first. Otherwise C could drift into the slot that the
  // first match frees, and F would land elsewhere.
  r.rig.advance(500);
  int firstSlot = first == 'A' ? 1 : 2;
  ASSERT_EQ(slots().holder(firstSlot), child.pieceOf(first));
  auto pool = s().colourPool().colours();
  std::set<std::string> drawable(pool.begin(), pool.end());
  drawable.insert(pieceItem(first).colour);

  match(first);
  EXPECT_TRUE(r.p().display.alive(s().peekAnimal()));
  ASSERT_EQ(s().wavesBuilt(), 2);
  EXPECT_TRUE(drawable.count(pieceItem('E').colour) && drawable.count(pieceItem('F').colour));
  EXPECT_EQ(s().colourPool().colours().size(), 3u) << "four left, one back, two drawn";
  // Two discs at 400 ms each make wave 2 active 800 ms after its build, so 799 is the last moment
  // before touches and slots.
  r.rig.advance(799);
  EXPECT_FALSE(pieceObject('E')->onTouch);
  EXPECT_FALSE(slots().holder(5));
  r.rig.advance(1);
  EXPECT_EQ(slots().holder(firstSlot), child.pieceOf('F')) << "the first free of slots 1 to 4";
  EXPECT_EQ(slots().holder(5), child.pieceOf('E'));
}

INSTANTIATE_TEST_SUITE_P(Discs, Stage19FirstMatch, ::testing::Values('A', 'B'),
                         [](const auto& info) { return std::string(1, info.param); });

TEST_F(Stage19Test, SecondMatchBringsTheFourOutlinesLastMadeFirstAndNoOtherMatchChangesTheWave) {
  match('A');
  r.rig.advance(800);
  for (char waiting : {'C', 'D', 'E', 'F'}) EXPECT_TRUE(wrongDropOf(waiting)) << waiting;
  EXPECT_EQ(s().wavesBuilt(), 2);
  ASSERT_TRUE(child.bring('B'));
  pf::Point cellB = r.centre(outlineItem('B').object);
  r.rig.advance(600);
  ASSERT_EQ(s().wavesBuilt(), 3);
  EXPECT_FALSE(s().dragLocked());
  // B's cell standing last in the free list shows that it came back after wave 3 had taken its
  // cells, so no new outline could be put there.
  auto& cells = dynamic_cast<frame::FreeCellList&>(s().placement()).cells();
  EXPECT_EQ(cells.back().x, cellB.x) << "the cell goes back after the build";
  EXPECT_EQ(cells.back().y, cellB.y);
  for (char letter : {'C', 'D', 'E', 'F'}) EXPECT_EQ(outlineItem(letter).id, pieceItem(letter).id);

  r.rig.advance(100);
  EXPECT_GT(outlineObject('F')->alpha, 0);
  for (char later : {'E', 'D', 'C'}) EXPECT_EQ(outlineObject(later)->alpha, 0) << later;
  r.rig.advance(1500);
  for (char letter : {'C', 'D', 'E'}) {
    match(letter);
    EXPECT_EQ(s().wavesBuilt(), 3);
    EXPECT_EQ(r.p().scenes.currentName(), "Stage19");
  }
  match('F');
  EXPECT_EQ(r.p().scenes.currentName(), "LevelComplete");
}

// A resume during wave 2's intro lets its discs be dropped early; F's re-drift
// then lands in slot 5, and the activation hands slot 5 to E over it.
TEST_F(Stage19Test, DiscReDriftedIntoSlotFiveFinishesItsLegThereThenEStartsBack) {
  match('A');
  pause();
  resume();
  ASSERT_TRUE(child.pressable(child.pieceOf('E')) && child.pressable(child.pieceOf('F')));
  // A's grab left slot 1 empty while B, C and D hold 2 to 4, so E's re-drift gets slot 1 and F's
  // falls through to 5.
  tap('E');
  tap('F');
  pf::Ms reDrift = r.now() + 500;
  r.rig.advance(500);
  EXPECT_EQ(slots().holder(1), child.pieceOf('E'));
  ASSERT_EQ(slots().holder(5), child.pieceOf('F'));
  r.rig.advance(800);
  EXPECT_EQ(slots().holder(5), child.pieceOf('E')) << "taken over";

  // A leg in slot 5 lasts 10000 ms. The clock already stands 800 ms past the re-drift, so the
  // advance below is 9199 ms, one short of arrival.
  pf::Ms arrives = reDrift + 10000;
  r.rig.advance(arrives - 1 - r.now());
  EXPECT_LT(pieceObject('F')->x, farEdge('F'));
  float eBefore = pieceObject('E')->x;
  EXPECT_LT(eBefore, farEdge('E'));
  r.rig.advance(1);
  EXPECT_FLOAT_EQ(pieceObject('F')->x, farEdge('F'));
  r.rig.advance(200);
  EXPECT_LT(pieceObject('E')->x, eBefore) << "E turned back when F reached the edge";
  r.rig.advance(15000);
  EXPECT_FLOAT_EQ(pieceObject('F')->x, farEdge('F')) << "F stands still in no slot";
}

}  // namespace
