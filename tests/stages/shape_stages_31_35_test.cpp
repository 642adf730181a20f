// Stage31 to Stage35 at the moments their scripts turn: which colours are still in
// the pool as each wave is built and which pairs may share one, the waiting
// partners that take an earlier draw's colour, the slot a grab frees, the slot
// takeovers of their hand-outs and what the rows keyed on the remaining count do
// when a match comes while a wave still pulses in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "stages/frame/colour_pools.h"
#include "tests/app/progress_files.h"
#include "tests/stages/stage_child.h"

namespace {

using testing_support::StageChild;
using testing_support::StageRig;

std::string sceneOf(int stage) { return "Stage" + std::to_string(stage); }

// The cases of the tables below print and name their tests by their own name, or by their stage.
template <class Case>
void printCase(const Case& c, std::ostream* os) {
  if constexpr (requires { c.name; })
    *os << c.name;
  else
    *os << sceneOf(c.stage);
}
struct ByName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

// A shape stage opened by name, its items named by their draw letters.
class ShapeStage {
 public:
  ShapeStage(int stage, std::uint64_t seed) : r(seed), child(r, sceneOf(stage)), scene(sceneOf(stage)) {
    r.open(scene);
  }

  frame::StageFrame& s() { return child.stage(); }
  frame::DriftSlots& slots() { return dynamic_cast<frame::DriftSlots&>(s().mover()); }
  const frame::Item& pieceItem(char letter) { return s().pieces().at(std::size_t(child.pieceOf(letter))); }
  pf::DisplayObject* pieceObject(char letter) { return r.object(pieceItem(letter).object); }
  int pieceIndex(char letter) { return child.pieceOf(letter); }

  // Every piece in play takes touches and no match is pending: no chain still runs.
  bool settled() {
    if (!child.onStage() || s().dragLocked()) return false;
    for (const auto& p : s().pieces()) {
      auto* o = r.object(p.object);
      if (o && o->visible && !p.matched && !o->onTouch) return false;
    }
    return true;
  }
  void waitSettled() {
    for (pf::Ms waited = 0; !settled() && waited < 10000; waited += 50) r.rig.advance(50);
    ASSERT_TRUE(settled());
  }
  // Drags piece X onto its outline as soon as it lies on top where it is.
  void bring(char letter) {
    for (pf::Ms waited = 0; waited < 5000; waited += 50) {
      if (child.bring(letter)) return;
      r.rig.advance(50);
    }
    FAIL() << "piece " << letter << " never matched";
  }
  // Each capital letter matched once the board has settled, its decision run; a
  // small letter is a tap on that piece at once, then the 500 ms to its re-drift.
  void play(const std::string& letters) {
    for (char letter : letters) {
      if (std::islower(static_cast<unsigned char>(letter))) {
        r.rig.tap(r.centre(pieceItem(char(std::toupper(static_cast<unsigned char>(letter)))).object));
        r.rig.advance(500);
        continue;
      }
      waitSettled();
      bring(letter);
      if (::testing::Test::HasFatalFailure()) return;
      r.rig.advance(600);
    }
  }
  int visiblePieces() {
    int n = 0;
    for (const auto& p : s().pieces())
      if (auto* o = r.object(p.object); o && o->visible) ++n;
    return n;
  }
  float top(char letter) { return pieceObject(letter)->height / 2; }
  float bottom(char letter) { return r.H() - pieceObject(letter)->height / 2; }
  bool atEdge(char letter) {
    float y = pieceObject(letter)->y;
    return std::fabs(y - top(letter)) < 1e-3f || std::fabs(y - bottom(letter)) < 1e-3f;
  }
  void completes() {
    child.playToEnd();
    EXPECT_EQ(r.p().scenes.currentName(), "LevelComplete");
    EXPECT_EQ(testing_support::querySql(r.docs.file("PobbletonDb.sqlite"),
                                        "SELECT Level" + scene.substr(5) + " FROM LevelCompleted WHERE rowid=1"),
              "1");
  }

