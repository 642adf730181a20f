// The whole colour world, over every colour stage registered: a random but legal
// child playing many seeds of each, and one walk from the main menu through all
// ten stages by the level-complete screen's NEXT.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/app/progress_files.h"
#include "tests/stages/stage_child.h"

namespace {

using testing_support::StageChild;
using testing_support::StageRig;

std::vector<std::string> colourStages() {
  std::vector<std::string> out;
  for (int n = 11; n <= 20; ++n) out.push_back("Stage" + std::to_string(n));
  return out;
}
std::string columnOf(const std::string& stage) { return "Level" + stage.substr(5); }
std::string readColumn(StageRig& r, const std::string& stage) {
  return testing_support::querySql(r.docs.file("PobbletonDb.sqlite"),
                                   "SELECT " + columnOf(stage) + " FROM LevelCompleted WHERE rowid=1");
}
bool errorLine(const std::string& line) {
  return line.starts_with("Missing ") || line.starts_with("Scene not found");
}

// Wrong drops, taps, pauses, grabs during the drag lock and right drops, in a
// random order drawn from its seed; every touch is one a child could make.
class RandomChild {
 public:
  RandomChild(StageRig& r, const std::string& scene, std::uint64_t seed)
      : r_(r), child_(r, scene), scene_(scene), dice_(seed) {}

  void step() {
    switch (roll(10)) {
      case 0: case 1: r_.rig.advance(1 + roll(700)); break;
      case 2: if (auto i = anyPressable()) r_.rig.tap(centre(*i)); break;
      case 3: if (auto i = anyPressable()) r_.rig.drag(centre(*i), anywhere()); break;
      case 4: pauseAndResume(); break;
      default:
        if (rightDrop() && roll(2) == 0) grabDuringTheLock();
    }
    r_.rig.advance(1 + roll(100));
  }
  // Once the last wave is in and its intro and timed placements have ended, every
  // piece still in play must have an outline to go to.
  void expectNoPieceStranded() {
    frame::StageFrame& s = child_.stage();
    if (s.wavesBuilt() < s.wavesScripted()) return;
    if (s.clock().live(frame::Track::Intro) > 0 || s.clock().live(frame::Track::StageTimer) > 0) return;
    for (int i = 0; i < int(s.pieces().size()); ++i) {
      auto* o = child_.piece(i);
      if (o && o->visible && !s.pieces()[std::size_t(i)].matched) {
        EXPECT_TRUE(child_.home(i)) << scene_ << ": piece " << i << " (" << s.pieces()[std::size_t(i)].id
                                    << ") has no outline left";
      }
    }
  }

 private:
  int roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(dice_); }
  pf::Point anywhere() {
    return {float(roll(int(r_.W()) + 1)), float(roll(int(r_.H()) + 1))};
  }
  pf::Point centre(int i) { return {child_.piece(i)->x, child_.piece(i)->y}; }
  std::optional<int> anyPressable(bool needsHome = false) {
    std::vector<int> candidates;
    for (int i = 0; i < int(child_.stage().pieces().size()); ++i)
      if (child_.pressable(i) && (!needsHome || child_.home(i))) candidates.push_back(i);
    if (candidates.empty()) return std::nullopt;
    return candidates[std::size_t(roll(int(candidates.size())))];
  }
  bool rightDrop() {
    auto i = anyPressable(true);
    return i && child_.drag(*i, *child_.home(*i)) && child_.stage().pieces()[std::size_t(*i)].matched;
  }
  // Presses another piece while the match holds the lock, keeps the finger down
  // a while, then drags it home if it has one (or anywhere) and lets go.
  void grabDuringTheLock() {
    auto i = anyPressable();
    if (!i) return;
    r_.rig.press(centre(*i));
    r_.rig.advance(roll(900));
    if (!child_.onStage()) return r_.rig.release(anywhere());
    auto home = child_.home(*i);
    pf::Point to = home ? pf::Point{child_.outline(*home)->x, child_.outline(*home)->y} : anywhere();
    r_.rig.move(to);
    r_.rig.release(to);
  }
  // The pause button when it lies on top; PLAY once the overlay has come.
  void pauseAndResume() {
    pf::ObjectId button = r_.button(scene_, "PAUSE");
    pf::Point at = r_.p().display.worldCenter(button);
    auto hits = r_.p().display.hitTest(at);
    if (hits.empty() || hits.front() != button) return r_.rig.tap(at);  // whatever lies over it takes the tap
    r_.rig.tap(at);
    r_.rig.advance(0);
    ASSERT_FALSE(r_.p().buttons.enabled(button)) << "the released button pauses the stage";
    r_.rig.advance(roll(3000));
    ASSERT_EQ(r_.p().scenes.overlayName(), "PauseScreen");
    r_.tapButton("PauseScreen", "PLAY");
    EXPECT_TRUE(r_.p().buttons.enabled(button)) << "PLAY resumes the stage";
  }

