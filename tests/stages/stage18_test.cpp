// Stage18 at the moments its waves turn: outlines C to F waiting for their discs,
// C and D after both first discs, the peek and wave 3 (H first) after the last of
// C and D, discs G and H without outlines until wave 4.
#include <gtest/gtest.h>

#include <set>

#include "tests/app/progress_files.h"
#include "tests/stages/stage_child.h"

namespace {

using testing_support::StageChild;
using testing_support::StageRig;

// Drives Stage18 by letter through its four waves and checks builds, slots, pool and lock at the
// moments they change. match() drops a disc on its outline and runs on to the decision 600 ms
// later, while child.bring() only makes the drop, for tests that need the time in between. A build
// is not yet an activation: a wave takes 400 ms for each of its items before its discs can be
// used, so tests wait 800 or 1600 ms after a build.
constexpr pf::Ms FirstActivation = 8 * 400;

class Stage18Test : public testing_support::LetteredStageTest {
 protected:
  Stage18Test() : LetteredStageTest("Stage18", 18) {}
  // Wave 1 has eight items, two discs and six outlines, hence 8 * 400 = 3200 ms before discs A and
  // B are used.
  void SetUp() override { openAndWait(FirstActivation); }
  // Ends at the decision that builds wave 3, not at its activation. Callers that go on to match E
  // or F must first advance 1600 ms.
  void playToWaveThree() {
    match('A');
    match('B');
    r.rig.advance(800);
    match('C');
    match('D');
  }
  const std::vector<pf::Point>& freeCells() {
    // The cast to a reference throws if the stage's placement is not a free cell list, so a
    // changed placement fails here at once.
    return dynamic_cast<frame::FreeCellList&>(s().placement()).cells();
  }
};

TEST_F(Stage18Test, OutlinesCToFWaitUntilBothFirstDiscsAreMatchedThenCAndDComeWithAColourBack) {
  EXPECT_EQ(s().pieces().size(), 2u);
  EXPECT_EQ(s().outlines().size(), 6u);
  // The counter runs one ahead of the waves built: 2 after one build, 3 after two and 5 after
  // four.
  EXPECT_EQ(s().waveCounter(), 2);
  match('A');
  EXPECT_EQ(s().wavesBuilt(), 1) << "the first of A and B takes the default row";
  EXPECT_FALSE(s().dragLocked());

  std::string colourB = pieceItem('B').colour;
  match('B');
  EXPECT_EQ(s().wavesBuilt(), 2);
  EXPECT_EQ(s().waveCounter(), 3);
  EXPECT_EQ(pieceItem('C').id, outlineItem('C').id);
  EXPECT_EQ(pieceItem('D').id, outlineItem('D').id);
  auto pool = s().colourPool().colours();
  ASSERT_EQ(pool.size(), 3u) << "two never drawn and B's back";
  // A returned colour goes to the end of the pool. A's did not come back, or the size above would
  // be four.
  EXPECT_EQ(pool.back(), colourB);
  EXPECT_FALSE(r.p().display.alive(s().peekAnimal()));

  r.rig.advance(799);
  EXPECT_FALSE(pieceObject('C')->onTouch);
  r.rig.advance(1);
  // Slots are handed out against the alphabet: D before C here, and H, G, F, E for slots 1 to 4 in
  // wave 3.
  EXPECT_EQ(slots().holder(1), child.pieceOf('D'));
  EXPECT_EQ(slots().holder(2), child.pieceOf('C'));
}

TEST_F(Stage18Test, LastOfCAndDBringsThePeekAndWaveThreeWithHFirstAndTheCellBackAfterTheBuild) {
  match('A');
  match('B');
  r.rig.advance(800);
  // A copy, because wave 3 draws from the pool itself. Of its three colours G and H take two,
  // which leaves the single one checked below.
  auto poolBefore = s().colourPool().colours();
  match('C');
  EXPECT_EQ(s().wavesBuilt(), 2);
  EXPECT_FALSE(r.p().display.alive(s().peekAnimal()));
  ASSERT_TRUE(child.bring('D'));
  // Read between the drop and the decision, while outline D is certain to be there; match() would
  // already have run past that point.
  pf::Point cellD = r.centre(outlineItem('D').object);
  r.rig.advance(600);
  pf::Ms built = r.now();

  EXPECT_TRUE(r.p().display.alive(s().peekAnimal()));
  ASSERT_EQ(s().wavesBuilt(), 3);
  EXPECT_EQ(pieceItem('E').id, outlineItem('E').id);
  EXPECT_EQ(pieceItem('F').id, outlineItem('F').id);
  std::set<std::string> left(poolBefore.begin(), poolBefore.end());
  EXPECT_TRUE(left.count(pieceItem('G').colour) && left.count(pieceItem('H').colour));
  EXPECT_EQ(s().colourPool().colours().size(), 1u);
  EXPECT_EQ(freeCells().back().x, cellD.x) << "the cell goes back after the build";

  r.rig.advance(100);
  // At 100 ms only the first of the four discs has begun to show; the next ones are still fully
  // transparent.
  EXPECT_GT(pieceObject('H')->alpha, 0);
  for (char later : {'G', 'F', 'E'}) EXPECT_EQ(pieceObject(later)->alpha, 0) << later;
  r.rig.advance(built + 1599 - r.now());
  EXPECT_FALSE(pieceObject('E')->onTouch);
  r.rig.advance(1);
  EXPECT_EQ(slots().holder(1), child.pieceOf('H'));
  EXPECT_EQ(slots().holder(2), child.pieceOf('G'));
  EXPECT_EQ(slots().holder(3), child.pieceOf('F'));
  EXPECT_EQ(slots().holder(4), child.pieceOf('E'));
}

// Only the row that builds wave 2 puts its cell back before the build; over a
// handful of plays wave 2 lands on it at least once, and waves 3 and 4 never do.
TEST(Stage18Cells, OnlyWaveTwoCanTakeTheCellOfTheMatchThatBuiltIt) {
  int wave2OnReturnedCell = 0;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    // A fresh rig for each seed keeps the plays independent, with nothing carried over from the
    // last one.
    StageRig r{seed};
    StageChild child{r, "Stage18"};
    r.open("Stage18");
    r.rig.advance(FirstActivation);
    auto& s = child.stage();
    // Compares coordinates exactly, which works because a cell goes back with the very coordinates
    // of the outline's centre.
    auto onCell = [&](std::initializer_list<int> items, const std::vector<frame::Item>& list, pf::Point cell) {
      for (int i : items)
        if (list[std::size_t(i)].startCell.x == cell.x && list[std::size_t(i)].startCell.y == cell.y) return true;
      return false;
    };
    auto matchAndCell = [&](char letter) {
      // The cell is read before the drop, and the 600 ms then run through the decision, so the
      // wave it builds can be searched on return.
      pf::Point cell = r.centre(s.outlines()[std::size_t(child.outlineOf(letter))].object);
      EXPECT_TRUE(child.bring(letter)) << "seed " << seed << " disc " << letter;
      r.rig.advance(600);
      return cell;
    };
    matchAndCell('A');
    pf::Point cellB = matchAndCell('B');
    wave2OnReturnedCell += onCell({child.pieceOf('C'), child.pieceOf('D')}, s.pieces(), cellB);
    r.rig.advance(800);
    matchAndCell('C');
    pf::Point cellD = matchAndCell('D');
    EXPECT_FALSE(onCell({child.pieceOf('E'), child.pieceOf('F'), child.pieceOf('G'), child.pieceOf('H')},
                        s.pieces(), cellD))
        << "seed " << seed;
    r.rig.advance(1600);
    matchAndCell('E');
    pf::Point cellF = matchAndCell('F');
    EXPECT_FALSE(onCell({child.outlineOf('G'), child.outlineOf('H')}, s.outlines(), cellF)) << "seed " << seed;
  }
  // Where wave 2 lands is random, so one hit over the twenty plays is enough. The checks on waves
  // 3 and 4 must hold in every play.
  EXPECT_GT(wave2OnReturnedCell, 0);
}

