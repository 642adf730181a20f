// Stage36 to Stage40 at the moments their waves turn: the colours each build takes
// out of the pool and the partners it colours from remembered draws, the slot a
// grab frees (never Stage40's slot 5), the slot takeovers at wave changes, the
// piling fills, and plays with wrong drops, taps and pauses that still complete.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "tests/app/progress_files.h"
#include "tests/stages/stage_child.h"

namespace {

using testing_support::LetteredStageTest;
using testing_support::querySql;

constexpr pf::Ms Pulse = 400;
constexpr pf::Ms MatchToDecision = 600;

// A stage opened by name, with what these tests look at besides the letters.
class ShapeStage : public LetteredStageTest {
 public:
  ShapeStage(std::string scene, std::uint64_t seed) : LetteredStageTest(scene, seed), scene(std::move(scene)) {}
  using LetteredStageTest::child;
  using LetteredStageTest::openAndWait;
  using LetteredStageTest::r;
  using LetteredStageTest::slots;

  bool onStage() { return r.p().scenes.currentName() == scene; }
  bool hasPiece(char letter) { return child.pieceOf(letter) >= 0; }
  bool hasOutline(char letter) { return child.outlineOf(letter) >= 0; }
  int pieceIndex(char letter) { return child.pieceOf(letter); }
  const std::vector<pf::Point>& freeCells() { return dynamic_cast<frame::FreeCellList&>(s().placement()).cells(); }
  int slotCount() { return s().params().slots; }
  float bottomEdge(char letter) { return r.H() - pieceObject(letter)->height / 2; }
  float topEdge(char letter) { return pieceObject(letter)->height / 2; }
  bool atAnEdge(char letter) {
    float y = pieceObject(letter)->y;
    return std::abs(y - topEdge(letter)) < 1e-3f || std::abs(y - bottomEdge(letter)) < 1e-3f;
  }
  // Matches piece X once it can be pressed (an item may lie over it for a while),
  // and lets the decision run.
  void bringHome(char letter) {
    for (pf::Ms waited = 0; waited < 30000; waited += 100) {
      if (child.bring(letter)) {
        r.rig.advance(MatchToDecision);
        return;
      }
      r.rig.advance(100);
    }
    ADD_FAILURE() << "piece " << letter << " never went home";
  }
  void tapPiece(char letter) { tap(letter); }

  std::string scene;
};

// ---- The pool, remembered colours, cells and peeks at each wave's build -----

struct BuildMoment {
  const char* out;      // letters whose colours have left the pool
  const char* in;       // letters whose colours are still in it
  std::size_t pool;     // entries left
  int pieces, outlines; // items made so far
  std::size_t freeCells;  // once the build's row has given its cell back
  bool peek;            // the row that built the wave starts a peek
};

struct BuildCase {
  const char* scene;
  std::uint64_t seed;
  std::vector<BuildMoment> waves;
};
void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.scene; }

const BuildCase kBuildCases[] = {
    // The first wave takes all eight colours; the later waves still come, coloured
    // from the remembered draws, and the stage completes.
    {"Stage36",
     36,
     {{"ABCDEFGH", "", 0, 2, 8, 5, false}, {"ABCDEFGH", "", 0, 4, 8, 7, false}, {"ABCDEFGH", "", 0, 8, 8, 5, true}}},
    {"Stage37",
     37,
     {{"ABCD", "", 4, 4, 3, 8, false}, {"ABCDE", "", 3, 4, 5, 11, true}, {"ABCDEF", "", 2, 6, 6, 10, false}}},
    // F never leaves, and G is drawn beside it and stays too.
    {"Stage38",
     38,
     {{"ABCDE", "F", 3, 6, 4, 5, false}, {"ABCDE", "FG", 3, 6, 6, 5, false}, {"ABCDE", "FG", 3, 7, 7, 6, true}}},
    {"Stage39",
     39,
     {{"AB", "", 6, 1, 2, 12, false}, {"ABCDEF", "", 2, 5, 4, 8, false}, {"ABCDEF", "", 2, 6, 6, 7, false}}},
    {"Stage40",
     40,
     {{"ABCDEFG", "", 1, 4, 4, 7, false},
      {"ABCDEFG", "", 1, 6, 4, 6, true},
      {"ABCDEFG", "", 1, 7, 5, 6, true},
      {"ABCDEFG", "", 1, 7, 7, 6, true}}},
};

