/*
 * Runs scene changes on a headless rig and compares the lifecycle calls they cause, in order, with
 * the expected list. The scenes of a test write into one log, so the calls of the old scene, the
 * new one and an overlay can be seen interleaved. A request to the scene manager takes effect when
 * the rig advances, so the tests advance by 0 to apply a change and by exact milliseconds to stop
 * inside a fade.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "test_dirs.h"

using namespace pf;

namespace {

// A scene that writes its lifecycle into a shared log, with the current scene at each step.
class LoggingScene : public Scene {
 public:
  LoggingScene(std::vector<std::string>& log, SceneManager& scenes) : log_(log), scenes_(scenes) {}
  void onCreate() override { note("create"); }
  void onWillShow() override { note("will-show"); }
  void onDidShow() override { note("did-show"); }
  void onWillHide() override { note("will-hide"); }
  void onDidHide() override { note("did-hide"); }
  void onDestroy() override { note("destroy"); }

 private:
  // An entry reads "Stage create [Menu]": the scene called, the step, and in brackets the scene
  // that was current during the call. The brackets show on which side of the switch a callback
  // ran.
  void note(const std::string& what) { log_.push_back(name() + " " + what + " [" + scenes_.currentName() + "]"); }
  std::vector<std::string>& log_;
  SceneManager& scenes_;
};

// `dir` stands before `rig` because members are initialised in order and the rig is built from its
// path; `scenes` in turn refers into the rig.
struct SceneTest : ::testing::Test {
  testing_support::TempDir dir;
  headless::Rig rig{dir.str(), dir.str()};
  SceneManager& scenes = rig.p().scenes;
  std::vector<std::string> log;

  SceneTest() {
    for (const char* name : {"Menu", "Stage", "Pause", "Other"})
      scenes.add(name, [this] { return std::make_unique<LoggingScene>(log, scenes); });
  }
  // Advancing by 0 carries out the request without moving the clock, so a change with no effect is
  // complete on return.
  void go(const std::string& name) {
    scenes.gotoScene(name);
    rig.advance(0);
  }
};

TEST_F(SceneTest, GotoRunsTheLifecycleAndTracksCurrentAndPrevious) {
  go("Menu");
  log.clear();
  go("Stage");
  // The bracketed name turns from Menu to Stage between will-hide and will-show: the old scene
  // hears will-hide while still current, but did-hide when the new one already is.
  EXPECT_EQ(log, (std::vector<std::string>{"Stage create [Menu]", "Menu will-hide [Menu]",
                                           "Stage will-show [Stage]", "Menu did-hide [Stage]",
                                           "Stage did-show [Stage]"}));
  EXPECT_EQ(scenes.previousName(), "Menu");
  scenes.removeScene("Menu");
  EXPECT_EQ(scenes.find("Menu"), nullptr);
  scenes.removeScene("Stage");  // the current scene is never destroyed from under itself
  EXPECT_NE(scenes.find("Stage"), nullptr);
}

TEST_F(SceneTest, UnregisteredSceneOnlyPrintsAConsoleLine) {
  go("Menu");
  go("Stage99");
  EXPECT_EQ(scenes.currentName(), "Menu");
  EXPECT_TRUE(rig.p().console.contains("Scene not found: \"Stage99\""));
}

TEST_F(SceneTest, OverlayLifecycleWithTheParentCurrentThroughout) {
  go("Stage");
  log.clear();
  scenes.showOverlay("Pause", SceneEffect::fade(400));
  rig.advance(0);
  EXPECT_EQ(scenes.find("Pause")->parentName(), "Stage");
  // One millisecond short of the 400 ms fade, did-show must still be absent; the next millisecond
  // brings it.
  rig.advance(399);
  EXPECT_EQ(log, (std::vector<std::string>{"Pause create [Stage]", "Pause will-show [Stage]"}));
  rig.advance(1);
  EXPECT_EQ(log.back(), "Pause did-show [Stage]");
  float alphaShown = rig.p().display.find(scenes.find("Pause")->view())->alpha;
  EXPECT_FLOAT_EQ(alphaShown, 1);

  scenes.hideOverlay(SceneEffect::fade(400));
  rig.advance(0);
  EXPECT_EQ(log.back(), "Pause will-hide [Stage]");  // at the start of the fade
  rig.advance(400);
  EXPECT_EQ(log.back(), "Pause destroy [Stage]");
  EXPECT_EQ(log[log.size() - 2], "Pause did-hide [Stage]");
  EXPECT_EQ(scenes.currentName(), "Stage");
  EXPECT_EQ(scenes.overlayName(), "");
}

TEST_F(SceneTest, FadingOverlayTakesNoMoreTouches) {
  go("Stage");
  scenes.showOverlay("Pause", SceneEffect::fade(400));
  rig.advance(400);
  int taps = 0;
  ObjectId button = rig.p().display.newRoundedRect(scenes.find("Pause")->view(), 100, 100, 0, {});
  rig.p().display.find(button)->setPosition(50, 50);
  // The comma adds 1 for a Began phase, 0 for another, and then returns true, so one tap counts
  // once however many phases it sends.
  rig.p().display.find(button)->onTouch = [&](const TouchEvent& e) { return taps += e.phase == TouchPhase::Began, true; };
  rig.tap({50, 50});
  scenes.hideOverlay(SceneEffect::fade(400));
  // Halfway through the fade the overlay has not yet gone, but the second tap must not reach its
  // button: the count stays at 1.
  rig.advance(200);
  rig.tap({50, 50});
  EXPECT_EQ(taps, 1);
}

TEST_F(SceneTest, GotoWhileAnOverlayShowsHidesBoth) {
  go("Stage");
  scenes.showOverlay("Pause", SceneEffect::fade(400));
  // 500 ms outlasts the 400 ms fade, so did-show is already logged and gets cleared with the rest.
  rig.advance(500);
  log.clear();
  go("Other");
  // The overlay is hidden and destroyed before the next scene is even created, and its own 400 ms
  // fade does not hold up the change.
  EXPECT_EQ(log, (std::vector<std::string>{"Pause will-hide [Stage]", "Pause did-hide [Stage]",
                                           "Pause destroy [Stage]", "Other create [Stage]",
                                           "Stage will-hide [Stage]", "Other will-show [Other]",
                                           "Stage did-hide [Other]", "Other did-show [Other]"}));
  EXPECT_EQ(scenes.previousName(), "Stage");
}

TEST_F(SceneTest, ChangesRequestedInsideCallbacksWaitForTheSafePoint) {
  go("Menu");
  bool sawMenuInside = false;
  rig.p().scheduler.timer(100, [&] {
    scenes.gotoScene("Stage");
    // Read straight after the request, still inside the timer callback: the switch must not have
    // happened yet, though it has by the time the advance returns.
    sawMenuInside = scenes.currentName() == "Menu";
  });
  rig.advance(100);
  EXPECT_TRUE(sawMenuInside);
  EXPECT_EQ(scenes.currentName(), "Stage");
}

TEST_F(SceneTest, FadingGotoShowsTheNewSceneAfterTheOldHasFaded) {
  go("Menu");
  log.clear();
  scenes.gotoScene("Stage", SceneEffect::fade(400));
  // The 400 ms are split in two: the old scene fades out until 200, where its did-hide comes, and
  // the new one is fully shown at 400.
  rig.advance(199);
  EXPECT_EQ(log.back(), "Stage will-show [Stage]");
  rig.advance(1);
  EXPECT_EQ(log.back(), "Menu did-hide [Stage]");
  rig.advance(200);
  EXPECT_EQ(log.back(), "Stage did-show [Stage]");
}

TEST_F(SceneTest, RemovingTheSceneStillFadingOutLetsTheNewOneComeIn) {
  go("Menu");
  log.clear();
  scenes.gotoScene("Stage", SceneEffect::fade(400));
  rig.advance(100);
  // Removal at 100 ms ends the fade-out early: did-hide and destroy come at once, without another
  // advance.
  scenes.removeScene("Menu");
  EXPECT_EQ(log, (std::vector<std::string>{"Stage create [Menu]", "Menu will-hide [Menu]",
                                           "Stage will-show [Stage]", "Menu did-hide [Stage]",
                                           "Menu destroy [Stage]"}));
  // The new scene's 200 ms run from the removal, so it is shown by 300 ms instead of 400.
  rig.advance(200);
  EXPECT_EQ(log.back(), "Stage did-show [Stage]");
  const DisplayObject* view = rig.p().display.find(scenes.find("Stage")->view());
  EXPECT_TRUE(view->visible);
  EXPECT_FLOAT_EQ(view->alpha, 1);
}

}  // namespace
