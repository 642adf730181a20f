// All three worlds, over every one of the thirty stages: a random but legal child
// playing many seeds of each, and one walk from the main menu through the worlds
// by the level-complete screen's NEXT.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/progress_files.h"
#include "tests/stages/random_child.h"

namespace {

using testing_support::RandomChild;
using testing_support::StageChild;
using testing_support::StageRig;

struct World {
  const char* button;  // on "Menu"
  const char* menu;
  int first;  // its first stage's number
};
const World kWorlds[] = {{"COLOR", "Stage1Menu", 11}, {"SHAPE", "Stage2Menu", 21}, {"MIX", "Stage3Menu", 31}};

std::vector<std::string> allStages() {
  std::vector<std::string> out;
  for (int n = 11; n <= 40; ++n) out.push_back("Stage" + std::to_string(n));
  return out;
}
std::string columnOf(const std::string& stage) { return "Level" + stage.substr(5); }
std::string readColumn(StageRig& r, const std::string& stage) {
  return testing_support::querySql(r.docs.file("PobbletonDb.sqlite"),
                                   "SELECT " + columnOf(stage) + " FROM LevelCompleted WHERE rowid=1");
}
bool errorLine(const std::string& line) {
  for (const char* prefix : {"Missing ", "Scene not found", "PROGRESS DATABASE", "DATABASE COPY FAILED"})
    if (line.starts_with(prefix)) return true;
  return false;
}
int matchedPieces(frame::StageFrame& s) {
  int n = 0;
  for (const auto& p : s.pieces()) n += p.matched;
  return n;
}

// Sixteen plays of each stage: with the sanitizers on, all thirty run in about 20 s.
constexpr std::uint64_t kSeeds = 16;

class RandomChildTest : public ::testing::TestWithParam<std::string> {};

TEST_P(RandomChildTest, EverySeedCompletesWithNoPieceStrandedAndNoErrorLine) {
  const std::string& scene = GetParam();
  StageRig r;
  ASSERT_TRUE(r.p().scenes.registered(scene)) << scene << " is not registered";
  for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE(scene + " seed " + std::to_string(seed));
    testing_support::runSql(r.docs.file("PobbletonDb.sqlite"),
                            "UPDATE LevelCompleted SET " + columnOf(scene) + "='0' WHERE rowid=1");
    std::size_t linesBefore = r.p().console.lines().size();
    r.p().random.seed(seed);
    r.open(scene);
    RandomChild child(r, scene, seed);
    ASSERT_GT(child.stage().wavesScripted(), 0) << scene << " has no waves yet";
    int matched = 0;
    while (child.steps() < 4000 && child.onStage()) {
      child.step();
      if (!child.onStage()) break;
      child.expectNoPieceStranded();
      // The column is written by the completion alone, never by a match before it.
      if (int now = matchedPieces(child.stage()); now != matched) {
        matched = now;
        EXPECT_NE(readColumn(r, scene), "1") << "written with the stage still showing, " << child.log();
      }
    }
    EXPECT_EQ(r.p().scenes.currentName(), "LevelComplete") << child.log();
    EXPECT_EQ(readColumn(r, scene), "1");
    const auto& lines = r.p().console.lines();
    for (std::size_t k = linesBefore; k < lines.size(); ++k) EXPECT_FALSE(errorLine(lines[k])) << lines[k];
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(AllWorlds, RandomChildTest, ::testing::ValuesIn(allStages()),
                         [](const auto& info) { return info.param; });

// From "Menu" into each world by its button, "1" on its stage menu, each stage
// played to its end and NEXT to the following one, the tenth's NEXT back to
// "Menu". The main menu then counts the completed stages, and once all thirty are
// done every number on the three stage menus is white.
TEST(WorldWalk, FromTheMenuThroughEveryWorldByNextAndBackToTheMenu) {
  StageRig r{2};
  const pf::Color white{1, 1, 1, 1};
  int completed = 0;
  for (const World& world : kWorlds) {
    SCOPED_TRACE(world.menu);
    r.tapButton("Menu", world.button);
    ASSERT_EQ(r.p().scenes.currentName(), world.menu);
    r.tapButton(world.menu, "1");
    for (int n = world.first; n < world.first + 10; ++n) {
      const std::string stage = "Stage" + std::to_string(n);
      ASSERT_EQ(r.p().scenes.currentName(), stage);
      StageChild(r, stage).playToEnd();
      ASSERT_EQ(r.p().scenes.currentName(), "LevelComplete") << stage << " did not complete";
      EXPECT_EQ(readColumn(r, stage), "1") << stage;
      r.tapButton("LevelComplete", "NEXT");
    }
    EXPECT_EQ(r.p().scenes.currentName(), "Menu") << "NEXT after the tenth stage";
    completed += 10;
    EXPECT_TRUE(r.showsText("Menu", "Best Score : " + std::to_string(completed)));
  }
  for (const World& world : kWorlds) {
    r.tapButton("Menu", world.button);
    ASSERT_EQ(r.p().scenes.currentName(), world.menu);
    for (int k = 1; k <= 10; ++k) {
      pf::ObjectId number = r.button(world.menu, std::to_string(k));
      ASSERT_TRUE(number);
      EXPECT_TRUE(r.object(number)->button->spec.labelColor == white) << world.menu << " " << k << " is not white";
    }
    r.tapButton(world.menu, "Back");
  }
  for (const auto& line : r.p().console.lines()) EXPECT_FALSE(errorLine(line)) << line;
}

}  // namespace