class WaveBuildTest : public ShapeStage, public ::testing::WithParamInterface<BuildCase> {
 public:
  WaveBuildTest() : ShapeStage(GetParam().scene, GetParam().seed) {}

  std::string colourOf(char letter) {
    if (hasPiece(letter)) return pieceItem(letter).colour;
    return hasOutline(letter) ? outlineItem(letter).colour : std::string{};
  }

  void checkBuild(int wave, pf::ObjectId animalBefore) {
    const BuildMoment& m = GetParam().waves.at(std::size_t(wave - 1));
    SCOPED_TRACE("after building W" + std::to_string(wave));
    auto pool = s().colourPool().colours();
    EXPECT_EQ(pool.size(), m.pool);
    auto inPool = [&](char letter) { return std::count(pool.begin(), pool.end(), colourOf(letter)) > 0; };
    for (const char* l = m.out; *l; ++l) EXPECT_FALSE(inPool(*l)) << *l << " has left";
    for (const char* l = m.in; *l; ++l) EXPECT_TRUE(inPool(*l)) << *l << " stays";

    EXPECT_EQ(int(s().pieces().size()), m.pieces);
    EXPECT_EQ(int(s().outlines().size()), m.outlines);
    for (const auto* list : {&s().pieces(), &s().outlines()})
      for (const auto& item : *list) EXPECT_FALSE(item.colour.empty()) << "item " << item.letter << " has a colour";
    // A partner made in a later wave takes the colour its waiting item was drawn in.
    for (const auto& p : s().pieces())
      if (hasOutline(p.letter)) {
        EXPECT_EQ(p.id, outlineItem(p.letter).id) << "pair " << p.letter;
      }

    EXPECT_EQ(freeCells().size(), m.freeCells);
    std::set<std::pair<float, float>> distinct;
    for (pf::Point c : freeCells()) distinct.insert({c.x, c.y});
    EXPECT_EQ(distinct.size(), freeCells().size()) << "no cell listed twice";

    bool animal = r.p().display.alive(s().peekAnimal());
    if (m.peek)
      EXPECT_TRUE(animal) << "an animal peeks in as the wave comes";
    else
      EXPECT_EQ(s().peekAnimal(), animalBefore) << "no peek";
  }
};

TEST_P(WaveBuildTest, EachBuildTakesItsColoursOutColoursPartnersFromRememberedDrawsAndTheStageCompletes) {
  const BuildCase& c = GetParam();
  const std::string column = "Level" + std::string(c.scene).substr(5);
  r.open(c.scene);
  int checked = 0;
  pf::ObjectId animal;
  for (pf::Ms t = 0; onStage() && t < 600000; t += 100) {
    if (s().wavesBuilt() > checked) checkBuild(++checked, animal);
    animal = s().peekAnimal();
    if (child.matchOne())
      r.rig.advance(MatchToDecision);
    else
      r.rig.advance(100);
  }
  EXPECT_EQ(checked, int(c.waves.size()));
  EXPECT_EQ(r.p().scenes.currentName(), "LevelComplete");
  EXPECT_EQ(querySql(r.docs.file("PobbletonDb.sqlite"), "SELECT " + column + " FROM LevelCompleted WHERE rowid=1"),
            "1");
}

INSTANTIATE_TEST_SUITE_P(Stages36To40, WaveBuildTest, ::testing::ValuesIn(kBuildCases),
                         [](const auto& info) { return std::string(info.param.scene); });

// ---- The slot a grab frees ----------------------------------------------------

struct GrabCase {
  const char* scene;
  int firstActivationPulses;
  std::vector<std::pair<char, int>> handedOut;  // piece, slot at the first activation
};
void PrintTo(const GrabCase& c, std::ostream* os) { *os << c.scene; }

const GrabCase kGrabCases[] = {
    {"Stage36", 10, {{'A', 1}, {'B', 2}}},
    {"Stage37", 7, {{'A', 1}, {'B', 2}, {'C', 3}, {'D', 4}}},
    {"Stage38", 10, {{'A', 1}, {'B', 2}, {'C', 3}, {'D', 4}, {'E', 5}, {'F', 6}}},
    {"Stage39", 3, {{'A', 1}}},
    {"Stage40", 8, {{'A', 1}, {'B', 2}, {'D', 3}, {'F', 4}}},
};

