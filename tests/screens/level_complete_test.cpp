#include <gtest/gtest.h>

#include "tests/screens/game_rig.h"

namespace {

using testing_support::GameRig;
using namespace game;

class LevelCompleteTest : public ::testing::Test {
 protected:
  // A stage completes: the level code stays, the screen follows with no effect.
  void completeStage(const std::string& stage) {
    g.addTestStages();
    g.start();
    g.go(stage);
    g.go("LevelComplete");
    // Star times are measured from this reading, so time spent reaching the screen does not count.
    shownAt = g.rig.p().scheduler.now();
  }
  std::size_t yellow(int i) { return g.images("images/buttons/star_yellow_" + std::to_string(i) + ".png").size(); }
  std::size_t black(int i) { return g.images("images/buttons/star_black_" + std::to_string(i) + ".png").size(); }
  std::vector<pf::Ms> starTimes() {
    std::vector<pf::Ms> out;
    for (const auto& e : g.rig.audio.plays(channel::Star)) out.push_back(e.time - shownAt);
    return out;
  }

  GameRig g;
  pf::Ms shownAt = 0;
};

TEST_F(LevelCompleteTest, StarsLightAt500700And900Ms) {
  completeStage("Stage11");
  EXPECT_TRUE(g.rig.p().console.contains("level Complete"));
  EXPECT_EQ(g.rig.p().scenes.find("Stage11"), nullptr);
  EXPECT_EQ(g.text("LEVEL")->text, "LEVEL 1");
  EXPECT_NE(g.text("COMPLETE!"), nullptr);
  struct Moment {
    pf::Ms at;
    int lit;
  } moments[] = {{499, 0}, {500, 1}, {699, 1}, {700, 2}, {899, 2}, {900, 3}, {5000, 3}};
  pf::Ms now = 0;
  for (const Moment& m : moments) {
    // The rig advances by a step, not to a moment, so the previous moment is subtracted: from 499
    // to 500 it moves 1 ms.
    g.advance(m.at - now), now = m.at;
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(yellow(i), i <= m.lit ? 1u : 0u) << "star " << i << " at " << m.at;
      EXPECT_EQ(black(i), i <= m.lit ? 0u : 1u) << "star " << i << " at " << m.at;
    }
  }
  EXPECT_EQ(starTimes(), (std::vector<pf::Ms>{500, 700, 900}));
  for (const auto& e : g.rig.audio.plays(channel::Star)) EXPECT_EQ(e.path, "sound/star1.mp3");
}

TEST_F(LevelCompleteTest, StarsStandWhereTheirTitleAndNeighboursPutThem) {
  completeStage("Stage15");
  const float H = g.game.globals.H;
  // Read before time moves, since this image is gone once the star lights at 700 ms. Star 1 lights
  // at 500, beside a middle star still black, and star 3 at 900, beside a yellow one, so each is
  // checked against a different middle y.
  float blackMiddleY = g.images("images/buttons/star_black_2.png")[0]->y;
  g.advance(900);
  const pf::DisplayObject* title = g.text("LEVEL");
  float middleY = g.images("images/buttons/star_yellow_2.png")[0]->y;
  EXPECT_NEAR(middleY, title->y + g.rig.p().display.bounds(title->id).height + H / 24, 0.01);
  EXPECT_NEAR(g.images("images/buttons/star_yellow_1.png")[0]->y, blackMiddleY + H / 36, 0.01);
  EXPECT_NEAR(g.images("images/buttons/star_yellow_3.png")[0]->y, middleY + H / 36, 0.01);
}

TEST_F(LevelCompleteTest, LeavingEarlyLightsNothingMore) {
  struct Case {
    pf::Ms leaveAt;
    std::size_t stars;
  } cases[] = {{0, 0}, {499, 0}, {800, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leaveAt);
    GameRig r;
    r.addTestStages();
    r.start();
    r.go("Stage12");
    r.go("LevelComplete");
    r.advance(c.leaveAt);
    r.tap("HOME");
    EXPECT_EQ(r.current(), "Menu");
    // This carries every case past 900 ms, so a star timer that outlived the screen would add to
    // the count; leaving at 800 keeps just the stars of 500 and 700.
    r.advance(2000);
    EXPECT_EQ(r.rig.audio.plays(channel::Star).size(), c.stars);
  }
}

TEST_F(LevelCompleteTest, ApplauseIsHeardTwiceAndStopsOnLeaving) {
  completeStage("Stage24");
  auto applause = g.rig.audio.plays(channel::Applause);
  ASSERT_EQ(applause.size(), 1u);
  // One loop is one repeat after the first hearing, so a single play call is heard twice.
  EXPECT_EQ(applause[0].loops, 1);
  EXPECT_EQ(applause[0].path.rfind("sound/Cheering/applause", 0), 0u) << applause[0].path;
  EXPECT_TRUE(g.rig.p().audio.playing(channel::Applause));
  g.tap("NEXT");
  EXPECT_EQ(g.current(), "Stage25");
  EXPECT_FALSE(g.rig.p().audio.playing(channel::Applause));
}

// Stage11 to Stage20 carry the codes 1 to 10, later stages their own number. The stages form
// groups of ten: BACK from 11, 21 or 31 leads to the menu, as does going on from 20, 30 or 40,
// while Stage25 has a neighbour on each side.
TEST_F(LevelCompleteTest, ButtonsFollowTheLevelCode) {
  struct Case {
    const char* stage;
    const char* button;
    const char* after;
  } cases[] = {
      {"Stage11", "NEXT", "Stage12"}, {"Stage11", "PLAYNEXT", "Stage12"}, {"Stage11", "BACK", "Menu"},
      {"Stage20", "NEXT", "Menu"},    {"Stage30", "PLAYNEXT", "Menu"},    {"Stage40", "NEXT", "Menu"},
      {"Stage21", "BACK", "Menu"},    {"Stage31", "BACK", "Menu"},        {"Stage25", "BACK", "Stage24"},
      {"Stage25", "NEXT", "Stage26"}, {"Stage25", "HOME", "Menu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stage) + " " + c.button);
    GameRig r;
    r.addTestStages();
    r.start();
    r.go(c.stage);
    r.go("LevelComplete");
    r.tap(c.button);
    EXPECT_EQ(r.current(), c.after);
  }
}

TEST_F(LevelCompleteTest, AnEmptyLevelCodeLeadsNowhere) {
  g.start();
  g.go("LevelComplete");
  for (const char* id : {"BACK", "NEXT", "PLAYNEXT"}) g.tap(id);
  EXPECT_EQ(g.current(), "LevelComplete");
  EXPECT_EQ(g.text("LEVEL")->text, "LEVEL ");
}

}  // namespace
