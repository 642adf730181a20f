// Stage16: C's colour back in the pool before wave 2, no cell back in the default
// branch, the peeks of the matches that build waves 3 and 4, outline F's lone wave,
// and the restack that leaves the animal on top.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/stages/colour_stage_fixture.h"

namespace {

using testing_support::ColourStageTest;

class Stage16Test : public ColourStageTest {
 protected:
  void SetUp() override {
    openStage("Stage16");
    at(1000);  // wave 1 active
  }
  std::size_t freeCellCount() { return dynamic_cast<frame::FreeCellList&>(s->placement()).cells().size(); }
  int depth(pf::ObjectId id) {
    const auto& kids = r.object(s->stageGroup())->children;
    for (int i = 0; i < int(kids.size()); ++i)
      if (kids[std::size_t(i)]->id == id) return i;
    return -1;
  }
  bool peeking() { return r.p().display.alive(s->peekAnimal()); }
  // Matches A and B (the first puts no cell back), then lets wave 2 in.
  void playWaveOne() {
    std::size_t cells = freeCellCount();
    dragOnto(0, 0);
    r.rig.advance(600);
    EXPECT_EQ(freeCellCount(), cells) << "the default branch puts no cell back";
    dragOnto(1, 1);
    r.rig.advance(600 + 1000);
    ASSERT_EQ(s->wavesBuilt(), 2);
  }
};

TEST_F(Stage16Test, CsColourGoesBackBeforeWave2SoAtMostOneLaterDiscSharesIt) {
  const std::string c = piece(2).colour;
  playWaveOne();
  std::vector<std::string> pool = s->colourPool().colours();
  long inPool = std::count(pool.begin(), pool.end(), c);
  long onLaterDiscs = (piece(3).colour == c) + (piece(4).colour == c);
  EXPECT_EQ(inPool + onLaterDiscs, 1);
  for (int i : {0, 1}) EXPECT_EQ(std::count(pool.begin(), pool.end(), piece(i).colour), 0) << "A and B never come back";
  EXPECT_EQ(outline(2).colour, c);
}

TEST_F(Stage16Test, PeeksAtTheMatchesThatBuildWaves3And4ButNeverTwoAnimals) {
  playWaveOne();
  EXPECT_FALSE(peeking());
  auto fitting = [&](int i) { return *outlineFor(i); };
  dragOnto(2, fitting(2));
  r.rig.advance(600);
  ASSERT_TRUE(peeking());
  EXPECT_EQ(s->wavesBuilt(), 3);
  pf::ObjectId animal = s->peekAnimal();
  r.rig.advance(400);  // piece F active
  dragOnto(3, fitting(3));
  r.rig.advance(600);
  EXPECT_EQ(s->wavesBuilt(), 4);
  EXPECT_EQ(s->peekAnimal(), animal) << "the third's animal still shows: no second one";

  // From the bottom: the fill, the pieces, the outlines, the animal.
  int highestItem = -1;
  for (int k = 0; k < int(s->pieces().size()); ++k) highestItem = std::max(highestItem, depth(piece(k).object));
  for (int k = 0; k < int(s->outlines().size()) - 1; ++k) highestItem = std::max(highestItem, depth(outline(k).object));
  EXPECT_LT(depth(s->lastFill()), depth(piece(4).object));
  EXPECT_GT(depth(s->peekAnimal()), highestItem);
}

TEST_F(Stage16Test, OutlineFPulsesInOnceAndDiscsEAndFKeepTheirSlots) {
  playWaveOne();
  dragOnto(2, *outlineFor(2));
  r.rig.advance(600 + 200);
  ASSERT_EQ(s->pieces().size(), 6u);
  dragOnto(3, *outlineFor(3));
  r.rig.advance(600);
  std::optional<int> slotOfE, slotOfF;
  for (int k = 1; k <= 4; ++k) {
    if (slots().holder(k) == 4) slotOfE = k;
    if (slots().holder(k) == 5) slotOfF = k;
  }
  pf::Ms built = r.now();
  r.rig.advance(1000);
  std::vector<pf::Ms> since;
  for (pf::Ms t : popIns())
    if (t + opened >= built) since.push_back(t + opened - built);
  EXPECT_EQ(since, std::vector<pf::Ms>{0});
  for (int k = 1; k <= 4; ++k) {
    if (slots().holder(k) == 4) {
      EXPECT_EQ(slotOfE, k);
    }
    if (slots().holder(k) == 5) {
      EXPECT_EQ(slotOfF, k);
    }
  }
  std::size_t cells = freeCellCount();
  dragOnto(4, *outlineFor(4));
  r.rig.advance(600);
  EXPECT_EQ(freeCellCount(), cells) << "the wave-4 match that leaves a disc changes nothing but the fill";
  EXPECT_EQ(r.p().scenes.currentName(), "Stage16");
  dragOnto(5, *outlineFor(5));
  r.rig.advance(600);
  EXPECT_EQ(r.p().scenes.currentName(), "LevelComplete");
}

}  // namespace