TEST_F(Stage18Test, DiscsGAndHAreWrongDropsUntilWaveFourThenMatchTheirOutlinesBeforeTheyFadeIn) {
  playToWaveThree();
  pf::ObjectId peek = s().peekAnimal();
  r.rig.advance(1600);
  // -1 stands for a letter that has no outline yet.
  EXPECT_EQ(child.outlineOf('G'), -1);
  pf::Point from = r.centre(pieceItem('G').object);
  r.rig.drag(from, r.centre(outlineItem('E').object));
  EXPECT_FALSE(pieceItem('G').matched);
  EXPECT_EQ(r.centre(pieceItem('G').object).x, from.x) << "back to its grab position";
  // The return sound carries the present time, so the wrong drop is settled at the release,
  // without a delay.
  EXPECT_EQ(r.playTimes(game::channel::Click, "sound/return.mp3").back(), r.now());

  match('E');
  EXPECT_EQ(s().wavesBuilt(), 3);
  match('F');
  ASSERT_EQ(s().wavesBuilt(), 4);
  EXPECT_EQ(s().waveCounter(), 5);
  EXPECT_FALSE(s().dragLocked()) << "the row turns the lock off with the build";
  // Either the animal of wave 3 still shows or none does; a second peek would be a live object
  // with another id.
  EXPECT_TRUE(s().peekAnimal() == peek || !r.p().display.alive(s().peekAnimal())) << "one peek a play";
  r.rig.advance(50);
  EXPECT_GT(outlineObject('H')->alpha, 0) << "outline H pulses first";
  EXPECT_EQ(outlineObject('G')->alpha, 0);
  EXPECT_TRUE(child.bring('G')) << "a transparent outline takes its disc";
}

TEST_F(Stage18Test, WaveFourActivationLiftsTheLockOfAMatchStillZoomingAndTheLastMatchCompletes) {
  playToWaveThree();
  r.rig.advance(1600);
  match('E');
  match('F');
  pf::Ms built = r.now();
  r.rig.advance(300);
  // G is matched at 300 ms after the build, so its decision falls at 900, which is 100 ms after
  // the activation at 800 lifts the lock.
  ASSERT_TRUE(child.bring('G'));
  r.rig.advance(built + 799 - r.now());
  EXPECT_TRUE(s().dragLocked());
  r.rig.advance(1);
  EXPECT_FALSE(s().dragLocked()) << "wave 4's activation, while G still zooms";
  EXPECT_TRUE(pieceObject('G')->visible);
  ASSERT_TRUE(child.bring('H'));
  // H is dropped at 800 ms after the build. This step reaches G's decision at 900, and the next
  // 500 ms reach H's own at 1400, which ends the stage.
  r.rig.advance(100);
  EXPECT_EQ(r.p().scenes.currentName(), "Stage18") << "G's decision counts H as remaining";
  r.rig.advance(500);
  EXPECT_EQ(r.p().scenes.currentName(), "LevelComplete");
  EXPECT_EQ(testing_support::querySql(r.docs.file("PobbletonDb.sqlite"),
                                      "SELECT Level18 FROM LevelCompleted WHERE rowid=1"),
            "1");
}

}  // namespace
