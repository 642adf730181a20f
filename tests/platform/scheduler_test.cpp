/*
 * Checks timers and transitions on a simulated clock that moves only when the rig advances, which
 * lets the tests name the exact millisecond of an event. Timers and transitions share that clock
 * and one firing order. Both are controlled through handles, which may outlive what they refer to,
 * so several tests use a handle after its timer or transition has ended.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "test_dirs.h"

using namespace pf;

namespace {

struct SchedulerTest : ::testing::Test {
  testing_support::TempDir dir;
  headless::Rig rig{dir.str(), dir.str()};
  Scheduler& s = rig.p().scheduler;
  std::vector<std::string> log;
  ObjectId box = rig.p().display.newImage(rig.p().display.root(), "none.png", 10, 10);
  // Looks the object up anew on each call; use it only while `box` is still in the display.
  DisplayObject& obj() { return *rig.p().display.find(box); }
};

TEST_F(SchedulerTest, EventsAtEqualDueTimesFireInCreationOrder) {
  s.timer(100, [&] { log.push_back("a"); });
  Tween t;
  t.x = 50;
  t.time = 100;
  t.onComplete = [&] { log.push_back("tween"); };
  s.transition(box, t);
  s.timer(100, [&] { log.push_back("b"); });
  s.timer(50, [&] { log.push_back("early"); });
  rig.advance(100);
  EXPECT_EQ(log, (std::vector<std::string>{"early", "a", "tween", "b"}));
}

TEST_F(SchedulerTest, RepeatingTimerTellsItsRepetitionAndFiresAtExactTimes) {
  std::vector<std::pair<Ms, int>> fired;
  s.timer(500, [&](int rep) { fired.emplace_back(s.now(), rep); }, 3);
  rig.advance(10000);
  // Inside a callback `now()` is the due time, not the end of the advance: 500, 1000 and 1500
  // although a single step covers 10000 ms. Repetitions count from 1.
  EXPECT_EQ(fired, (std::vector<std::pair<Ms, int>>{{500, 1}, {1000, 2}, {1500, 3}}));
}

TEST_F(SchedulerTest, PausedTimerKeepsItsRemainingTime) {
  Ms firedAt = -1;
  TimerHandle h = s.timer(500, [&] { firedAt = s.now(); });
  rig.advance(200);
  s.pause(h);
  rig.advance(1000);
  EXPECT_EQ(firedAt, -1);
  s.resume(h);
  rig.advance(299);
  EXPECT_EQ(firedAt, -1);
  rig.advance(1);
  // 300 of the 500 ms were left at the pause; resumed at 1200, the timer fires at 1500.
  EXPECT_EQ(firedAt, 1500);
}

TEST_F(SchedulerTest, TransitionPausedMidwayResumesFromWhereItStood) {
  Tween t;
  t.x = 100;
  t.alpha = 0;
  t.time = 1000;
  Ms doneAt = -1;
  t.onComplete = [&] { doneAt = s.now(); };
  TransitionHandle h = s.transition(box, t);
  rig.advance(250);
  EXPECT_FLOAT_EQ(obj().x, 25);
  EXPECT_FLOAT_EQ(obj().alpha, 0.75f);
  s.pause(h);
  rig.advance(5000);
  EXPECT_FLOAT_EQ(obj().x, 25);
  s.resume(h);
  rig.advance(375);
  // 250 ms before the pause and 375 after it make 625 of 1000, hence 62.5. The remaining 375 end
  // at 6000, which is 1000 ms of running plus 5000 paused.
  EXPECT_FLOAT_EQ(obj().x, 62.5f);
  rig.advance(375);
  EXPECT_EQ(doneAt, 6000);
  EXPECT_FLOAT_EQ(obj().x, 100);
}

TEST_F(SchedulerTest, TransitionStartsFromTheValueAtItsStartAndCallsOnStart) {
  obj().y = 40;
  Tween t;
  t.y = 0;
  t.time = 100;
  t.delay = 50;
  Ms startedAt = -1;
  t.onStart = [&] { startedAt = s.now(); };
  s.transition(box, t);
  obj().y = 80;  // changed before the start: the tween takes it from here
  rig.advance(100);
  EXPECT_EQ(startedAt, 50);
  // The tween starts at 50 from 80 and is halfway at 100, which gives 40. Taken from the value at
  // creation, 40, it would give 20.
  EXPECT_FLOAT_EQ(obj().y, 40);
}

TEST_F(SchedulerTest, CancelledTimersAndTransitionsNeverComplete) {
  struct Case {
    const char* name;
    bool pauseFirst;
  };
  for (Case c : {Case{"running", false}, Case{"paused", true}}) {
    SCOPED_TRACE(c.name);
    int fired = 0;
    TimerHandle timer = s.timer(100, [&] { ++fired; });
    Tween t;
    t.x = 10;
    t.time = 100;
    t.onComplete = [&] { ++fired; };
    TransitionHandle tween = s.transition(box, t);
    rig.advance(50);
    // The paused round makes sure that a later resume cannot revive what was cancelled while
    // standing still.
    if (c.pauseFirst) s.pause(timer), s.pause(tween);
    s.cancel(timer);
    s.cancel(tween);
    s.resume(timer);  // stale: harmless
    s.resume(tween);
    rig.advance(1000);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(s.pending(timer));
    EXPECT_FALSE(s.running(tween));
  }
}

TEST_F(SchedulerTest, StaleHandlesDoNotReachTheirSlotsNextOccupant) {
  TimerHandle old = s.timer(10, [] {});
  rig.advance(10);  // fired and freed; its slot is reused next
  int fired = 0;
  TimerHandle fresh = s.timer(100, [&] { ++fired; });
  // Without the shared slot the next calls would prove nothing: the old handle has to point at the
  // new timer's index and still leave it alone.
  EXPECT_EQ(old.index, fresh.index);
  s.cancel(old);
  s.pause(old);
  rig.advance(100);
  EXPECT_EQ(fired, 1);
}

TEST_F(SchedulerTest, TransitionOfARemovedObjectIsDroppedWithoutCompletion) {
  Tween t;
  t.x = 10;
  t.time = 100;
  bool done = false;
  t.onComplete = [&] { done = true; };
  TransitionHandle h = s.transition(box, t);
  rig.advance(40);
  // Removed at 40 of 100 ms: the transition ends without `onComplete`, and its handle no longer
  // counts as running.
  rig.p().display.remove(box);
  rig.advance(100);
  EXPECT_FALSE(done);
  EXPECT_FALSE(s.running(h));
}

TEST_F(SchedulerTest, CancelAllSparesTheEngineOwnFades) {
  Tween game, system;
  game.x = 10, game.time = 100;
  // The owner is what spares this one; the other tween keeps the default owner and is cancelled.
  system.alpha = 0, system.time = 100, system.owner = Owner::System;
  bool gameDone = false, systemDone = false;
  game.onComplete = [&] { gameDone = true; };
  system.onComplete = [&] { systemDone = true; };
  s.transition(box, game);
  s.transition(box, system);
  s.cancelAllTransitions();
  rig.advance(100);
  EXPECT_FALSE(gameDone);
  EXPECT_TRUE(systemDone);
}

TEST_F(SchedulerTest, TimerCreatedInsideACallbackAtZeroDelayRunsInTheSameAdvance) {
  s.timer(100, [&] {
    // Due at 100, the very time being processed, so it must run before the advance returns and not
    // wait for another.
    s.timer(0, [&] { log.push_back("inner@" + std::to_string(s.now())); });
  });
  rig.advance(100);
  EXPECT_EQ(log, (std::vector<std::string>{"inner@100"}));
}

}  // namespace