  StageRig& r_;
  StageChild child_;
  std::string scene_;
  std::mt19937_64 dice_;
};

class RandomChildTest : public ::testing::TestWithParam<std::string> {};

TEST_P(RandomChildTest, EverySeedCompletesWithNoPieceStrandedAndNoErrorLine) {
  const std::string& scene = GetParam();
  StageRig r;
  if (!r.p().scenes.registered(scene)) GTEST_SKIP() << scene << " is not registered yet";
  for (std::uint64_t seed = 1; seed <= 8; ++seed) {
    testing_support::runSql(r.docs.file("PobbletonDb.sqlite"),
                            "UPDATE LevelCompleted SET " + columnOf(scene) + "='0' WHERE rowid=1");
    std::size_t linesBefore = r.p().console.lines().size();
    r.p().random.seed(seed);
    r.open(scene);
    RandomChild child(r, scene, seed);
    StageChild watcher(r, scene);
    for (int steps = 0; steps < 4000 && watcher.onStage(); ++steps) {
      child.step();
      if (watcher.onStage()) child.expectNoPieceStranded();
    }
    EXPECT_EQ(r.p().scenes.currentName(), "LevelComplete") << scene << " seed " << seed;
    EXPECT_EQ(readColumn(r, scene), "1") << scene << " seed " << seed;
    const auto& lines = r.p().console.lines();
    for (std::size_t k = linesBefore; k < lines.size(); ++k) EXPECT_FALSE(errorLine(lines[k])) << lines[k];
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(ColourWorld, RandomChildTest, ::testing::ValuesIn(colourStages()),
                         [](const auto& info) { return info.param; });

// From "Menu" through "Stage1Menu" "1", each stage played to its end, NEXT to the
// following one, and the tenth's NEXT back to "Menu". A stage not registered yet
// is stepped over through the stage menu, as if completed, and named at the end.
TEST(ColourWorldWalk, FromTheMenuThroughAllTenStagesByNextAndBackToTheMenu) {
  StageRig r{2};
  auto stages = colourStages();
  std::vector<std::string> missing;
  r.tapButton("Menu", "COLOR");
  for (std::size_t k = 0; k < stages.size(); ++k) {
    const std::string& stage = stages[k];
    if (!r.p().scenes.registered(stage)) {
      missing.push_back(stage);
      testing_support::runSql(r.docs.file("PobbletonDb.sqlite"),
                              "UPDATE LevelCompleted SET " + columnOf(stage) + "='1' WHERE rowid=1");
      continue;
    }
    if (r.p().scenes.currentName() != stage) {  // the first, or the one after a missing stage
      if (r.p().scenes.currentName() == "LevelComplete") r.tapButton("LevelComplete", "HOME");
      if (r.p().scenes.currentName() == "Menu") r.tapButton("Menu", "COLOR");
      r.tapButton("Stage1Menu", std::to_string(k + 1));
    }
    ASSERT_EQ(r.p().scenes.currentName(), stage);
    StageChild(r, stage).playToEnd();
    ASSERT_EQ(r.p().scenes.currentName(), "LevelComplete") << stage;
    EXPECT_EQ(readColumn(r, stage), "1") << stage;
    bool nextKnown = k + 1 == stages.size() || r.p().scenes.registered(stages[k + 1]);
    if (nextKnown) r.tapButton("LevelComplete", "NEXT");
  }
  EXPECT_EQ(r.p().scenes.currentName(), missing.empty() || missing.back() != stages.back() ? "Menu" : "LevelComplete");
  for (const auto& line : r.p().console.lines()) EXPECT_FALSE(errorLine(line)) << line;
  if (!missing.empty()) {
    std::string names;
    for (const auto& m : missing) names += " " + m;
    GTEST_SKIP() << "not registered yet, stepped over:" << names;
  }
}

}  // namespace