class GrabTest : public ShapeStage, public ::testing::WithParamInterface<GrabCase> {
 public:
  GrabTest() : ShapeStage(GetParam().scene, 5) {}
};

TEST_P(GrabTest, AGrabFreesTheSlotHoldingThePieceAloneAndTheWrongDropDriftsItOnThereHeadingDown) {
  const GrabCase& c = GetParam();
  openAndWait(Pulse * c.firstActivationPulses);
  for (auto [letter, slot] : c.handedOut) {
    SCOPED_TRACE(std::string("piece ") + letter);
    ASSERT_EQ(slots().holder(slot), pieceIndex(letter));
    std::vector<std::optional<int>> before;
    for (int k = 1; k <= slotCount(); ++k) before.push_back(slots().holder(k));

    pf::Point grabbed = r.centre(pieceItem(letter).object);
    r.rig.press(grabbed);
    for (int k = 1; k <= slotCount(); ++k)
      EXPECT_EQ(slots().holder(k), k == slot ? std::nullopt : before[std::size_t(k - 1)]) << "slot " << k;
    r.rig.advance(300);
    EXPECT_EQ(r.centre(pieceItem(letter).object).y, grabbed.y) << "a held piece stops drifting";
    r.rig.release(grabbed);
    r.rig.advance(499);
    EXPECT_FALSE(slots().holder(slot));
    r.rig.advance(1);
    EXPECT_EQ(slots().holder(slot), pieceIndex(letter)) << "the first empty slot is the one it left";
    EXPECT_EQ(slots().edge(slot), bottomEdge(letter));
  }
}

INSTANTIATE_TEST_SUITE_P(Stages36To40, GrabTest, ::testing::ValuesIn(kGrabCases),
                         [](const auto& info) { return std::string(info.param.scene); });

// Stage40's slot 5 drives the pentagon of W2 only: its grab leaves the slot taken,
// and its wrong drops look for slots 1 to 4 alone.
class Stage40SlotFive : public ShapeStage {
 public:
  Stage40SlotFive() : ShapeStage("Stage40", 40) {}
};

TEST_F(Stage40SlotFive, AGrabNeverFreesSlotFiveAndTheReDriftUsesOnlySlotsOneToFour) {
  openAndWait(Pulse * 8);
  bringHome('A');
  r.rig.advance(2 * Pulse);
  ASSERT_EQ(slots().holder(5), pieceIndex('C'));
  ASSERT_EQ(slots().holder(1), pieceIndex('G'));

  pf::Point grabbed = r.centre(pieceItem('C').object);
  r.rig.press(grabbed);
  EXPECT_EQ(slots().holder(5), pieceIndex('C')) << "the grab leaves slot 5 taken";
  r.rig.release(grabbed);
  r.rig.advance(5000);
  EXPECT_EQ(r.centre(pieceItem('C').object).y, grabbed.y) << "slots 1 to 4 are busy: it stands where it was picked up";
  for (int k = 1; k <= 4; ++k) EXPECT_NE(slots().holder(k), pieceIndex('C'));

  bringHome('G');  // its grab frees slot 1
  ASSERT_FALSE(slots().holder(1));
  tapPiece('C');
  r.rig.advance(500);
  EXPECT_EQ(slots().holder(1), pieceIndex('C')) << "it drifts on in slot 1, never in slot 5";
  EXPECT_EQ(slots().holder(5), pieceIndex('C')) << "slot 5 stays taken, idle";
  float y = pieceObject('C')->y;
  r.rig.advance(7500);
  EXPECT_NEAR(pieceObject('C')->y, y + (bottomEdge('C') - y) / 2, 1.0f) << "with slot 1's legs of 15000 ms";

  bringHome('C');
  EXPECT_EQ(slots().holder(5), pieceIndex('C')) << "even its match leaves slot 5 taken";
}

// ---- Slot takeovers at wave changes ------------------------------------------

