/*
 * Opens the pause overlay over test stages and checks where each of its buttons leads and what the
 * panel shows. Each test goes through pauseIn(), which needs a rig that has its test stages added
 * and has been started. The tests then tap a button and read the current scene, the overlay's name
 * and the times at which the stage was resumed.
 */
#include <gtest/gtest.h>

#include "tests/screens/game_rig.h"

namespace {

using testing_support::GameRig;
using namespace game;

// Opens `stage` and shows the pause overlay over it, as its pause button does.
void pauseIn(GameRig& g, const std::string& stage) {
  g.go(stage);
  g.rig.p().scenes.showOverlay("PauseScreen", pf::SceneEffect::fade(400));
  g.rig.p().safePoint();
  // Lets the 400 ms fade run out, so that taps meet a fully shown overlay.
  g.advance(400);
}

// Supplies one started rig for the simple case. The table tests leave it alone and build their own
// for each row, because progress and scene must not carry over.
class PauseScreenTest : public ::testing::Test {
 protected:
  PauseScreenTest() {
    g.addTestStages();
    g.start();
  }
  GameRig g;
};

TEST_F(PauseScreenTest, PlayResumesTheStageAtTheTap) {
  pauseIn(g, "Stage13");
  // Read before the tap, as the stage must be resumed at that very time and not 400 ms later when
  // the overlay has faded out.
  pf::Ms tap = g.rig.p().scheduler.now();
  g.tap("PLAY");
  EXPECT_EQ(g.stages["Stage13"]->resumedAt, std::vector<pf::Ms>{tap});
  EXPECT_EQ(g.rig.p().scenes.overlayName(), "PauseScreen") << "still fading out";
  EXPECT_TRUE(g.buttons("PLAY").empty()) << "the panel goes as the hide begins";
  g.advance(400);
  EXPECT_EQ(g.rig.p().scenes.overlayName(), "");
  EXPECT_EQ(g.current(), "Stage13");
}

TEST_F(PauseScreenTest, NextActsOnlyOnAStageCompletedBefore) {
  struct Case {
    const char* stage;
    std::vector<int> completed;
    const char* after;
  } cases[] = {
      {"Stage13", {}, "Stage13"},
      {"Stage13", {12, 14}, "Stage13"},  // only its own column counts
      {"Stage13", {13}, "Stage14"},
      {"Stage20", {20}, "Menu"},
      {"Stage30", {30}, "Menu"},
      {"Stage40", {40}, "Menu"},
      {"Stage25", {25}, "Stage26"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    GameRig r;
    r.addTestStages();
    // Progress is written before start(), so it counts as completed before the stage is opened.
    for (int s : c.completed) r.complete({s});
    r.start();
    pauseIn(r, c.stage);
    r.tap("NEXT");
    // The click sounds in every row, even where NEXT leads nowhere.
    EXPECT_EQ(r.plays(channel::Click), 1u);
    EXPECT_EQ(r.current(), c.after);
    // Where the stage was not completed, the overlay has to stay up and the stage must not be
    // resumed behind it.
    if (r.current() == c.stage) {
      EXPECT_EQ(r.rig.p().scenes.overlayName(), "PauseScreen");
      EXPECT_TRUE(r.stages[c.stage]->resumedAt.empty());
    }
  }
}

TEST_F(PauseScreenTest, BackAndHome) {
  struct Case {
    const char* stage;
    const char* button;
    const char* after;
  } cases[] = {
      {"Stage11", "BACK", "Menu"},    {"Stage21", "BACK", "Menu"},    {"Stage31", "BACK", "Menu"},
      {"Stage14", "BACK", "Stage13"}, {"Stage25", "BACK", "Stage24"}, {"Stage40", "BACK", "Stage39"},
      {"Stage14", "HOME", "Menu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stage) + " " + c.button);
    GameRig r;
    r.addTestStages();
    r.start();
    pauseIn(r, c.stage);
    r.tap(c.button);
    EXPECT_EQ(r.current(), c.after);
    // No time is advanced here: unlike PLAY, a change of scene removes the overlay at once.
    EXPECT_EQ(r.rig.p().scenes.overlayName(), "");
    if (r.current() == "Menu") {
      EXPECT_EQ(r.rig.p().scenes.find(c.stage), nullptr) << "the menu destroys the stage";
    }
  }
}

TEST_F(PauseScreenTest, PanelShowsTitleBlackStarsAndPaused) {
  for (auto [stage, title] : {std::pair{"Stage20", "LEVEL 10"}, {"Stage25", "LEVEL 5"}, {"Stage31", "LEVEL 1"}}) {
    SCOPED_TRACE(stage);
    GameRig r;
    r.addTestStages();
    r.completeAll();
    r.start();
    pauseIn(r, stage);
    ASSERT_NE(r.text("LEVEL"), nullptr);
    EXPECT_EQ(r.text("LEVEL")->text, title);
    EXPECT_NE(r.text("PAUSED"), nullptr);
    // The stars are black although completeAll() ran, so they do not reflect progress.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(r.images("images/buttons/star_black_" + std::to_string(i) + ".png").size(), 1u);
    // The title stands level with NEXT, inside the panel.
    EXPECT_NEAR(r.centre(r.button("NEXT")).y, r.text("LEVEL")->y, 0.01);
  }
}

}  // namespace
