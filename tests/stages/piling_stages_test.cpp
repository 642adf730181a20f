// What Stage18, Stage19 and Stage20 share: a first wave whose outlines pulse before
// its discs, 400 ms an item, the discs drifting right from the activation, one fill
// piled per match on the background, and the level title of the completed stage.
#include <gtest/gtest.h>

#include "tests/stages/stage_child.h"

namespace {

using testing_support::StageChild;
using testing_support::StageRig;

struct PilingCase {
  const char* scene;
  const char* title;
  // Their sum is the number of 400 ms pulses before activation, e.g. 6 + 2 for Stage18.
  int firstOutlines, firstPieces;  // wave 1: its outlines pulse first, then its discs
  int matches;
};

const PilingCase kCases[] = {
    {"Stage18", "LEVEL 8", 6, 2, 8},
    {"Stage19", "LEVEL 9", 2, 4, 6},
    {"Stage20", "LEVEL 10", 4, 4, 7},
};

class PilingStageTest : public ::testing::TestWithParam<PilingCase> {
 protected:
  void open() {
    r.open(GetParam().scene);
    opened = r.now();
  }
  // Moves the clock to t ms after opening, whatever has already elapsed, so calls within a test
  // must use increasing times.
  void at(pf::Ms t) { r.rig.advance(opened + t - r.now()); }
  frame::StageFrame& s() { return *r.stage(GetParam().scene); }
  // Recognises a fill by its width alone, W + W / 1.5: on a 480-wide stage that is 800. The
  // tolerance absorbs float rounding.
  int fills() {
    int n = 0;
    for (const auto& o : r.object(s().stageGroup())->children)
      if (std::abs(o->width - (r.W() + r.W() / 1.5f)) < 0.01f) ++n;
    return n;
  }
  StageRig r{2024};
  pf::Ms opened = 0;
};

TEST_P(PilingStageTest, FirstWaveOutlinesPulseBeforeDiscsAndTheDiscsDriftRightFromActivation) {
  const PilingCase& c = GetParam();
  open();
  std::vector<pf::ObjectId> order;
  for (int j = 0; j < c.firstOutlines; ++j) order.push_back(s().outlines()[std::size_t(j)].object);
  for (int i = 0; i < c.firstPieces; ++i) order.push_back(s().pieces()[std::size_t(i)].object);
  // Samples 100 ms into each pulse: at k = 2, 900 ms after opening, items 0 to 2 must show and the
  // later ones still have zero alpha.
  for (int k = 0; k < int(order.size()); ++k) {
    at(400 * k + 100);
    for (int m = 0; m < int(order.size()); ++m)
      EXPECT_EQ(r.object(order[std::size_t(m)])->alpha > 0, m <= k) << "item " << m << " at pulse " << k;
  }
  // Stage18 has 8 items, so 3200 ms. Checking 1 ms earlier as well pins the moment touches are
  // enabled exactly.
  pf::Ms activation = 400 * pf::Ms(order.size());
  at(activation - 1);
  for (const auto& piece : s().pieces()) EXPECT_FALSE(r.object(piece.object)->onTouch);
  at(activation);
  auto& slots = dynamic_cast<frame::DriftSlots&>(s().mover());
  for (int i = 0; i < c.firstPieces; ++i) {
    auto* disc = r.object(s().pieces()[std::size_t(i)].object);
    EXPECT_TRUE(disc->onTouch);
    // Slots count from 1 and pieces from 0.
    EXPECT_EQ(slots.holder(i + 1), i);
    // The edge is a position for the disc's centre, hence half its width short of the right side.
    EXPECT_EQ(slots.edge(i + 1), r.W() - disc->width / 2) << "slot " << i + 1 << " heads right first";
  }
}

TEST_P(PilingStageTest, EachMatchPilesOneFillOverTheBackgroundAndTheEarlierFills) {
  const PilingCase& c = GetParam();
  open();
  // Taken before play, so the check after each match follows this same object rather than a
  // replacement.
  pf::ObjectId background = s().background();
  StageChild child(r, c.scene);
  int played = child.playToEnd([&](int matches) {
    EXPECT_EQ(fills(), matches);
    EXPECT_TRUE(r.p().display.alive(background)) << "piled fills keep the background";
  });
  EXPECT_EQ(played, c.matches);
  EXPECT_EQ(r.p().scenes.currentName(), "LevelComplete");
  EXPECT_TRUE(r.showsText("LevelComplete", c.title));
}

// The scene name becomes the test name's suffix, so it must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Stages, PilingStageTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
