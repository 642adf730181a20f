// The first wave of each colour stage at the moments its chain names: when each
// pop-in sound starts, when each piece starts taking touches, and which slots the
// activation hands out. And the waiting pieces, whose every release is a wrong drop.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/stages/colour_stage_fixture.h"

namespace {

using testing_support::ColourStageTest;

struct IntroCase {
  const char* stage;
  std::vector<pf::Ms> popIns;
  std::vector<pf::Ms> touchesFrom;  // per piece of wave 1, in list order
  pf::Ms activation;
  std::map<int, int> slotHolders;   // slot -> piece, from the activation on
};

class FirstWaveTest : public ColourStageTest, public ::testing::WithParamInterface<IntroCase> {};

// Checks each moment from both sides, one millisecond before and exactly on it, so a change that
// comes early fails as surely as one that comes late.
TEST_P(FirstWaveTest, PulsesTouchesAndHandOutsAtTheirTimes) {
  const IntroCase& c = GetParam();
  openStage(c.stage);
  // The set sorts the moments and drops repeats, which lets time run forwards only. Stage12 has
  // touches and activation both at 800, so it is checked once, at 799 and at 800.
  std::set<pf::Ms> moments(c.touchesFrom.begin(), c.touchesFrom.end());
  moments.insert(c.activation);
  // With includingNow false, something due at t must not have happened yet; with true it must
  // have. Anything due earlier has to hold in both calls.
  auto check = [&](pf::Ms t, bool includingNow) {
    for (int i = 0; i < int(c.touchesFrom.size()); ++i) {
      pf::Ms from = c.touchesFrom[std::size_t(i)];
      EXPECT_EQ(takesTouches(i), from < t || (includingNow && from == t)) << "piece " << i << " at " << sinceOpened();
    }
    bool active = c.activation < t || (includingNow && c.activation == t);
    // Before the activation each listed slot must be empty, not merely held by another piece.
    for (const auto& [slot, holder] : c.slotHolders)
      EXPECT_EQ(slots().holder(slot), active ? std::optional<int>(holder) : std::nullopt)
          << "slot " << slot << " at " << sinceOpened();
  };
  for (pf::Ms t : moments) {
    at(t - 1);
    check(t, false);
    at(t);
    check(t, true);
  }
  // Later than the last expected sound, at 3500, so the full comparison also catches extra pop-ins
  // up to this time.
  at(5000);
  EXPECT_EQ(popIns(), c.popIns);
}

// Pieces can take touches before slots are handed out: in Stage14 they do from 200, 400 and 600,
// but the slots stay empty until 1000.
INSTANTIATE_TEST_SUITE_P(
    Stages, FirstWaveTest,
    ::testing::Values(IntroCase{"Stage12", {0, 200, 600}, {800}, 800, {{1, 0}}},
                      IntroCase{"Stage13", {0, 200, 600}, {200, 800}, 800, {{1, 0}, {2, 1}}},
                      IntroCase{"Stage14", {0, 200, 400, 600, 800}, {200, 400, 600}, 1000, {{1, 2}, {2, 1}, {3, 0}}},
                      IntroCase{"Stage15", {0, 100, 200}, {300, 300}, 300, {{1, 1}, {2, 0}}},
                      IntroCase{"Stage16", {0, 200, 400, 600, 800}, {200, 400, 600}, 1000, {{1, 2}, {2, 1}, {3, 0}}},
                      IntroCase{"Stage17",
                                {0, 500, 1000, 1500, 2000, 2500, 3000, 3500},
                                {3500, 3500, 3500, 3500},
                                3500,
                                {{1, 3}, {2, 2}, {3, 1}, {4, 0}}}),
    [](const auto& info) { return std::string(info.param.stage); });

// The playable time equals the stage's activation in the table above, so the piece already takes
// touches and has its slot when the drags begin.
struct WaitingCase {
  const char* stage;
  int piece;
  pf::Ms playable;
};

class WaitingPieceTest : public ColourStageTest, public ::testing::WithParamInterface<WaitingCase> {};

TEST_P(WaitingPieceTest, EveryReleaseOfAPieceWithoutItsOutlineIsAWrongDrop) {
  const WaitingCase& c = GetParam();
  openStage(c.stage);
  at(c.playable);
  for (int j = 0; j < int(s->outlines().size()); ++j) {
    // Read afresh for each drag, because the piece must return to the place of this grab.
    pf::Point from = r.centre(piece(c.piece).object);
    r.rig.drag(from, r.centre(outline(j).object));
    EXPECT_FALSE(piece(c.piece).matched);
    EXPECT_EQ(r.centre(piece(c.piece).object).x, from.x) << "back where it was grabbed";
  }
  // One return sound per outline proves that each release was handled as a wrong drop and none was
  // ignored.
  EXPECT_EQ(r.playTimes(game::channel::Click, "sound/return.mp3").size(), s->outlines().size());
}

INSTANTIATE_TEST_SUITE_P(Stages, WaitingPieceTest,
                         ::testing::Values(WaitingCase{"Stage13", 1, 800}, WaitingCase{"Stage14", 2, 1000},
                                           WaitingCase{"Stage15", 1, 300},
                                           WaitingCase{"Stage16", 2, 1000}),
                         [](const auto& info) { return std::string(info.param.stage); });

}  // namespace
