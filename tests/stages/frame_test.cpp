// The frame's mechanisms at the moments they turn, on a small probe stage run
// inside the whole game on the headless backend.
#include <gtest/gtest.h>

#include "tests/stages/stage_rig.h"

namespace {

using namespace frame;
using testing_support::StageRig;

// Plays small scripted stages with simulated touches on a clock moved by hand, and checks what is
// shown, heard and held in drift slots, often one millisecond before a change is due and again on
// it. A test builds a script with probe, opens it through FrameTest, waits with at until the intro
// is over or part way through, then touches and advances in steps. Most waits rest on the default
// intro, where each item takes 400 ms one after another, so a wave of two items activates at 800
// and one of four at 1600.
constexpr const char* PopIn = "sound/showshape.mp3";

// With no rows given, the decision after a match falls to the frame's default branch. The two
// slots matter to the re-drift tests, which need a second one that could wrongly be taken.
StageScript probe(std::vector<Wave> waves, std::vector<AdvanceRow> rows = {}) {
  StageScript s;
  s.params.sceneName = "Probe";
  s.params.levelCode = "2";
  s.params.buildOrder = BuildOrder::BackgroundInStageGroup;  // pause button in front from the start
  s.params.slots = 2;
  s.params.colourPool = {"blue", "red", "green", "yellow"};
  s.waves = std::move(waves);
  s.rows = std::move(rows);
  return s;
}

// The second number of slotTakes counts the items of the wave, outlines included, while holder
// answers with a piece index. In a wave of piece, outline, piece, outline, slotTakes(2, 2)
// therefore puts piece 1 in slot 2.
Wave onePair() {
  return Wave{.items = {piece('A'), outline('A')}, .slots = {slotTakes(1, 0)}};
}

class FrameTest : public ::testing::Test {
 protected:
  // Registers the script as a scene before opening it. The factory keeps its own copy of the
  // script, since it runs after the caller's may be gone. The start time is read before the scene
  // opens, so the intro's first pulse counts as 0.
  StageFrame* openProbe(StageScript script) {
    r.p().scenes.add("Probe", [this, script] {
      return std::make_unique<StageFrame>(*r.game, script);
    });
    opened = r.now();
    r.open("Probe");
    return r.stage("Probe");
  }
  pf::DisplayObject* pieceObject(int i) { return r.object(s->pieces()[std::size_t(i)].object); }
  pf::DisplayObject* outlineObject(int i) { return r.object(s->outlines()[std::size_t(i)].object); }
  // The cast to a reference throws if the stage's mover is not made of drift slots, so a test
  // cannot go on with the wrong kind.
  DriftSlots& slots() { return dynamic_cast<DriftSlots&>(s->mover()); }
  // Moves to an absolute time after opening, whatever has already passed, so t must not lie before
  // the present moment.
  void at(pf::Ms t) { r.rig.advance(opened + t - r.now()); }
  // Drags piece i straight onto outline j's centre; returns the time of the match.
  pf::Ms dragOnto(int i, int j) {
    // Both centres are read at the moment of the call because the piece may be drifting. The match
    // falls on the move and not on the release, which is why the time is taken between the two.
    pf::Point from = r.centre(s->pieces()[std::size_t(i)].object);
    pf::Point to = r.centre(s->outlines()[std::size_t(j)].object);
    r.rig.press(from);
    r.rig.move(to);
    pf::Ms t = r.now();
    r.rig.release(to);
    return t;
  }
  void pause() { r.tapButton("Probe", "PAUSE"); }
  void resume() { r.tapButton("PauseScreen", "PLAY"); }