struct TakeoverCase {
  const char* scene;
  std::uint64_t seed;
  const char* moment;
  void (*setUp)(ShapeStage&);  // plays up to the build of the wave that hands the slot out
  int introPulses;             // of that wave
  std::vector<int> otherHandOuts;  // further slots that wave hands out
  int slot;
  char older, newer;
  int reDriftSlot;  // the first empty slot once the older piece is dropped wrongly
};
void PrintTo(const TakeoverCase& c, std::ostream* os) { *os << c.scene << " at " << c.moment; }

void stage38PentagonInSlotOne(ShapeStage& t) {
  t.openAndWait(Pulse * 10);
  t.bringHome('A');  // frees slot 1
  t.tapPiece('F');
  t.r.rig.advance(500);
  ASSERT_EQ(t.slots().holder(1), t.pieceIndex('F'));
  t.bringHome('B');
  t.r.rig.advance(2 * Pulse);
  for (char home : {'C', 'D', 'E'}) t.bringHome(home);
}

void stage39CircleStillInSlotOne(ShapeStage& t) {
  t.openAndWait(Pulse * 3);
  t.bringHome('A');
  t.r.rig.advance(6 * Pulse);
  t.bringHome('C');
  t.bringHome('D');
}

void stage40WaitingCircleReDriftedIntoSlotOne(ShapeStage& t) {
  t.openAndWait(Pulse * 8);
  t.tapPiece('D');  // its re-drift comes after the rectangle's grab has freed slot 1
  t.bringHome('A');
  ASSERT_EQ(t.slots().holder(1), t.pieceIndex('D'));
}

void stage40PentagonStillInSlotTwo(ShapeStage& t) {
  t.openAndWait(Pulse * 8);
  t.bringHome('A');
  t.r.rig.advance(2 * Pulse);
  t.bringHome('C');
  t.bringHome('G');
}

const TakeoverCase kTakeovers[] = {
    {"Stage38", 38, "W3", stage38PentagonInSlotOne, 2, {}, 1, 'F', 'G', 2},
    {"Stage39", 39, "W3", stage39CircleStillInSlotOne, 3, {}, 1, 'F', 'B', 3},
    {"Stage40", 40, "W2", stage40WaitingCircleReDriftedIntoSlotOne, 2, {5}, 1, 'D', 'G', 3},
    {"Stage40", 40, "W3", stage40PentagonStillInSlotTwo, 2, {}, 2, 'B', 'E', 1},
};

class TakeoverTest : public ShapeStage, public ::testing::WithParamInterface<TakeoverCase> {
 public:
  TakeoverTest() : ShapeStage(GetParam().scene, GetParam().seed) {}
};

TEST_P(TakeoverTest, TheOlderPieceEndsItsLegAndStandsAtThatEdgeAsTheNewerTurnsBack) {
  const TakeoverCase& c = GetParam();
  c.setUp(*this);
  if (HasFatalFailure()) return;
  ASSERT_EQ(slots().holder(c.slot), pieceIndex(c.older));
  // Just before the activation: the slots as the earlier waves left them.
  r.rig.advance(Pulse * c.introPulses - 1);
  std::vector<std::optional<int>> holders;
  std::vector<std::optional<float>> edges;
  for (int k = 1; k <= slotCount(); ++k) holders.push_back(slots().holder(k)), edges.push_back(slots().edge(k));
  r.rig.advance(1);
  ASSERT_EQ(slots().holder(c.slot), pieceIndex(c.newer)) << "the hand-out took the slot";
  for (int k = 1; k <= slotCount(); ++k) {
    if (k == c.slot || std::count(c.otherHandOuts.begin(), c.otherHandOuts.end(), k)) continue;
    EXPECT_EQ(slots().holder(k), holders[std::size_t(k - 1)]) << "slot " << k << " is left as it was";
    EXPECT_EQ(slots().edge(k), edges[std::size_t(k - 1)]) << "slot " << k;
  }
  EXPECT_EQ(slots().edge(c.slot), bottomEdge(c.newer));
  ASSERT_FALSE(atAnEdge(c.older)) << "the older piece is still on its way";

  // The older piece runs on to the end of its leg; then the slot turns the newer one.
  float olderY = pieceObject(c.older)->y, newerY = pieceObject(c.newer)->y, newerStep = 0;
  pf::Ms waited = 0;
  for (; waited < 15000 && !atAnEdge(c.older); waited += 10) {
    r.rig.advance(10);
    EXPECT_NE(pieceObject(c.older)->y, olderY) << "still moving after " << waited << " ms";
    olderY = pieceObject(c.older)->y;
    float y = pieceObject(c.newer)->y;
    newerStep = y - newerY;
    newerY = y;
  }
  ASSERT_TRUE(atAnEdge(c.older));
  r.rig.advance(10);
  float newerNext = pieceObject(c.newer)->y - newerY;
  EXPECT_LT(newerStep * newerNext, 0) << "the newer piece turned as the older one reached its edge";

  r.rig.advance(20000);
  EXPECT_FLOAT_EQ(pieceObject(c.older)->y, olderY) << "it stands until it is grabbed";
  for (int k = 1; k <= slotCount(); ++k) EXPECT_NE(slots().holder(k), pieceIndex(c.older)) << "slot " << k;

  tapPiece(c.older);
  r.rig.advance(500);
  EXPECT_EQ(slots().holder(c.reDriftSlot), pieceIndex(c.older)) << "a wrong drop sets it drifting again";
}

