/*
 * Checks the lookups that turn a level code into a title, neighbouring scenes and a progress
 * column, first by examples and then over the whole table. Codes 1 to 10 stand for stages 11 to
 * 20, while from 21 on the code equals the stage number.
 */
#include <gtest/gtest.h>

#include "screens/stage_navigation.h"

namespace {

using namespace screens;

TEST(StageNavigation, BothEndsOfEveryWorld) {
  struct Case {
    const char* code;
    const char* title;
    const char* previous;
    const char* next;
    const char* column;
  } cases[] = {
      {"1", "LEVEL 1", "Menu", "Stage12", "Level11"},      {"2", "LEVEL 2", "Stage11", "Stage13", "Level12"},
      {"9", "LEVEL 9", "Stage18", "Stage20", "Level19"},    {"10", "LEVEL 10", "Stage19", "Menu", "Level20"},
      {"21", "LEVEL 1", "Menu", "Stage22", "Level21"},     {"25", "LEVEL 5", "Stage24", "Stage26", "Level25"},
      {"30", "LEVEL 10", "Stage29", "Menu", "Level30"},    {"31", "LEVEL 1", "Menu", "Stage32", "Level31"},
      {"39", "LEVEL 9", "Stage38", "Stage40", "Level39"},  {"40", "LEVEL 10", "Stage39", "Menu", "Level40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(levelTitle(c.code), c.title);
    EXPECT_EQ(previousScene(c.code), c.previous);
    EXPECT_EQ(nextScene(c.code), c.next);
    EXPECT_EQ(progressColumn(c.code), c.column);
  }
}

TEST(StageNavigation, CodesOutsideTheTableLeadNowhere) {
  // "11" and "20" are stage numbers of the first world but not codes, and "01" shows that codes
  // are compared as text.
  for (const char* code : {"", "20", "11", "0", "41", "01"}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(findRoute(code), nullptr);
    EXPECT_EQ(previousScene(code), std::nullopt);
    EXPECT_EQ(nextScene(code), std::nullopt);
  }
  EXPECT_EQ(levelTitle(""), "LEVEL ");
}

TEST(StageNavigation, EveryStageHasOneRowAndNoWorldIsCrossed) {
  ASSERT_EQ(stageRoutes().size(), 30u);
  for (const StageRoute& r : stageRoutes()) {
    SCOPED_TRACE(r.levelCode);
    // Comparing addresses also catches a repeated code, because one lookup cannot return two
    // different rows.
    EXPECT_EQ(findRoute(r.levelCode), &r);
    EXPECT_EQ(r.column, "Level" + r.stage.substr(5));
    EXPECT_EQ(levelTitle(r.levelCode), "LEVEL " + std::to_string(r.levelNumber));
    // Subtracting 11 keeps the tenth stage in its own world: 20 gives 9 / 10 = 0, while 21 gives
    // 10 / 10 = 1.
    auto world = [](const std::string& stage) { return (std::stoi(stage.substr(5)) - 11) / 10; };
    for (const std::string& neighbour : {r.previous, r.next})
      if (neighbour != "Menu") {
        EXPECT_EQ(world(neighbour), world(r.stage)) << neighbour;
      }
  }
}

}  // namespace