  StageRig r;
  // Belongs to the scene, so it dangles once the stage has been left.
  StageFrame* s = nullptr;
  pf::Ms opened = 0;
};

// ---- Intro chains -----------------------------------------------------------

struct ChainCase {
  const char* name;
  ChainStyle style;
  std::vector<IntroStep> intro;
  std::vector<pf::Ms> pulses;
  pf::Ms activation;
};

class ChainTest : public FrameTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(ChainTest, PulsesAndActivationComeAtTheirTimes) {
  const ChainCase& c = GetParam();
  // Intro steps name items by their place in this list: 0 is the piece, 1 the outline of A and 2
  // the outline of B.
  StageScript script = probe({Wave{.items = {piece('A'), outline('A'), outline('B')}, .intro = c.intro,
                                   .slots = {slotTakes(1, 0)}}});
  script.params.chain = c.style;
  s = openProbe(script);
  at(c.activation - 1);
  EXPECT_FALSE(pieceObject(0)->onTouch) << "the piece takes no touches before activation";
  EXPECT_FALSE(slots().holder(1));
  at(c.activation);
  EXPECT_TRUE(pieceObject(0)->onTouch);
  EXPECT_EQ(slots().holder(1), 0);
  // Past the latest activation of the cases, 1200, so the last shrink has ended too and the
  // outline must be back at its plain size.
  at(2000);
  std::vector<pf::Ms> pulses;
  // Play times are on the rig's clock, so the opening time is taken off to compare them with the
  // case.
  for (pf::Ms t : r.playTimes(game::channel::Pickup, PopIn)) pulses.push_back(t - opened);
  EXPECT_EQ(pulses, c.pulses);
  EXPECT_FLOAT_EQ(outlineObject(1)->alpha, 1);
  EXPECT_FLOAT_EQ(outlineObject(1)->xScale, 1);
}

// A pulse grows for 200 ms and shrinks for 200. In sequence, three pulses start at 0, 400 and 800
// and activation waits for the last shrink, 1200. Overlapping pulses start at the previous grow
// end, and activation comes at the last grow end, 400 + 200. In the mixed case item 1 starts at
// 200, item 2 after its shrink at 600, and activation follows at 800. Reordering the steps leaves
// the times alone.
INSTANTIATE_TEST_SUITE_P(
    Styles, ChainTest,
    ::testing::Values(ChainCase{"sequential", ChainStyle::Sequential, {}, {0, 400, 800}, 1200},
                      ChainCase{"overlapping", ChainStyle::Overlapping, {}, {0, 200, 400}, 600},
                      ChainCase{"mixed",
                                ChainStyle::Mixed,
                                {{0}, {1, Link::AtShrinkStart}, {2, Link::AfterShrink}},
                                {0, 200, 600},
                                800},
                      ChainCase{"reordered",
                                ChainStyle::Sequential,
                                {{2}, {1}, {0}},
                                {0, 400, 800},
                                1200}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameTest, PieceTakingTouchesAtItsGrowEndCanBeHeldThroughActivationAndGetsNoSlot) {
  // The third field of the step gives the piece its touch handler at its grow end, 200 ms, instead
  // of at activation. The outline then pulses from 200 to its grow end at 400, which is the
  // activation.
  StageScript script = probe({Wave{.items = {piece('A'), outline('B')},
                                   .intro = {{0, Link::ByStyle, true}, {1}},
                                   .slots = {slotTakes(1, 0)}}});
  script.params.chain = ChainStyle::Overlapping;
  s = openProbe(script);
  at(200);
  ASSERT_TRUE(pieceObject(0)->onTouch);
  r.rig.press(r.centre(s->pieces()[0].object));
  at(400);  // activation, while held
  EXPECT_FALSE(slots().holder(1));
}

// ---- Match test -------------------------------------------------------------

struct BoxCase {
  const char* name;
  float dx, dy;  // offset from the outline's centre, in half sizes, then nudged
  float nudgeX, nudgeY;
  bool outlineVisible, needsVisible, matches;
};

class MatchBoxTest : public FrameTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MatchBoxTest, CentreStrictlyInsideTheBoxOfAVisibleOutline) {
  const BoxCase& c = GetParam();
  StageScript script = probe({onePair()});
  script.params.matchNeedsVisibleOutline = c.needsVisible;
  s = openProbe(script);
  at(800);
  auto* target = outlineObject(0);
  // Set only after the intro has ended, so that the intro's own changes to the outline cannot undo
  // it.
  target->visible = c.outlineVisible;
  target->alpha = 0;  // transparency never matters
  // With a width of 100, dx = 1 lands 50 to the right of the centre, exactly on the edge, which
  // does not count as inside. A nudge of -0.5 brings it to 49.5, which does.
  pf::Point to{target->x + c.dx * target->width / 2 + c.nudgeX, target->y + c.dy * target->height / 2 + c.nudgeY};
  // The press is on the piece's centre, so that centre ends up exactly at the target. There is no
  // release, since the match has to come from the move alone.
  r.rig.press(r.centre(s->pieces()[0].object));
  r.rig.move(to);
  EXPECT_EQ(s->pieces()[0].matched, c.matches);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, MatchBoxTest,
    ::testing::Values(BoxCase{"on_right_edge", 1, 0, 0, 0, true, true, false},
                      BoxCase{"just_inside_right", 1, 0, -0.5f, 0, true, true, true},
                      BoxCase{"on_left_edge", -1, 0, 0, 0, true, true, false},
                      BoxCase{"on_top_edge", 0, -1, 0, 0, true, true, false},
                      BoxCase{"just_inside_bottom", 0, 1, 0, -0.5f, true, true, true},
                      BoxCase{"hidden_outline", 0, 0, 0, 0, false, true, false},
                      BoxCase{"hidden_outline_when_visibility_untested", 0, 0, 0, 0, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameTest, OutlineOfAnotherColourNeverMatchesAndTheReleaseSendsThePieceBack) {
  s = openProbe(probe({Wave{.items = {piece('A'), outline('B')}, .slots = {slotTakes(1, 0)}}}));
  at(800);
  pf::Point from = r.centre(s->pieces()[0].object);
  r.rig.drag(from, r.centre(s->outlines()[0].object));
  EXPECT_FALSE(s->pieces()[0].matched);
  // No time is advanced after the release, so the piece must be back at once and not glide there.
  EXPECT_EQ(r.centre(s->pieces()[0].object).x, from.x);
  EXPECT_EQ(r.playTimes(game::channel::Click, "sound/return.mp3"), std::vector<pf::Ms>{r.now()});
}

// ---- Match sequence ---------------------------------------------------------

TEST_F(FrameTest, ChimeAtZeroZoomFromOneHundredToSixHundredVoiceAfterChimeDecisionAtSixHundred) {
  // After the first wave the counter stands at 2, so the row asking for 3 does not apply and the
  // default branch decides.
  s = openProbe(probe({onePair(), onePair()}, {{.counter = 3, .steps = {Step::DragLockOff}}}));
  at(800);
  // The script gives only a letter; the colour's name is known once the stage runs, and the voice
  // file is named after it.
  std::string colour = s->pieces()[0].colour;
  pf::Ms m = dragOnto(0, 0);
  auto* disc = pieceObject(0);
  EXPECT_EQ(r.playTimes(game::channel::Chime, "sound/bubblepop.mp3"), std::vector<pf::Ms>{m});
  EXPECT_EQ(r.centre(s->pieces()[0].object).x, outlineObject(0)->x);  // snapped
  EXPECT_TRUE(s->dragLocked());

  r.rig.advance(99);
  EXPECT_FLOAT_EQ(disc->xScale, 1);
  EXPECT_TRUE(outlineObject(0)->visible);
  // Now 350 ms after the match, halfway through the zoom from 100 to 600. The scale runs from 1 to
  // 20, so it should be 1 + 19 * 0.5 = 10.5.
  r.rig.advance(251);
  EXPECT_NEAR(disc->xScale, 1 + 19 * 0.5f, 1e-3);
  EXPECT_FALSE(outlineObject(0)->visible) << "hidden as the zoom starts";
  r.rig.advance(249);
  EXPECT_TRUE(disc->visible);
  EXPECT_FALSE(r.p().display.alive(s->lastFill()));
  EXPECT_TRUE(s->dragLocked());
  r.rig.advance(1);
  EXPECT_FALSE(disc->visible);
  EXPECT_TRUE(r.p().display.alive(s->lastFill()));
  EXPECT_FALSE(s->dragLocked()) << "the default branch ran at 600 ms";

  r.rig.advance(3000);
  // The voice starts when the chime ends, so its expected time comes from the length of the sound
  // itself.
  long chime = r.rig.audio.lengthOf("sound/bubblepop.mp3");
  ASSERT_GT(chime, 0);
  EXPECT_EQ(r.playTimes(game::channel::Voice, "sound/color/" + colour + ".mp3"), std::vector<pf::Ms>{m + chime});
}

// The first match leaves one piece, so the first row only lifts the drag lock, without which the
// second piece could not be dragged. The second match leaves none, so the first row fails and the
// second builds the next wave.
TEST_F(FrameTest, AdvanceRowsAreTestedFromTheTopWithCounterAndRemainingCount) {
  // Counter 2 while wave 1 is the newest; the second wave comes only when no piece remains.
  s = openProbe(probe({Wave{.items = {piece('A'), outline('A'), piece('B'), outline('B')},
                            .slots = {slotTakes(1, 0), slotTakes(2, 2)}},
                       onePair()},
                      {{.counter = 2, .remaining = 1, .steps = {Step::DragLockOff}},
                       {.counter = 2, .remaining = 0, .steps = {Step::DragLockOff, Step::BuildWave}}}));
  at(1600);
  EXPECT_EQ(s->waveCounter(), 2);
  dragOnto(0, 0);
  r.rig.advance(600);
  EXPECT_EQ(s->wavesBuilt(), 1);
  dragOnto(1, 1);
  r.rig.advance(600);
  EXPECT_EQ(s->wavesBuilt(), 2);
  EXPECT_EQ(s->waveCounter(), 3);
  // Matched pieces stay in the list, two from the first wave and one from the second, so piece
  // indices hold for the whole stage.
  EXPECT_EQ(s->pieces().size(), 3u);
}

// ---- Wrong drop -------------------------------------------------------------

TEST_F(FrameTest, TapIsAWrongDropWithAReDriftHalfASecondLater) {
  s = openProbe(probe({onePair()}));
  at(3000);
  pf::Point before = r.centre(s->pieces()[0].object);
  r.rig.tap(before);
  pf::Ms t = r.now();
  EXPECT_EQ(r.playTimes(game::channel::Pickup, "sound/select.mp3"), std::vector<pf::Ms>{t});
  EXPECT_EQ(r.playTimes(game::channel::Click, "sound/return.mp3"), std::vector<pf::Ms>{t});
  EXPECT_FALSE(slots().holder(1));
  r.rig.advance(499);
  EXPECT_EQ(r.centre(s->pieces()[0].object).x, before.x);
  EXPECT_FALSE(slots().holder(1));
  r.rig.advance(1);
  EXPECT_EQ(slots().holder(1), 0);
  r.rig.advance(100);
  EXPECT_GT(r.centre(s->pieces()[0].object).x, before.x) << "off towards the far edge";
}

TEST_F(FrameTest, GrabbingAgainDropsThePendingReDrift) {
  s = openProbe(probe({onePair()}));
  at(1000);
  pf::Point where = r.centre(s->pieces()[0].object);
  // The tapped piece is in no slot until its re-drift, so it still lies under the same point 300
  // ms later.
  r.rig.tap(where);
  r.rig.advance(300);
  r.rig.press(where);
  r.rig.advance(300);  // the first re-drift's moment passes while held
  EXPECT_FALSE(slots().holder(1));
  r.rig.release(where);
  // The wait starts afresh from this release: the first re-drift was due 500 ms after the tap, and
  // 600 have passed by now.
  r.rig.advance(499);
  EXPECT_FALSE(slots().holder(1));
  r.rig.advance(1);
  EXPECT_EQ(slots().holder(1), 0);
}

// A pause and resume in the intro lets a piece be dropped wrongly before its
// wave's activation; the activation's hand-out then drifts it, and the re-drift
// still pending must not hand it a second slot that nothing would ever free.
TEST_F(FrameTest, AHandOutDropsAPendingReDriftOfThePiece) {
  s = openProbe(probe({onePair()}));
  at(100);
  pause();
  r.rig.advance(500);
  resume();
  // The pause at 100 left 700 ms of intro, so 300 remain when the piece is tapped. Its re-drift
  // would fall 200 ms after the activation, within the last advance below.
  r.rig.advance(400);
  r.rig.tap(r.centre(s->pieces()[0].object));  // its re-drift is due after the activation
  r.rig.advance(300);
  EXPECT_EQ(slots().holder(1), 0) << "the activation's hand-out";
  r.rig.advance(1000);
  EXPECT_FALSE(slots().holder(2)) << "no second slot for the piece";
  EXPECT_EQ(slots().holder(1), 0);
}

// ---- Pause and resume -------------------------------------------------------

TEST_F(FrameTest, PauseMidIntroHoldsTheChainAndResumeGoesOnWithTheTimeLeft) {
  s = openProbe(probe({onePair()}));
  at(100);
  pause();
  EXPECT_EQ(r.p().scenes.overlayName(), "PauseScreen");
  float alpha = pieceObject(0)->alpha;
  // Alpha rises from 0 to 1 over the 200 ms of growing, and the pause came at 100.
  EXPECT_NEAR(alpha, 0.5f, 1e-3);
  r.rig.advance(5000);
  EXPECT_FLOAT_EQ(pieceObject(0)->alpha, alpha);
  EXPECT_EQ(r.playTimes(game::channel::Pickup, PopIn).size(), 1u);
  resume();
  pf::Ms resumed = r.now();
  EXPECT_TRUE(pieceObject(0)->onTouch) << "a resume gives pieces in their intro their handler";
  // The second pulse was due at 400 and the activation at 800. Paused at 100, they have 300 and
  // 700 ms left.
  r.rig.advance(299);
  EXPECT_EQ(r.playTimes(game::channel::Pickup, PopIn).size(), 1u);
  r.rig.advance(1);
  EXPECT_EQ(r.playTimes(game::channel::Pickup, PopIn).back(), resumed + 300);
  r.rig.advance(399);
  EXPECT_FALSE(slots().holder(1));
  r.rig.advance(1);
  EXPECT_EQ(slots().holder(1), 0) << "activation 700 ms after the resume";
}

TEST_F(FrameTest, PauseMidZoomFreezesItAndTheMatchedPieceStaysUntouchable) {
  s = openProbe(probe({onePair(), onePair()}));
  at(800);
  dragOnto(0, 0);
  r.rig.advance(350);
  pause();
  float scale = pieceObject(0)->xScale;
  r.rig.advance(5000);
  EXPECT_FLOAT_EQ(pieceObject(0)->xScale, scale);
  // The chime may already have ended 350 ms after the match, so either a paused or a silent
  // channel is right.
  EXPECT_TRUE(r.p().audio.paused(game::channel::Chime) || !r.p().audio.playing(game::channel::Chime));
  resume();
  EXPECT_FALSE(pieceObject(0)->onTouch);
  // The zoom had 250 ms left when paused, and the fill appears exactly as it ends.
  r.rig.advance(249);
  EXPECT_FALSE(r.p().display.alive(s->lastFill()));
  r.rig.advance(1);
  EXPECT_TRUE(r.p().display.alive(s->lastFill()));
}

TEST_F(FrameTest, TwoPendingReDriftsWaitThroughThePauseEachWithItsTimeLeft) {
  s = openProbe(probe({Wave{.items = {piece('A'), outline('A'), piece('B'), outline('B')},
                            .slots = {slotTakes(1, 0), slotTakes(2, 2)}}}));
  at(1600);
  r.rig.tap(r.centre(s->pieces()[0].object));
  r.rig.advance(100);
  r.rig.tap(r.centre(s->pieces()[1].object));
  r.rig.advance(100);
  pause();
  r.rig.advance(5000);
  EXPECT_FALSE(slots().holder(1));
  EXPECT_FALSE(slots().holder(2));
  resume();
  // The first tap was 200 ms before the pause and the second 100, leaving 300 and 400 of their 500
  // ms. Both slots are free, and the search begins at the lowest, so piece 0 gets slot 1 and piece
  // 1 gets slot 2.
  r.rig.advance(299);
  EXPECT_FALSE(slots().holder(1));
  r.rig.advance(1);
  EXPECT_EQ(slots().holder(1), 0);
  r.rig.advance(99);
  EXPECT_FALSE(slots().holder(2));
  r.rig.advance(1);
  EXPECT_EQ(slots().holder(2), 1);
}

TEST_F(FrameTest, WhilePausedNoPieceTakesTouches) {
  s = openProbe(probe({onePair()}));
  at(1000);
  pause();
  pf::Point where = r.centre(s->pieces()[0].object);
  r.rig.drag(where, r.centre(s->outlines()[0].object));
  EXPECT_FALSE(s->pieces()[0].matched);
  // Without the pickup sound the piece was not even grabbed, which a missing match alone would not
  // show.
  EXPECT_TRUE(r.playTimes(game::channel::Pickup, "sound/select.mp3").empty());
}

// ---- Leaving ----------------------------------------------------------------

struct LeaveCase {
  const char* name;
  pf::Ms leaveAfterMatch;
  std::vector<Step> decision;
};

class LeaveTest : public FrameTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveTest, NoCallbackOfTheStageRunsAfterItIsLeft) {
  const LeaveCase& c = GetParam();
  // The row sets neither counter nor remaining count, so it applies to whichever match comes.
  s = openProbe(probe({onePair()}, {{.steps = c.decision}}));
  at(800);
  dragOnto(0, 0);
  r.rig.advance(c.leaveAfterMatch);
  // Has to be read before the menu opens, because that destroys the stage s points to.
  bool peeking = r.p().display.alive(s->peekAnimal());
  pf::Ms left = r.now();
  r.open("Menu");
  EXPECT_EQ(r.p().scenes.find("Probe"), nullptr) << "the menu destroyed the stage";
  r.rig.advance(10000);
  EXPECT_EQ(r.p().scenes.currentName(), "Menu");
  // The record also holds sounds from before leaving, so only their times are checked, not that
  // there are none.
  for (int channel : {game::channel::Chime, game::channel::Voice})
    for (const auto& e : r.rig.audio.plays(channel)) EXPECT_LE(e.time, left) << e.path;
  EXPECT_EQ(r.game->db->isCompleted("2"), false);
  if (std::string(c.name) == "during_peek") {
    EXPECT_TRUE(peeking);
  }
}

// At 300 ms the zoom is half way to the decision at 600, so the completion is still to come and
// must not be written. At 1600 the decision has run and the animal is out.
INSTANTIATE_TEST_SUITE_P(Moments, LeaveTest,
                         ::testing::Values(LeaveCase{"during_zoom", 300, {Step::Completion}},
                                           LeaveCase{"during_peek", 1600, {Step::Peek}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The stage is left with its intro barely begun, and the wait then runs well past the activation
// that was due at 800.
TEST_F(FrameTest, LeavingRightAfterAppearingCleansUp) {
  s = openProbe(probe({onePair()}));
  r.open("Menu");
  r.rig.advance(5000);
  EXPECT_EQ(r.p().scenes.find("Probe"), nullptr);
}

}  // namespace