INSTANTIATE_TEST_SUITE_P(Stages38To40, TakeoverTest, ::testing::ValuesIn(kTakeovers),
                         [](const auto& info) { return std::string(info.param.scene) + info.param.moment; });

// ---- Piling fills -------------------------------------------------------------

class FillTest : public ShapeStage, public ::testing::WithParamInterface<const char*> {
 public:
  FillTest() : ShapeStage(GetParam(), 3) {}
};

TEST_P(FillTest, ThreeMatchesPileThreeFillsNewestOnTopUnderTheItemsInPlayAndLeavingTakesThemAll) {
  openAndWait(0);
  std::vector<std::string> matchedImages;
  for (pf::Ms t = 0; matchedImages.size() < 3 && t < 120000; t += 100) {
    std::vector<bool> wasMatched;
    for (const auto& p : s().pieces()) wasMatched.push_back(p.matched);
    if (!child.matchOne()) {
      r.rig.advance(100);
      continue;
    }
    for (std::size_t i = 0; i < wasMatched.size(); ++i)
      if (s().pieces()[i].matched && !wasMatched[i]) matchedImages.push_back(r.object(s().pieces()[i].object)->image);
    r.rig.advance(MatchToDecision);
  }
  ASSERT_EQ(matchedImages.size(), 3u);

  const auto& layers = r.object(s().stageGroup())->children;
  auto layerOf = [&](pf::ObjectId id) {
    for (std::size_t k = 0; k < layers.size(); ++k)
      if (layers[k]->id == id) return int(k);
    return -1;
  };
  std::vector<int> fills;
  std::vector<pf::ObjectId> fillIds;
  for (std::size_t k = 0; k < layers.size(); ++k)
    if (std::abs(layers[k]->width - (r.W() + r.W() / 1.5f)) < 0.01f) {
      fills.push_back(int(k));
      fillIds.push_back(layers[k]->id);
    }
  ASSERT_EQ(fills.size(), 3u);
  for (std::size_t n = 0; n < 3; ++n) {
    const auto& fill = *layers[std::size_t(fills[n])];
    EXPECT_EQ(fill.image, matchedImages[n]) << "fills in the order of the matches, newest on top";
    EXPECT_FLOAT_EQ(fill.xScale, 2);
    EXPECT_FLOAT_EQ(fill.yScale, 2);
  }
  EXPECT_EQ(layerOf(s().lastFill()), fills.back());
  for (const auto* list : {&s().pieces(), &s().outlines()})
    for (const auto& item : *list)
      if (!item.matched && r.object(item.object)->visible) {
        EXPECT_GT(layerOf(item.object), fills.back()) << "item " << item.letter << " lies above the fills";
      }

  pause();
  r.tapButton("PauseScreen", "HOME");
  r.rig.advance(1000);
  for (pf::ObjectId id : fillIds) EXPECT_FALSE(r.p().display.alive(id)) << "the fills go with the stage";
}

INSTANTIATE_TEST_SUITE_P(Stages36To40, FillTest,
                         ::testing::Values("Stage36", "Stage37", "Stage38", "Stage39", "Stage40"),
                         [](const auto& info) { return std::string(info.param); });

// ---- Restless plays -----------------------------------------------------------

