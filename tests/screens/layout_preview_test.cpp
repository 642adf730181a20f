/*
 * Reads the numbers shown in the position scene's grid of five columns and three rows, and checks
 * their order and the middle disc's place and size.
 */
#include <gtest/gtest.h>

#include "tests/screens/game_rig.h"

namespace {

TEST(LayoutPreview, NumbersTheCellsInFreeListOrder) {
  testing_support::GameRig g;
  g.start();
  g.go("position");
  const float W = g.game.globals.W, H = g.game.globals.H;
  std::map<std::pair<int, int>, std::string> labelAt;  // (column, row) -> label
  const float xs[5] = {W / 2 - W / 2.5f, W / 2 - W / 5, W / 2, W / 2 + W / 5, W / 2 + W / 2.5f};
  const float ys[3] = {H / 2 - H / 3, H / 2, H / 2 + H / 3};
  for (const pf::DisplayObject* t : g.texts())
    for (int c = 0; c < 5; ++c)
      for (int r = 0; r < 3; ++r)
        if (std::abs(t->x - xs[c]) < 0.01 && std::abs(t->y - ys[r]) < 0.01) labelAt[{c, r}] = t->text;
  // A cell that matched no text adds an empty string, so a gap fails the comparison.
  std::string byColumns;
  for (int c = 0; c < 5; ++c)
    for (int r = 0; r < 3; ++r) byColumns += labelAt[{c, r}] + (r < 2 ? "," : ";");
  EXPECT_EQ(byColumns, "1,5,2;3,6,4;7,8,9;10,11,12;13,14,15;");
  auto discs = g.images("images/circle/circle_green.png");
  ASSERT_EQ(discs.size(), 15u);
  // Index 7 is the centre whether counted by rows (5 + 2) or by columns (2 * 3 + 1).
  EXPECT_FLOAT_EQ(discs[7]->x, W / 2);
  EXPECT_FLOAT_EQ(discs[7]->y, H / 2);
  EXPECT_FLOAT_EQ(discs[7]->width, W / 6.4f);
}

}  // namespace
