/*
 * Drives touches through the headless rig and reads back which object heard them, using a log that
 * the handlers fill in order. The plain display tests cover transforms, stacking, capture and
 * removal; the button tests reuse the same fixture and log to show how press and release sit on
 * top of that routing. Objects are held by id and looked up again for each use, since an id may go
 * stale while a pointer would dangle.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "test_dirs.h"

using namespace pf;

namespace {

struct DisplayTouchTest : ::testing::Test {
  testing_support::TempDir dir;
  headless::Rig rig{dir.str(), dir.str()};
  Display& d = rig.p().display;
  std::vector<std::string> log;

  ObjectId square(ObjectId parent, const std::string& name, float x, float y, float size = 100) {
    ObjectId id = d.newRoundedRect(parent, size, size, 0, {});
    DisplayObject* o = d.find(id);
    o->name = name;
    o->setPosition(x, y);
    // The name is captured by value because the handler outlives this call. Returning true marks
    // the touch as handled, so objects beneath don't log it.
    o->onTouch = [this, name](const TouchEvent& e) {
      // Indexed by the phase's number, so this order must match the enum's.
      static const char* phases[] = {"began", "moved", "ended", "cancelled"};
      log.push_back(name + " " + phases[int(e.phase)]);
      return true;
    };
    return id;
  }
};

TEST_F(DisplayTouchTest, GroupsTransformTheirChildren) {
  ObjectId g = d.newGroup(d.root());
  d.find(g)->setPosition(100, 50);
  d.find(g)->setScale(2);
  ObjectId child = d.newRoundedRect(g, 10, 20, 0, {});
  d.find(child)->setPosition(5, 5);
  // A rectangle is centred on its position, and the group's scale applies before its offset: left
  // is 100 + 2 * (5 - 5) = 100, top is 50 + 2 * (5 - 10) = 40.
  Rect b = d.bounds(child);
  EXPECT_FLOAT_EQ(b.left, 100);
  EXPECT_FLOAT_EQ(b.top, 40);
  EXPECT_FLOAT_EQ(b.width, 20);
  EXPECT_FLOAT_EQ(b.height, 40);
}

TEST_F(DisplayTouchTest, HitTestTakesTheTopmostAndSkipsInvisibleButNotTransparent) {
  ObjectId below = square(d.root(), "below", 100, 100);
  ObjectId above = square(d.root(), "above", 100, 100);
  rig.tap({100, 100});
  EXPECT_EQ(log, (std::vector<std::string>{"above began", "above ended"}));

  log.clear();
  d.find(above)->alpha = 0;  // see-through objects still take touches
  rig.tap({100, 100});
  EXPECT_EQ(log.front(), "above began");

  log.clear();
  d.find(above)->visible = false;
  rig.tap({100, 100});
  EXPECT_EQ(log.front(), "below began");

  log.clear();
  // With both visible again, only the stacking order can decide, so "below" now wins.
  d.toFront(below);
  d.find(above)->visible = true;
  rig.tap({100, 100});
  EXPECT_EQ(log.front(), "below began");
}

TEST_F(DisplayTouchTest, CaptureKeepsADragOnItsObject) {
  ObjectId dragged = d.newRoundedRect(d.root(), 50, 50, 0, {});
  square(d.root(), "other", 400, 100);
  d.find(dragged)->setPosition(100, 100);
  d.find(dragged)->onTouch = [&](const TouchEvent& e) {
    // Without the focus, the move to (400, 100) would go to "other", which was created later and
    // so lies on top.
    if (e.phase == TouchPhase::Began) rig.p().touch.setFocus(e.target);
    if (e.phase == TouchPhase::Moved) d.find(e.target)->setPosition(e.point.x, e.point.y);
    log.push_back("dragged");
    return true;
  };
  rig.press({100, 100});
  rig.move({400, 100});  // over "other", which lies above
  rig.move({600, 300});
  rig.release({600, 300});
  // One entry each for the press, two moves and the release, with none from "other".
  EXPECT_EQ(log, (std::vector<std::string>(4, "dragged")));
  EXPECT_FLOAT_EQ(d.find(dragged)->x, 600);
}

TEST_F(DisplayTouchTest, OneTouchAtATime) {
  square(d.root(), "a", 100, 100);
  rig.p().injectTouch(TouchPhase::Began, {100, 100}, 1);
  rig.p().injectTouch(TouchPhase::Began, {100, 100}, 2);
  rig.p().injectTouch(TouchPhase::Ended, {100, 100}, 2);
  rig.p().injectTouch(TouchPhase::Ended, {100, 100}, 1);
  // The second finger goes down and up while the first is held, and neither event reaches the
  // square.
  EXPECT_EQ(log, (std::vector<std::string>{"a began", "a ended"}));
}

TEST_F(DisplayTouchTest, RemovedObjectGoesStaleAtOnceAndTakesItsSubtree) {
  ObjectId g = d.newGroup(d.root());
  // Only the group is removed below; the child's id must go stale with it, and its handler must
  // not hear the tap.
  ObjectId child = square(g, "child", 100, 100);
  d.remove(g);
  EXPECT_EQ(d.find(g), nullptr);
  EXPECT_EQ(d.find(child), nullptr);
  rig.tap({100, 100});
  EXPECT_TRUE(log.empty());
  d.remove(g);  // twice: harmless
}

TEST_F(DisplayTouchTest, ObjectRemovedByItsOwnHandlerIsSafe) {
  ObjectId a = square(d.root(), "a", 100, 100);
  d.find(a)->onTouch = [&](const TouchEvent& e) {
    // The object vanishes while its handler is still running, and the tap's release then arrives
    // with the target gone.
    d.remove(e.target);
    return true;
  };
  rig.tap({100, 100});
  EXPECT_EQ(d.find(a), nullptr);
}

struct ButtonTest : DisplayTouchTest {
  ObjectId button(bool enabled) {
    ButtonSpec spec;
    spec.id = "PLAY";
    spec.roundedRect = true;
    spec.width = spec.height = 100;
    spec.onEvent = [this](ButtonPhase phase, const std::string& id) {
      log.push_back(id + (phase == ButtonPhase::Press ? " press" : " release"));
    };
    ObjectId b = rig.p().buttons.create(d.root(), spec);
    d.find(b)->setPosition(200, 200);
    // Set after creation, so both the enabled and the disabled case go through the same call.
    rig.p().buttons.setEnabled(b, enabled);
    return b;
  }
};

TEST_F(ButtonTest, PressOnBeganReleaseOnlyWhenEndedOnTheButton) {
  button(true);
  rig.tap({200, 200});
  EXPECT_EQ(log, (std::vector<std::string>{"PLAY press", "PLAY release"}));
  log.clear();
  rig.press({200, 200});
  // The button spans 150 to 250 on both axes, so this point is well outside and the release is not
  // reported.
  rig.move({600, 600});
  rig.release({600, 600});
  EXPECT_EQ(log, (std::vector<std::string>{"PLAY press"}));
}

// A press begun on empty ground, or on an object that does not capture the touch,
// and released over the button neither clicks nor acts; the object below still hears the end.
TEST_F(ButtonTest, ATouchBegunElsewhereNeverActsWhenItEndsOnTheButton) {
  // This square spans 50 to 350 and the button 150 to 250, so the start at (260, 200) is on the
  // square but just off the button, while (600, 600) touches neither.
  d.toBack(square(d.root(), "below", 200, 200, 300));
  button(true);
  for (Point start : {Point{600, 600}, Point{260, 200}}) {
    log.clear();
    rig.press(start);
    rig.move({200, 200});
    rig.release({200, 200});
    for (const auto& line : log) EXPECT_EQ(line.rfind("PLAY", 0), std::string::npos) << line;
  }
  // The log is cleared for each start, so this looks at the second one, begun on the square.
  EXPECT_EQ(log.back(), "below ended");
  log.clear();
  rig.tap({200, 200});
  EXPECT_EQ(log, (std::vector<std::string>{"PLAY press", "PLAY release"})) << "its own touch still works";
}

TEST_F(ButtonTest, DisabledButtonNeitherPressesNorReleasesAndLetsTouchesThrough) {
  square(d.root(), "below", 200, 200);
  d.toBack(square(d.root(), "below", 200, 200));
  ObjectId b = button(false);
  rig.tap({200, 200});
  // A disabled button doesn't swallow the touch: both halves of the tap reach the square under it.
  EXPECT_EQ(log, (std::vector<std::string>{"below began", "below ended"}));
  log.clear();
  // Enabling the same button again is enough for it to take the touch ahead of the square.
  rig.p().buttons.setEnabled(b, true);
  rig.tap({200, 200});
  EXPECT_EQ(log.front(), "PLAY press");
}

}  // namespace