struct RestlessCase {
  const char* scene;
  std::uint64_t seed;
};
void PrintTo(const RestlessCase& c, std::ostream* os) { *os << c.scene << " seed " << c.seed; }

// A child who now and then brings a piece home, but more often drops pieces
// anywhere or on an outline of their shape, taps them, pauses and plays on, and
// waits. It touches a piece where it shows, as a child would.
class RestlessPlayTest : public ShapeStage, public ::testing::WithParamInterface<RestlessCase> {
 public:
  RestlessPlayTest() : ShapeStage(GetParam().scene, GetParam().seed), whim(GetParam().seed) {}

  int roll(int n) { return int(whim() % std::uint64_t(n)); }
  pf::Point anywhere() { return {float(roll(int(r.W()))), float(roll(int(r.H())))}; }
  template <class Fits>
  std::optional<int> someOf(int count, Fits fits) {
    std::vector<int> found;
    for (int k = 0; k < count; ++k)
      if (fits(k)) found.push_back(k);
    if (found.empty()) return std::nullopt;
    return found[std::size_t(roll(int(found.size())))];
  }
  const frame::Item& pieceAt(int i) { return s().pieces()[std::size_t(i)]; }
  pf::Point outlineCentre(int j) { return r.centre(s().outlines()[std::size_t(j)].object); }

  // Where a touch reaches the piece: its centre, or another part of it that shows.
  pf::Point grabPoint(int i) {
    const pf::DisplayObject* o = r.object(pieceAt(i).object);
    for (auto [dx, dy] : {std::pair{0.f, 0.f}, {0.f, -0.35f}, {0.f, 0.35f}, {-0.35f, 0.f}, {0.35f, 0.f}}) {
      pf::Point at{o->x + dx * o->width, o->y + dy * o->height};
      for (pf::ObjectId hit : r.p().display.hitTest(at)) {
        if (!r.object(hit)->onTouch) continue;
        if (hit == o->id) return at;
        break;
      }
    }
    return {o->x, o->y};
  }
  // PLAY, and the overlay's fade until the stage takes touches again.
  void playOn() {
    resume();
    r.rig.advance(frame::timing::PauseFade);
  }

  void oneWhim() {
    if (s().clock().paused()) playOn();  // a stray touch hit the pause button
    auto i = someOf(int(s().pieces().size()), [&](int k) {
      auto* o = r.object(pieceAt(k).object);
      return o && o->visible && o->onTouch && !pieceAt(k).matched;
    });
    pf::Point from = i ? grabPoint(*i) : anywhere();
    int act = roll(16);
    if (act < 2) {
      if (auto home = i ? child.home(*i) : std::nullopt) r.rig.drag(from, outlineCentre(*home));
    } else if (act < 3) {
      auto alike = i ? someOf(int(s().outlines().size()),
                              [&](int j) { return s().outlines()[std::size_t(j)].form == pieceAt(*i).form; })
                     : std::nullopt;
      if (alike) r.rig.drag(from, outlineCentre(*alike));
    } else if (act < 6) {
      r.rig.drag(from, anywhere());
    } else if (act < 9) {
      r.rig.tap(from);
    } else if (act < 12) {
      pause();
      if (s().clock().paused()) {
        r.rig.advance(roll(3000));
        playOn();
      }
    }
    r.rig.advance(roll(900));
  }

  std::mt19937_64 whim;
};

TEST_P(RestlessPlayTest, WrongDropsTapsAndPausesStillEndInLevelComplete) {
  r.open(GetParam().scene);
  pf::Ms until = r.now() + 30 * 60 * 1000;
  while (onStage() && r.now() < until) oneWhim();
  EXPECT_EQ(r.p().scenes.currentName(), "LevelComplete") << "still playing after " << r.now() << " ms";
}

std::vector<RestlessCase> restlessCases() {
  std::vector<RestlessCase> out;
  for (const char* scene : {"Stage36", "Stage37", "Stage38", "Stage39", "Stage40"})
    for (std::uint64_t seed : {1, 2, 3}) out.push_back({scene, seed});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Stages36To40, RestlessPlayTest, ::testing::ValuesIn(restlessCases()),
                         [](const auto& info) {
                           return std::string(info.param.scene) + "_seed" + std::to_string(info.param.seed);
                         });

}  // namespace