  StageRig r;
  StageChild child;
  std::string scene;
};

// ---- Colour draws -------------------------------------------------------------

struct DrawCase {
  int stage;
  std::vector<std::string> goneAfterWave;  // letters whose colour has left the pool once wave k is built
  std::vector<std::size_t> freeCellsAfterWave;
  int peekWave;
  std::set<std::string> mayShare;  // pairs of letters that can come out in one colour
};
void PrintTo(const DrawCase& c, std::ostream* os) { printCase(c, os); }

class ShapeDrawsTest : public ::testing::TestWithParam<DrawCase> {};

// Over many plays: after each build the pool holds exactly the colours that have
// not left, every new draw came from it, each waiting partner wears its letter's
// colour; only the pairs the script lets repeat ever share a colour, and each of them does.
TEST_P(ShapeDrawsTest, EachBuildLeavesItsPoolCellsAndPeekAndOnlyTheScriptedDrawsShareAColour) {
  const DrawCase& c = GetParam();
  std::map<std::string, int> shared;
  for (std::uint64_t seed = 1; seed <= 30; ++seed) {
    ShapeStage g(c.stage, seed);
    std::map<char, std::string> colourOf;
    std::vector<std::string> pool = stages::colours::eight();
    int checked = 0;
    auto checkBuilds = [&] {
      auto& s = g.s();
      while (checked < s.wavesBuilt()) {
        int wave = checked++;
        for (const auto* list : {&s.pieces(), &s.outlines()})
          for (const auto& item : *list) {
            if (item.wave == wave && !colourOf.count(item.letter)) {
              EXPECT_NE(std::find(pool.begin(), pool.end(), item.colour), pool.end())
                  << "seed " << seed << ": " << item.letter << " drawn from the pool";
              colourOf[item.letter] = item.colour;
            }
            EXPECT_EQ(item.colour, colourOf[item.letter]) << "seed " << seed << ": the partner of " << item.letter;
          }
        std::set<std::string> gone;
        for (char letter : c.goneAfterWave.at(std::size_t(wave))) gone.insert(colourOf.at(letter));
        std::vector<std::string> expected;
        for (const auto& colour : stages::colours::eight())
          if (!gone.count(colour)) expected.push_back(colour);
        pool = s.colourPool().colours();
        EXPECT_EQ(pool, expected) << "seed " << seed << " after W" << wave + 1;

        const auto& cells = dynamic_cast<frame::FreeCellList&>(s.placement()).cells();
        EXPECT_EQ(cells.size(), c.freeCellsAfterWave.at(std::size_t(wave))) << "seed " << seed << " W" << wave + 1;
        std::set<std::pair<float, float>> distinct;
        for (auto p : cells) distinct.insert({p.x, p.y});
        EXPECT_EQ(distinct.size(), cells.size()) << "seed " << seed << ": no cell listed twice";
        if (wave + 1 <= c.peekWave) {
          EXPECT_EQ(g.r.p().display.alive(s.peekAnimal()), wave + 1 == c.peekWave)
              << "seed " << seed << " W" << wave + 1 << ": the one peek comes with its wave";
        }
      }
    };
    checkBuilds();
    g.child.playToEnd([&](int) { checkBuilds(); });
    EXPECT_EQ(g.r.p().scenes.currentName(), "LevelComplete") << "seed " << seed;
    EXPECT_EQ(checked, int(c.goneAfterWave.size())) << "seed " << seed;

    for (auto a = colourOf.begin(); a != colourOf.end(); ++a)
      for (auto b = std::next(a); b != colourOf.end(); ++b)
        if (a->second == b->second) {
          std::string pair{a->first, b->first};
          EXPECT_TRUE(c.mayShare.count(pair)) << "seed " << seed << ": " << pair << " share " << a->second;
          ++shared[pair];
        }
  }
  for (const auto& pair : c.mayShare) EXPECT_GT(shared[pair], 0) << pair << " never shared a colour";
}

INSTANTIATE_TEST_SUITE_P(Stages, ShapeDrawsTest,
                         ::testing::Values(DrawCase{31, {"A", "AB", "ABC"}, {12, 12, 12}, 3, {}},
                                           DrawCase{32, {"A", "ABC", "ABCD"}, {11, 9, 7}, 3, {"BC"}},
                                           DrawCase{33, {"A", "AC", "AC", "AC"}, {11, 9, 8, 9}, 4,
                                                    {"BC", "BD", "BE", "DE"}},
                                           DrawCase{34, {"AB", "ABCDEF", "ABCDEFG"}, {9, 7, 5}, 3, {"CD"}},
                                           DrawCase{35, {"ABDE", "ABDEFG", "ABDEFG"}, {8, 7, 6}, 2,
                                                    {"CD", "CE", "CF", "CG"}}),
                         [](const auto& info) { return sceneOf(info.param.stage); });

// ---- Grab and re-drift --------------------------------------------------------

struct GrabCase {
  int stage;
  int slot;  // handed out at the first wave's activation
};
void PrintTo(const GrabCase& c, std::ostream* os) { printCase(c, os); }

class ShapeGrabTest : public ::testing::TestWithParam<GrabCase> {};

TEST_P(ShapeGrabTest, AGrabFreesTheSlotOfThePieceAloneAndAWrongDropRedriftsItThereHeadingDown) {
  const GrabCase& c = GetParam();
  ShapeStage g(c.stage, 3);
  g.waitSettled();
  auto& slots = g.slots();
  auto held = slots.holder(c.slot);
  ASSERT_TRUE(held);
  std::vector<std::optional<int>> others;
  for (int k = 1; k <= g.s().params().slots; ++k) others.push_back(k == c.slot ? std::nullopt : slots.holder(k));

  auto* o = g.r.object(g.s().pieces()[std::size_t(*held)].object);
  pf::Point at{o->x, o->y};
  g.r.rig.press(at);
  EXPECT_FALSE(slots.holder(c.slot));
  for (int k = 1; k <= g.s().params().slots; ++k) {
    if (k != c.slot) {
      EXPECT_EQ(slots.holder(k), others[std::size_t(k - 1)]) << "slot " << k;
    }
  }
  g.r.rig.advance(1000);
  EXPECT_EQ(o->y, at.y) << "held, it drifts no more";
  g.r.rig.release(at);
  g.r.rig.advance(499);
  EXPECT_FALSE(slots.holder(c.slot));
  g.r.rig.advance(1);
  EXPECT_EQ(slots.holder(c.slot), held) << "the first empty slot";
  EXPECT_FLOAT_EQ(*slots.edge(c.slot), g.r.H() - o->height / 2) << "first leg down";
}

INSTANTIATE_TEST_SUITE_P(Stages, ShapeGrabTest,
                         ::testing::Values(GrabCase{31, 1}, GrabCase{32, 1}, GrabCase{32, 2}, GrabCase{33, 1},
                                           GrabCase{33, 2}, GrabCase{34, 1}, GrabCase{34, 2}, GrabCase{34, 3},
                                           GrabCase{35, 1}, GrabCase{35, 2}),
                         [](const auto& info) {
                           return sceneOf(info.param.stage) + "Slot" + std::to_string(info.param.slot);
                         });

// ---- Waiting pieces -------------------------------------------------------------

struct WaitingCase {
  const char* name;
  int stage;
  std::string before;  // letters matched first
  char waiting;        // a piece whose outline comes with a later wave
};
void PrintTo(const WaitingCase& c, std::ostream* os) { printCase(c, os); }

class ShapeWaitingPieceTest : public ::testing::TestWithParam<WaitingCase> {};

TEST_P(ShapeWaitingPieceTest, DraggedAcrossEveryOutlineShownItMatchesNoneAndJumpsBack) {
  const WaitingCase& c = GetParam();
  ShapeStage g(c.stage, 5);
  g.play(c.before);
  g.waitSettled();
  const auto& piece = g.pieceItem(c.waiting);
  for (const auto& o : g.s().outlines()) EXPECT_NE(o.id, piece.id) << "no outline of its own yet";

  pf::Point from = g.r.centre(piece.object);
  g.r.rig.press(from);
  for (const auto& o : g.s().outlines()) g.r.rig.move(g.r.centre(o.object));
  g.r.rig.release(g.r.centre(g.s().outlines().back().object));
  EXPECT_FALSE(piece.matched);
  EXPECT_EQ(g.r.centre(piece.object).x, from.x);
  EXPECT_EQ(g.r.centre(piece.object).y, from.y);
  EXPECT_FALSE(g.s().dragLocked());
}

INSTANTIATE_TEST_SUITE_P(Stages, ShapeWaitingPieceTest,
                         ::testing::Values(WaitingCase{"Stage31SquareInWaveTwo", 31, "A", 'C'},
                                           WaitingCase{"Stage32SquareInWaveOne", 32, "", 'C'},
                                           WaitingCase{"Stage33CircleInWaveOne", 33, "", 'C'},
                                           WaitingCase{"Stage34CircleInWaveOne", 34, "", 'D'},
                                           WaitingCase{"Stage34TriangleInWaveTwo", 34, "AB", 'F'}),
                         ByName{});

// ---- Slot takeovers -------------------------------------------------------------

struct TakeoverCase {
  const char* name;
  int stage;
  std::string before;   // as ShapeStage::play takes them; the wave comes with the last match
  char old;             // the piece the slot drives when the wave is built
  char next;            // the new piece handed that slot at the activation
  int slot;
  int oldReDriftsTo;    // the slot a later wrong drop of the old piece finds (0: none free)
};
void PrintTo(const TakeoverCase& c, std::ostream* os) { printCase(c, os); }

class ShapeTakeoverTest : public ::testing::TestWithParam<TakeoverCase> {};

// The old piece finishes its running leg and stands at that edge; the new one
// turns back at that moment; a wrong drop moves the old one into the first empty slot.
TEST_P(ShapeTakeoverTest, OldPieceStopsAtTheEdgeOfItsLegAndTheNewOneTurnsBackThen) {
  const TakeoverCase& c = GetParam();
  ShapeStage g(c.stage, 9);
  g.play(c.before);
  auto& slots = g.slots();
  ASSERT_EQ(slots.holder(c.slot), g.pieceIndex(c.old));
  for (pf::Ms waited = 0; slots.holder(c.slot) != g.pieceIndex(c.next) && waited < 5000; waited += 10)
    g.r.rig.advance(10);
  ASSERT_EQ(slots.holder(c.slot), g.pieceIndex(c.next)) << "the activation's hand-out";
  ASSERT_FALSE(g.atEdge(c.old));

  float newY = g.pieceObject(c.next)->y, newDown = 0;
  for (pf::Ms waited = 0; !g.atEdge(c.old) && waited < 16000; waited += 10) {
    g.r.rig.advance(10);
    newDown = g.pieceObject(c.next)->y - newY;
    newY = g.pieceObject(c.next)->y;
  }
  ASSERT_TRUE(g.atEdge(c.old)) << "its running leg ends";
  EXPECT_GT(newDown, 0) << "the new piece heads down until then";
  float oldY = g.pieceObject(c.old)->y;
  g.r.rig.advance(200);
  EXPECT_LT(g.pieceObject(c.next)->y, newY) << "and turns back";
  g.r.rig.advance(20000);
  EXPECT_EQ(g.pieceObject(c.old)->y, oldY) << "the old piece stands until it is grabbed";
  EXPECT_EQ(slots.holder(c.slot), g.pieceIndex(c.next));

  g.r.rig.tap(g.r.centre(g.pieceItem(c.old).object));
  g.r.rig.advance(500);
  for (int k = 1; k <= g.s().params().slots; ++k)
    EXPECT_EQ(slots.holder(k) == g.pieceIndex(c.old), k == c.oldReDriftsTo) << "slot " << k;
  if (!c.oldReDriftsTo) {
    g.r.rig.advance(1000);
    EXPECT_EQ(g.pieceObject(c.old)->y, oldY) << "no slot free: it stays";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stages, ShapeTakeoverTest,
    ::testing::Values(TakeoverCase{"Stage31SecondTriangleOverSquare", 31, "AB", 'C', 'D', 1, 2},
                      TakeoverCase{"Stage32CircleOverRedriftedSquare", 32, "Ac", 'C', 'B', 1, 2},
                      TakeoverCase{"Stage32SecondSquareOverCircle", 32, "AC", 'B', 'E', 1, 0},
                      TakeoverCase{"Stage32SecondTriangleOverSquare", 32, "AB", 'C', 'D', 2, 0},
                      TakeoverCase{"Stage33SquareOverRedriftedCircle", 33, "Ac", 'C', 'D', 1, 2},
                      TakeoverCase{"Stage33SecondSquareOverFirst", 33, "AC", 'D', 'E', 1, 2},
                      TakeoverCase{"Stage34TriangleOverRedriftedCircle", 34, "AdB", 'D', 'F', 1, 3},
                      TakeoverCase{"Stage34CircleOverTriangle", 34, "ABDC", 'F', 'G', 1, 2},
                      TakeoverCase{"Stage35CircleOverCircle", 35, "A", 'B', 'C', 2, 3},
                      TakeoverCase{"Stage35TriangleOverTriangle", 35, "B", 'A', 'E', 1, 3},
                      TakeoverCase{"Stage35SquareOverTriangle", 35, "ABC", 'E', 'G', 1, 4}),
    ByName{});

// ---- Matches while a wave pulses in -------------------------------------------

struct ChainCase {
  const char* name;
  int stage;
  std::string before;  // letters matched, the last one building a wave
  char during;         // matched 50 ms into that wave's intro chain
  int inPlay;          // pieces visible once its decision has run
  int wavesBuilt;      // after that decision
};
void PrintTo(const ChainCase& c, std::ostream* os) { printCase(c, os); }

class ShapeMatchInChainTest : public ::testing::TestWithParam<ChainCase> {};

TEST_P(ShapeMatchInChainTest, TheRemainingCountHoldsThePiecesStillPulsingInAndThePlayCompletes) {
  const ChainCase& c = GetParam();
  ShapeStage g(c.stage, 11);
  g.play(c.before);
  g.r.rig.advance(50);
  ASSERT_FALSE(g.settled()) << "the chain runs";
  g.bring(c.during);
  g.r.rig.advance(600);
  EXPECT_EQ(g.visiblePieces(), c.inPlay);
  EXPECT_EQ(g.s().wavesBuilt(), c.wavesBuilt);
  EXPECT_FALSE(g.s().dragLocked());
  g.completes();
}

INSTANTIATE_TEST_SUITE_P(
    Stages, ShapeMatchInChainTest,
    ::testing::Values(ChainCase{"Stage31SquareOnItsTransparentOutline", 31, "AB", 'C', 1, 3},
                      ChainCase{"Stage32SquareBuildsWaveThree", 32, "A", 'C', 3, 3},
                      ChainCase{"Stage32PieceLeftFromWaveTwo", 32, "AB", 'C', 2, 3},
                      ChainCase{"Stage33CircleBuildsWaveThree", 33, "A", 'C', 2, 3},
                      ChainCase{"Stage33PieceLeftFromWaveTwo", 33, "AC", 'D', 1, 3},
                      ChainCase{"Stage34CircleLeftFromWaveOne", 34, "AB", 'D', 2, 2},
                      ChainCase{"Stage34TriangleLeftFromWaveTwo", 34, "ABDC", 'F', 2, 3},
                      ChainCase{"Stage35PieceLeftFromWaveOne", 35, "A", 'B', 2, 2},
                      ChainCase{"Stage35PieceLeftFromWaveTwo", 35, "ACE", 'B', 3, 3}),
    ByName{});

// Stage32 and Stage33: the first wave's leftover matched as the second wave is
// built brings the third wave while the second still pulses in; both chains run
// side by side, paused together, and each activation hands slot 1 its own piece.
struct TwoChainsCase {
  int stage;
  char secondWavePiece, thirdWavePiece;
  int secondWavePulses, thirdWavePulses;
};
void PrintTo(const TwoChainsCase& c, std::ostream* os) { printCase(c, os); }

class ShapeTwoChainsTest : public ::testing::TestWithParam<TwoChainsCase> {};

TEST_P(ShapeTwoChainsTest, EachActivationArmsItsOwnPieceAndHandsItSlotOne) {
  const TwoChainsCase& c = GetParam();
  ShapeStage g(c.stage, 13);
  g.play("A");
  pf::Ms secondBuilt = g.r.now();
  g.bring('C');
  g.r.rig.advance(600);
  ASSERT_EQ(g.s().wavesBuilt(), 3);
  pf::Ms thirdBuilt = g.r.now();

  pf::Ms paused = g.r.now();
  g.r.tapButton(g.scene, "PAUSE");
  g.r.rig.advance(3000);
  g.r.tapButton("PauseScreen", "PLAY");
  pf::Ms pause = g.r.now() - paused;

  auto& slots = g.slots();
  g.r.rig.advance(secondBuilt + 400 * c.secondWavePulses + pause - 1 - g.r.now());
  EXPECT_NE(slots.holder(1), g.pieceIndex(c.secondWavePiece));
  g.r.rig.advance(1);
  EXPECT_EQ(slots.holder(1), g.pieceIndex(c.secondWavePiece)) << "the second wave's activation";
  g.r.rig.advance(thirdBuilt + 400 * c.thirdWavePulses + pause - 1 - g.r.now());
  EXPECT_EQ(slots.holder(1), g.pieceIndex(c.secondWavePiece));
  g.r.rig.advance(1);
  EXPECT_EQ(slots.holder(1), g.pieceIndex(c.thirdWavePiece)) << "the third wave's activation";
  EXPECT_FLOAT_EQ(g.pieceObject(c.thirdWavePiece)->alpha, 1);
  EXPECT_FLOAT_EQ(g.pieceObject(c.secondWavePiece)->alpha, 1);
  g.completes();
}

INSTANTIATE_TEST_SUITE_P(Stages, ShapeTwoChainsTest,
                         ::testing::Values(TwoChainsCase{32, 'B', 'E', 3, 3}, TwoChainsCase{33, 'D', 'E', 3, 2}),
                         [](const auto& info) { return sceneOf(info.param.stage); });

// Stage35: the first wave's leftover matched just before the second wave's
// activation; the activation lifts the lock during its zoom and a second-wave
// piece matches at once. Each zoom end counts what is still visible, so the row
// for the second wave fires once, at the end of the zoom that leaves one.
TEST(Stage35, AMatchDuringAnotherZoomTakesTheRowForTheWaveOnlyWhenItsOwnZoomLeavesOne) {
  ShapeStage g(35, 17);
  g.play("A");
  pf::Ms built = g.r.now();
  g.r.rig.advance(1100);
  g.bring('B');
  g.r.rig.advance(built + 1599 - g.r.now());
  EXPECT_TRUE(g.s().dragLocked());
  g.r.rig.advance(1);
  EXPECT_FALSE(g.s().dragLocked()) << "the second wave's activation";
  g.r.rig.advance(50);
  g.bring('C');
  g.r.rig.advance(built + 1700 - g.r.now());
  EXPECT_EQ(g.visiblePieces(), 2) << "C still zooming, E";
  EXPECT_EQ(g.s().wavesBuilt(), 2);
  g.r.rig.advance(built + 2250 - g.r.now());
  EXPECT_EQ(g.s().wavesBuilt(), 3);
  EXPECT_EQ(g.visiblePieces(), 4);
  g.completes();
}

}  // namespace
