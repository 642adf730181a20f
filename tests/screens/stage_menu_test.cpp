/*
 * Checks the stage menus of the three worlds: which buttons open a stage, the colour of their
 * numbers, and where and how large they are drawn. Progress is written through the rig and judged
 * by what the next showing of the menu displays and by where a tap leads. The sizing rule is
 * tested directly as a function, then its result is compared with the buttons on the screen.
 */
#include <gtest/gtest.h>

#include "screens/stage_menu.h"
#include "tests/screens/game_rig.h"

namespace {

using testing_support::GameRig;
using namespace game;

const pf::Color kWhite{1, 1, 1, 1}, kBlack{0, 0, 0, 1};

// The button has to exist in the shown scene, as the looked-up object is dereferenced without a
// check.
pf::Color labelColour(GameRig& g, const std::string& id) {
  return g.rig.p().display.find(g.button(id))->button->spec.labelColor;
}

// A number is white when its own stage is completed, but a button opens only when the stage before
// it is. Button 1 is always open. With just stage 13 completed, button 3 is white yet locked, and
// button 4 is black yet open.
TEST(StageMenu, LocksAndLabelsFollowProgress) {
  struct Case {
    const char* name;
    const char* menu;
    std::vector<int> completed;
    std::vector<int> white;  // buttons with white numbers
    std::vector<int> open;   // buttons that open their stage
  } cases[] = {
      {"nothing completed", "Stage1Menu", {}, {}, {1}},
      {"stage 3 completed", "Stage1Menu", {13}, {3}, {1, 4}},
      {"stages 1 to 4", "Stage2Menu", {21, 22, 23, 24}, {1, 2, 3, 4}, {1, 2, 3, 4, 5}},
      {"all of world 3", "Stage3Menu", {31, 32, 33, 34, 35, 36, 37, 38, 39, 40},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"other worlds do not count", "Stage2Menu", {11, 12, 13, 31, 32}, {}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int k = 1; k <= 10; ++k) {
      // One rig per button, because a tap may leave the menu and a tap on a locked button disables
      // it.
      GameRig g;
      for (int s : c.completed) g.complete({s});
      g.addTestStages();
      g.start();
      g.go(c.menu);
      std::string id = std::to_string(k);
      bool white = std::count(c.white.begin(), c.white.end(), k) > 0;
      EXPECT_EQ(labelColour(g, id), white ? kWhite : kBlack) << "button " << k;
      g.tap(id);
      bool opens = std::count(c.open.begin(), c.open.end(), k) > 0;
      // Index 5 is the digit after "Stage": "Stage2Menu" gives 2, so button 10 leads to Stage30.
      int world = c.menu[5] - '0';
      EXPECT_EQ(g.current(), opens ? "Stage" + std::to_string(10 * world + k) : std::string(c.menu))
          << "button " << k;
      if (!opens) {
        EXPECT_FALSE(g.rig.p().buttons.enabled(g.button(id))) << "a locked button is disabled by its tap";
        g.tap(id);
        // Still one click after two taps: the first sounded, the second met a disabled button.
        EXPECT_EQ(g.plays(channel::Click), 1u) << "and then silent";
      }
    }
  }
}

TEST(StageMenu, BackOpensTheMenuAndIsDisabledFirst) {
  GameRig g;
  g.start();
  g.go("Stage3Menu");
  pf::ObjectId back = g.button("Back");
  // Measured before the tap, since the tap destroys this scene and its button.
  pf::Rect box = g.rig.p().display.bounds(back);
  EXPECT_FLOAT_EQ(box.width, 240);
  EXPECT_FLOAT_EQ(box.height, 120);
  EXPECT_FLOAT_EQ(box.left, g.game.globals.W / 36);
  g.tap("Back");
  EXPECT_EQ(g.current(), "Menu");
  EXPECT_EQ(g.rig.p().scenes.find("Stage3Menu"), nullptr);
}

TEST(StageMenu, AShownMenuIsBuiltAfreshWithNewProgress) {
  GameRig g;
  g.addTestStages();
  g.start();
  g.go("Stage1Menu");
  EXPECT_EQ(labelColour(g, "1"), kBlack);
  g.tap("1");
  // Written while the stage is open, so only a menu that reads progress again on its return can
  // show a white 1 and open stage 2.
  g.complete({11});
  g.go("Stage1Menu");
  EXPECT_EQ(labelColour(g, "1"), kWhite);
  g.tap("2");
  EXPECT_EQ(g.current(), "Stage12");
}

// Apart from the special models, the choice goes by height over width: 1710 / 1000 = 1.71 falls in
// the upper range and 1650 / 1000 = 1.65 in the lower. 1334 / 750 is about 1.78, outside both, and
// takes the default sizes.
TEST(StageMenu, ButtonSizeRules) {
  const float W = 1280;
  struct Case {
    const char* model;
    int pixelWidth, pixelHeight;
    float B, G;
  } cases[] = {
      {"iPad", 1080, 1920, W / 5.82f, W / 48.76f},       // the model wins over the ratio
      {"Phone", 1000, 1710, W / 7.5f, W / 80},           // 1.71
      {"Phone", 1000, 1700, W / 7.5f, W / 80},           // 1.7 exactly
      {"Phone", 1000, 1720, W / 7.61f, W / 71.11f},      // 1.72 is out of both ranges
      {"Phone", 1000, 1650, W / 7.1f, W / 65},           // 1.65
      {"Phone", 1000, 1600, W / 7.1f, W / 65},           // 1.6 exactly
      {"iPhone", 640, 960, W / 6.3f, W / 71.8f},         // starts with "iP", 960 high
      {"Phone", 640, 960, W / 7.61f, W / 71.11f},
      {"iPhone", 750, 1334, W / 7.61f, W / 71.11f},
  };
  for (const Case& c : cases) {
    screens::StageButtonSize s = screens::stageButtonSize({"x", c.model, c.pixelWidth, c.pixelHeight}, W);
    EXPECT_FLOAT_EQ(s.B, c.B) << c.model << " " << c.pixelWidth << "x" << c.pixelHeight;
    EXPECT_FLOAT_EQ(s.G, c.G) << c.model << " " << c.pixelWidth << "x" << c.pixelHeight;
  }
}

TEST(StageMenu, ButtonsStandOnTheirRowsAsHighAsTheMiddleRow) {
  GameRig g;
  g.start();
  g.go("Stage1Menu");
  const float H = g.game.globals.H, B = g.game.globals.BoggySize, G = g.game.globals.gap;
  EXPECT_FLOAT_EQ(B, g.game.globals.W / 7.1f);  // the headless device's 1.6
  auto box = [&](const std::string& id) { return g.rig.p().display.bounds(g.button(id)); };
  auto row = [&](int r) { return g.rig.p().display.bounds(g.images("images/buttons/SelectStage" + std::to_string(r) + ".png")[0]->id); };
  for (int k = 1; k <= 10; ++k) {
    pf::Rect b = box(std::to_string(k));
    // The height comes from the screen height, 800 / 5.66 or about 141, and the width from the
    // rule, 1280 / 7.1 or about 180, so the buttons are not square.
    EXPECT_NEAR(b.height, H / 5.66f, 0.01) << k;
    EXPECT_NEAR(b.width, B, 0.01) << k;
  }
  EXPECT_NEAR(box("3").right(), row(1).right(), 0.01);
  // The first row's buttons are set off from the middle of their row image by a sixth of its
  // height, while button 10 sits exactly in the middle of its row.
  EXPECT_NEAR(box("1").centerY(), row(1).centerY() + row(1).height / 6, 0.01);
  EXPECT_NEAR(box("4").left, row(2).left, 0.01);
  // The gap is measured from edge to edge, not between centres.
  EXPECT_NEAR(box("5").left - box("4").right(), G, 0.01);
  EXPECT_NEAR(box("8").left, row(3).left, 0.01);
  EXPECT_NEAR(box("10").centerY(), row(3).centerY(), 0.01);
}

}  // namespace
