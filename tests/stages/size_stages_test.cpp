// What the ten size stages share, played through once per stage: items of one
// play colour at their size's width and id, the size voice after the chime, every
// hand-out heading for the far edge first, and no fill until the last match.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "tests/stages/size_stage_fixture.h"

namespace {

using testing_support::SizeStageTest;

struct SizeCase {
  int stage;
  const char* shape;
  int big, small;  // pieces of each size, and as many outlines
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << "Stage" << c.stage; }

const SizeCase kSizeCases[] = {
    {21, "circle", 1, 1}, {22, "square", 1, 3}, {23, "square", 2, 4},   {24, "triangle", 4, 4}, {25, "circle", 2, 3},
    {26, "square", 3, 3}, {27, "circle", 4, 4}, {28, "triangle", 4, 4}, {29, "circle", 4, 4},   {30, "square", 3, 4},
};

class SizeWorldTest : public SizeStageTest, public ::testing::WithParamInterface<SizeCase> {
 protected:
  void open(Watcher onLeave = {}) {
    openSize(GetParam().stage, std::uint64_t(GetParam().stage) * 7, std::move(onLeave));
  }
};

TEST_P(SizeWorldTest, EveryItemShowsTheShapeInThePlayColourAtItsSizesWidthAndId) {
  const SizeCase& c = GetParam();
  int seen = 0;
  open([&](frame::StageFrame& stage) {
    ++seen;
    const std::string colour = stage.pieces().front().colour;
    std::map<std::string, int> counts;  // by kind and size
    auto check = [&](const frame::Item& item) {
      const pf::DisplayObject* o = r.object(item.object);
      ASSERT_TRUE(o);
      ++counts[(item.kind == frame::ItemKind::Piece ? "piece " : "outline ") + item.form];
      const bool big = item.form == "Big";
      EXPECT_TRUE(big || item.form == "Small") << item.form;
      EXPECT_EQ(item.id, colour + "_" + item.form);
      EXPECT_FLOAT_EQ(o->width, r.W() / (big ? 6.4f : 10.66f)) << item.id;
      const std::string stem = "images/" + std::string(c.shape) + "/" + c.shape + "_" + colour;
      EXPECT_EQ(o->image, stem + (item.kind == frame::ItemKind::Piece ? ".png" : "_target.png"));
    };
    for (const auto& p : stage.pieces()) check(p);
    for (const auto& o : stage.outlines()) check(o);
    EXPECT_EQ(counts,
              (std::map<std::string, int>{
                  {"piece Big", c.big}, {"piece Small", c.small}, {"outline Big", c.big}, {"outline Small", c.small}}));
    auto pool = stage.colourPool().colours();
    EXPECT_EQ(pool, (std::vector<std::string>{"blue", "red", "green", "yellow"}))
        << "the play colour stays in the pool";
  });
  ASSERT_TRUE(playWithWrongDrops({}));
  EXPECT_EQ(seen, 1);
}

// The child waits for each voice before the next match. The last match's chime
// ends as the stage completes, 600 ms after the match, and the completion comes
// first: that voice never comes.
TEST_P(SizeWorldTest, EachMatchSpeaksItsSizeOnChannelSixOnceTheChimeHasEndedWhileTheStageIsShown) {
  open();
  const long chime = r.rig.audio.lengthOf("sound/bubblepop.mp3");
  ASSERT_GE(chime, 600) << "the chime lasts until the completion";
  std::vector<std::pair<pf::Ms, std::string>> expected;
  ASSERT_TRUE(playWithWrongDrops({.matched =
                                      [&](int i) {
                                        EXPECT_EQ(r.playTimes(game::channel::Chime, "sound/bubblepop.mp3").back(),
                                                  r.now());
                                        expected.emplace_back(r.now() + chime, "sound/size/" + piece(i).form + ".mp3");
                                      },
                                  .restAfterMatch = chime + 10}));
  ASSERT_EQ(int(expected.size()), GetParam().big + GetParam().small);
  expected.pop_back();
  std::vector<std::pair<pf::Ms, std::string>> voices;
  for (const auto& e : r.rig.audio.plays(game::channel::Voice)) voices.emplace_back(e.time, e.path);
  EXPECT_EQ(voices, expected);
}

// Each hand-out, at an activation or by a re-drift, sends the item first towards
// its far edge, also into a slot whose memory still holds that edge: every piece
// is first tapped while on its first leg, so its re-drift meets such a slot.
TEST_P(SizeWorldTest, EveryHandOutSendsItsItemTowardsTheFarEdgeFirst) {
  open();
  std::vector<int> last(std::size_t(s->params().slots), -1);
  struct Leg {
    int slot, item;
    float from;
  };
  std::vector<Leg> started;
  int handOuts = 0;
  ASSERT_TRUE(playWithWrongDrops({.everyStep = [&] {
    for (const Leg& leg : started) {
      auto* o = driven(leg.item);
      if (slots().holder(leg.slot) == leg.item && slots().edge(leg.slot) == farEdgeOf(*o)) {
        EXPECT_GE(along(*o), leg.from) << "slot " << leg.slot << " item " << leg.item << " heads for the far edge";
      }
    }
    started.clear();
    std::vector<int> now = holders();
    for (int k = 0; k < int(now.size()); ++k) {
      int item = now[std::size_t(k)];
      if (item >= 0 && item != last[std::size_t(k)]) {
        ++handOuts;
        auto* o = driven(item);
        EXPECT_EQ(slots().edge(k + 1), farEdgeOf(*o))
            << "slot " << k + 1 << " item " << item << " at " << sinceOpened();
        started.push_back({k + 1, item, along(*o)});
      }
    }
    last = now;
  }}));
  EXPECT_GT(handOuts, GetParam().big + GetParam().small) << "the activations' and the re-drifts'";
}

TEST_P(SizeWorldTest, NoFillShowsDuringPlayAndTheLastFillCoversTheStageAsItIsLeft) {
  std::string colour;
  bool left = false;
  open([&](frame::StageFrame& stage) {
    left = true;
    const pf::DisplayObject* fill = r.object(stage.lastFill());
    ASSERT_TRUE(fill);
    EXPECT_TRUE(fill->visible);
    EXPECT_FLOAT_EQ(fill->width, r.W() + r.W() / 1.5f);
    EXPECT_FLOAT_EQ(fill->xScale, 1);
    EXPECT_EQ(fill->x, r.W() / 2);
    EXPECT_EQ(fill->y, r.H() / 2);
    EXPECT_EQ(fill->image, "images/" + std::string(GetParam().shape) + "/" + GetParam().shape + "_" + colour + ".png");
    EXPECT_TRUE(r.p().display.alive(stage.background())) << "the fill lies over the background";
    int laid = 0, shown = 0;
    for (const auto& o : r.object(stage.stageGroup())->children)
      if (std::abs(o->width - fill->width) < 0.01f) ++laid, shown += o->visible;
    EXPECT_EQ(laid, GetParam().big + GetParam().small) << "one fill a match, the older ones kept hidden";
    EXPECT_EQ(shown, 1);
  });
  colour = piece(0).colour;
  ASSERT_TRUE(playWithWrongDrops({.everyStep = [&] {
    for (auto* f : fills()) EXPECT_FALSE(f->visible) << "at " << sinceOpened();
  }}));
  EXPECT_TRUE(left);
}

INSTANTIATE_TEST_SUITE_P(Stages, SizeWorldTest, ::testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return "Stage" + std::to_string(info.param.stage); });

// ---- The first wave of each stage ---------------------------------------------

struct FirstWaveCase {
  int stage;
  const char* pieces;              // the size of each piece of the wave, in list order: B or S
  const char* outlines;            // and of each outline
  std::vector<const char*> intro;  // P<i> or O<j>, in pulse order
  std::vector<int> holders;        // what each slot holds at the activation (-1: nothing)
  std::vector<int> cellsBack;      // pieces whose start cells come back then, in order
  std::size_t freeCells;           // free cells after the activation
};

void PrintTo(const FirstWaveCase& c, std::ostream* os) { *os << "Stage" << c.stage; }

const FirstWaveCase kFirstWaves[] = {
    {21, "BS", "BS", {"P0", "P1", "O0", "O1"}, {0, 1}, {}, 11},
    {22, "SB", "S", {"P0", "P1", "O0"}, {0, 1}, {}, 12},
    {23, "SSBB", "SSB", {"P0", "P1", "P2", "P3", "O0", "O1", "O2"}, {0, 1, 2, 3}, {}, 8},
    {24, "SS", "SSBBBB", {"O0", "O1", "O2", "O3", "O4", "O5", "P0", "P1"}, {0, 1, -1, -1}, {0, 1}, 9},
    {25, "SB", "SBS", {"O0", "O1", "O2", "P0", "P1"}, {0, 1, -1, -1}, {0, 1}, 12},
    {26, "SB", "SBBBSS", {"O0", "O1", "O2", "O3", "O4", "O5", "P0", "P1"}, {0, 1, -1, -1}, {}, 7},
    {27, "SSBB", "SSBB", {"O0", "O1", "O2", "O3", "P0", "P1", "P2", "P3"}, {0, 1, 2, 3}, {0, 1}, 9},
    {28, "SS", "SSBBBB", {"O0", "O1", "O2", "O3", "O4", "O5", "P0", "P1"}, {0, 1, -1, -1}, {0, 1}, 9},
    {29,
     "SSSSBBBB",
     "SSSSBBBB",
     {"O0", "O1", "O2", "O3", "O4", "O5", "O6", "O7", "P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7"},
     {0, 1, 2, 3, 4, 5, 6, 7},
     {},
     7},
    {30, "S", "SB", {"P0", "O0", "O1"}, {0, -1, -1, -1}, {0}, 13},
};

class FirstWaveTest : public SizeStageTest, public ::testing::WithParamInterface<FirstWaveCase> {};

TEST_P(FirstWaveTest, PulsesInItsOrderThenHandsOutItsSlotsAndGivesItsCellsBack) {
  const FirstWaveCase& c = GetParam();
  openSize(c.stage, 5);
  ASSERT_EQ(s->pieces().size(), std::strlen(c.pieces));
  ASSERT_EQ(s->outlines().size(), std::strlen(c.outlines));
  for (std::size_t i = 0; i < s->pieces().size(); ++i) EXPECT_EQ(piece(int(i)).form[0], c.pieces[i]) << "piece " << i;
  for (std::size_t j = 0; j < s->outlines().size(); ++j)
    EXPECT_EQ(outline(int(j)).form[0], c.outlines[j]) << "outline " << j;
  EXPECT_EQ(s->waveCounter(), 2);

  auto item = [&](const char* token) {
    int n = std::atoi(token + 1);
    return token[0] == 'P' ? pieceObject(n) : outlineObject(n);
  };
  const int pulses = int(c.intro.size());
  for (int k = 0; k < pulses; ++k) {
    at(400 * k + 100);
    for (int m = 0; m < pulses; ++m)
      EXPECT_EQ(item(c.intro[std::size_t(m)])->alpha > 0, m <= k) << c.intro[std::size_t(m)] << " in pulse " << k;
  }
  at(400 * pulses - 1);
  for (int i = 0; i < int(s->pieces().size()); ++i) EXPECT_FALSE(takesTouches(i)) << "piece " << i;
  for (int k = 1; k <= s->params().slots; ++k) EXPECT_FALSE(slots().holder(k)) << "slot " << k;

  at(400 * pulses);
  EXPECT_EQ(holders(), c.holders);
  for (int k = 1; k <= int(c.holders.size()); ++k)
    if (int held = c.holders[std::size_t(k - 1)]; held >= 0) {
      EXPECT_EQ(slots().edge(k), farEdgeOf(*driven(held))) << "slot " << k << " heads for the far edge";
    }
  for (int i = 0; i < int(s->pieces().size()); ++i) EXPECT_TRUE(takesTouches(i)) << "piece " << i;
  ASSERT_EQ(freeCells().size(), c.freeCells);
  for (std::size_t n = 0; n < c.cellsBack.size(); ++n) {
    const pf::Point& back = freeCells()[freeCells().size() - c.cellsBack.size() + n];
    EXPECT_EQ(back.x, piece(c.cellsBack[n]).startCell.x);
    EXPECT_EQ(back.y, piece(c.cellsBack[n]).startCell.y);
  }
}

INSTANTIATE_TEST_SUITE_P(Stages, FirstWaveTest, ::testing::ValuesIn(kFirstWaves),
                         [](const auto& info) { return "Stage" + std::to_string(info.param.stage); });

// ---- Stage21 -------------------------------------------------------------------

class Stage21Test : public SizeStageTest {
 protected:
  void SetUp() override {
    openSize(21, 3);
    at(1600);  // active: the big disc in slot 1, the small one in slot 2
  }
};

TEST_F(Stage21Test, AWrongDropGoesToSlotOneIfFreeElseSlotTwoAndSlotOneDrivesItInFifteenSeconds) {
  tap(1);
  r.rig.advance(500);
  EXPECT_EQ(slots().holder(2), 1) << "slot 1 still drives the big disc";
  placeAndSettle(0, 0);
  EXPECT_EQ(freeCells().size(), 11u) << "no later wave takes a cell, so none comes back";
  EXPECT_FALSE(slots().holder(1)) << "the grab let slot 1 go";

  tap(1);
  r.rig.advance(500);
  pf::Ms handedOut = r.now();
  EXPECT_EQ(slots().holder(1), 1);
  EXPECT_FALSE(slots().holder(2));
  r.rig.advance(15000 - 1);
  EXPECT_LT(pieceObject(1)->x, farEdge(1));
  r.rig.advance(1);
  EXPECT_FLOAT_EQ(pieceObject(1)->x, farEdge(1)) << "at " << r.now() - handedOut;
}

// ---- Stage22 -------------------------------------------------------------------

// The big square (piece 1) can be re-drifted into slot 1 before wave 2 comes;
// wave 2's small square then takes slot 2, and wave 3's the first free one.
struct Stage22Case {
  const char* name;
  bool bigSquareInSlotOne;
  int wave2Slot, wave3Slot;
};

void PrintTo(const Stage22Case& c, std::ostream* os) { *os << c.name; }

class Stage22HandOutTest : public SizeStageTest, public ::testing::WithParamInterface<Stage22Case> {};

TEST_P(Stage22HandOutTest, WaveTwoTakesSlotOneIfFreeElseSlotTwoAndWaveThreeTheFirstFree) {
  const Stage22Case& c = GetParam();
  openSize(22, 11);
  at(1200);
  ASSERT_TRUE(place(0, 0));
  if (c.bigSquareInSlotOne) tap(1);  // its grab frees slot 2, its re-drift finds slot 1 free first
  r.rig.advance(600);
  ASSERT_EQ(s->wavesBuilt(), 2);
  EXPECT_EQ(slots().holder(1).has_value(), c.bigSquareInSlotOne);
  r.rig.advance(800);
  EXPECT_EQ(slots().holder(c.wave2Slot), 2);
  EXPECT_EQ(slots().edge(c.wave2Slot), farEdge(2));

  placeAndSettle(2, 1);
  ASSERT_EQ(s->wavesBuilt(), 3);
  r.rig.advance(1200);
  EXPECT_EQ(slots().holder(c.wave3Slot), 3);
  EXPECT_EQ(slots().holder(3 - c.wave3Slot), 1) << "the big square drives on in the other slot";
}

INSTANTIATE_TEST_SUITE_P(Stage22, Stage22HandOutTest,
                         ::testing::Values(Stage22Case{"slot_one_free", false, 1, 1},
                                           Stage22Case{"big_square_in_slot_one", true, 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

class Stage22Test : public SizeStageTest {};

TEST_F(Stage22Test, BigSquareIsAWrongDropUntilWaveThreeThenTakesItsOutlineBeforeThatPulsesIn) {
  openSize(22, 12);
  at(1200);
  pf::Point from = r.centre(piece(1).object);
  r.rig.drag(from, r.centre(outline(0).object));
  EXPECT_FALSE(piece(1).matched) << "a big square on a small outline";
  EXPECT_EQ(r.centre(piece(1).object).x, from.x);
  EXPECT_EQ(r.playTimes(game::channel::Click, "sound/return.mp3").back(), r.now());

  placeBuilding(0, 0, 11);
  EXPECT_TRUE(peeking());
  r.rig.advance(800);
  placeBuilding(2, 1, 9);
  EXPECT_EQ(s->waveCounter(), 4);
  pf::Ms built = r.now();
  r.rig.advance(50);
  ASSERT_EQ(outlineObject(3)->alpha, 0);
  EXPECT_TRUE(place(1, 3)) << "the big outline takes its square while still transparent";
  r.rig.advance(600);
  EXPECT_EQ(s->wavesBuilt(), 3) << "the default row";
  r.rig.advance(built + 800 - r.now());
  EXPECT_EQ(popIns().back(), built + 800 - opened) << "its pulse still plays the pop-in";
  r.rig.advance(400);
  EXPECT_FALSE(outlineObject(3)->visible);
  EXPECT_EQ(outlineObject(3)->alpha, 0) << "but shows nothing";
  placeAndSettle(3, 2);
  EXPECT_EQ(r.p().scenes.currentName(), "LevelComplete");
}

// Paused and resumed as wave 2 pulses in, small square 2 takes touches early and
// is re-drifted into slot 1; the activation then hands it slot 2 as well, taking
// it over from the big square. Grabbed, it stays under the finger: its grab frees
// slot 1, and the big square's leg ending in slot 2 moves nothing.
TEST_F(Stage22Test, ASmallSquareHandedSlotTwoWhileInSlotOneStaysUnderTheFingerWhenGrabbed) {
  openSize(22, 11);
  at(1200);
  ASSERT_TRUE(place(0, 0));
  r.rig.advance(650);
  ASSERT_EQ(s->wavesBuilt(), 2);
  pause();
  resume();
  tap(2);
  r.rig.advance(500);
  ASSERT_EQ(holders(), (std::vector<int>{2, 1}));
  r.rig.advance(300);
  ASSERT_EQ(holders(), (std::vector<int>{2, 2})) << "slot 1 was busy: slot 2, taken over";
  r.rig.press(r.centre(piece(2).object));
  const pf::Point held = r.centre(piece(2).object);
  EXPECT_FALSE(slots().holder(1));
  r.rig.advance(12000);  // the big square's leg ends meanwhile
  EXPECT_EQ(r.centre(piece(2).object).x, held.x);
  EXPECT_FLOAT_EQ(pieceObject(1)->x, farEdge(1)) << "the big square stays at the edge its leg reached";
  r.rig.release(held);
  r.rig.advance(500);
  EXPECT_EQ(slots().holder(1), 2) << "its re-drift, into the free slot";
  EXPECT_TRUE(moving(2));
}

// ---- Stage23 -------------------------------------------------------------------

// Wave 1: small squares 0 and 1 on small outlines 0 and 1, big square 2 on big
// outline 2; big square 3 waits for wave 2's big outline (outline 5).
class Stage23Test : public SizeStageTest {
 protected:
  void open(std::uint64_t seed) {
    openSize(23, seed);
    at(2800);
  }
};

TEST_F(Stage23Test, OnlyTheThirdMatchBringsThePeekAndWaveTwoWhichMayTakeTheCellJustFreed) {
  int tookTheCell = 0;
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    open(seed);
    placeAndSettle(0, 0);
    placeAndSettle(2, 2);
    EXPECT_EQ(s->wavesBuilt(), 1) << "seed " << seed;
    EXPECT_FALSE(peeking());
    pf::Point cell = r.centre(outline(1).object);
    placeAndSettle(1, 1);
    ASSERT_EQ(s->wavesBuilt(), 2) << "seed " << seed;
    EXPECT_TRUE(peeking());
    EXPECT_EQ(freeCells().size(), 6u) << "wave 1 left 8 and gave 3 back; wave 2 took 5";
    for (int i : {4, 5}) tookTheCell += piece(i).startCell.x == cell.x && piece(i).startCell.y == cell.y;
    for (int j : {3, 4, 5}) tookTheCell += outline(j).startCell.x == cell.x && outline(j).startCell.y == cell.y;
    r.open("Menu");
  }
  EXPECT_GT(tookTheCell, 0) << "the cell goes back before the build";
}

// Each of wave 2's small squares is offered one slot, only if free: 5 slot 1, 4 slot 2.
struct Stage23Case {
  const char* name;
  int bigSquareSlot;  // where the waiting big square drifts when wave 2 comes (0: still in slot 4)
  std::vector<int> holders;
};

void PrintTo(const Stage23Case& c, std::ostream* os) { *os << c.name; }

class Stage23HandOutTest : public Stage23Test, public ::testing::WithParamInterface<Stage23Case> {};

TEST_P(Stage23HandOutTest, WaveTwoGivesEachSmallSquareItsSlotOnlyIfFreeAndTheOtherStandsStill) {
  const Stage23Case& c = GetParam();
  open(4);
  if (c.bigSquareSlot == 1) {
    placeAndSettle(0, 0);  // slot 1 free
    tap(3);
    r.rig.advance(500);
  }
  placeAndSettle(2, 2);
  if (c.bigSquareSlot == 2) {
    placeAndSettle(1, 1);  // slot 2 free, slot 1 still busy
    tap(3);
    r.rig.advance(500);
  }
  for (int i : {0, 1})
    if (!piece(i).matched) placeAndSettle(i, i);
  ASSERT_EQ(s->wavesBuilt(), 2);
  r.rig.advance(2000);
  EXPECT_EQ(holders(), c.holders);
  for (int i : {4, 5}) {
    bool drifts = slots().holder(1) == i || slots().holder(2) == i;
    pf::Point before = r.centre(piece(i).object);
    r.rig.advance(1000);
    EXPECT_EQ(r.centre(piece(i).object).x != before.x, drifts) << "square " << i;
  }
  EXPECT_TRUE(place(c.bigSquareSlot == 1 ? 5 : 4, 3)) << "a square standing still can be placed";
}

INSTANTIATE_TEST_SUITE_P(Stage23, Stage23HandOutTest,
                         ::testing::Values(Stage23Case{"slots_free", 0, {5, 4, -1, 3}},
                                           Stage23Case{"big_square_in_slot_one", 1, {3, 4, -1, -1}},
                                           Stage23Case{"big_square_in_slot_two", 2, {5, 3, -1, -1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Stage23Test, TheWaitingBigSquareTakesItsTransparentOutlineAndTheAnimalEndsAboveEveryItem) {
  open(6);
  placeAndSettle(0, 0);
  placeAndSettle(1, 1);
  placeAndSettle(2, 2);
  ASSERT_EQ(s->wavesBuilt(), 2);
  pf::Ms built = r.now();
  r.rig.advance(100);
  ASSERT_EQ(outlineObject(5)->alpha, 0);
  ASSERT_TRUE(place(3, 5));
  r.rig.advance(100);
  ASSERT_TRUE(peeking());
  const int animal = depth(s->peekAnimal());
  for (int i : {4, 5}) EXPECT_GT(depth(piece(i).object), animal) << "zoom start: pieces above the animal";
  for (int j = 0; j < 6; ++j) EXPECT_GT(depth(outline(j).object), animal) << "and outlines";
  r.rig.advance(500);
  EXPECT_EQ(s->wavesBuilt(), 2) << "the default row";
  ASSERT_TRUE(peeking());
  const int top = int(r.object(s->stageGroup())->children.size()) - 1;
  EXPECT_EQ(depth(s->peekAnimal()), top) << "zoom end: the animal above every item";
  EXPECT_LT(depth(s->lastFill()), depth(piece(4).object));
  r.rig.advance(built + 1600 - r.now());
  EXPECT_EQ(popIns().back(), built + 1600 - opened);
  r.rig.advance(400);
  EXPECT_EQ(outlineObject(5)->alpha, 0) << "its pulse shows nothing";
}

// ---- Stage24 -------------------------------------------------------------------

// Wave 1: small triangles 0 and 1, small outlines 0 and 1, big outlines 2 to 5;
// wave 2: big triangles 2 and 3, small outlines 6 and 7; wave 3: big 4 and 5, small 6 and 7.
class Stage24Test : public SizeStageTest {
 protected:
  void SetUp() override {
    openSize(24, 8);
    at(3200);
  }
};

TEST_F(Stage24Test, ASmallTriangleNeverTakesABigOutlineAndOnlyTheSecondMatchBringsWaveTwo) {
  pf::Point from = r.centre(piece(0).object);
  r.rig.press(from);
  for (int j = 2; j < 6; ++j) r.rig.move(r.centre(outline(j).object));
  r.rig.release(r.centre(outline(5).object));
  EXPECT_FALSE(piece(0).matched);
  EXPECT_EQ(r.centre(piece(0).object).x, from.x);

  r.rig.advance(500);
  placeAndSettle(0, 0);
  EXPECT_EQ(s->wavesBuilt(), 1);
  placeBuilding(1, 1, 7);
  EXPECT_FALSE(peeking());
  r.rig.advance(1600);
  EXPECT_EQ(holders(), (std::vector<int>{-1, -1, 3, 2}));
  tap(2);
  r.rig.advance(500);
  EXPECT_EQ(slots().holder(1), 2) << "the first free slot, not its own";
}

TEST_F(Stage24Test, TheFourthMatchBringsThePeekAndWaveThreeIntoAllFourSlots) {
  placeAndSettle(0, 0);
  placeAndSettle(1, 1);
  r.rig.advance(1600);
  placeAndSettle(2, 2);
  EXPECT_EQ(s->wavesBuilt(), 2);
  EXPECT_FALSE(peeking());
  placeBuilding(3, 3, 5);
  EXPECT_TRUE(peeking());
  r.rig.advance(1600);
  EXPECT_EQ(holders(), (std::vector<int>{4, 5, 7, 6}));
  pf::Ms handedOut = r.now();
  r.rig.advance(15000 - 1);
  EXPECT_LT(pieceObject(4)->x, farEdge(4));
  r.rig.advance(1);
  EXPECT_FLOAT_EQ(pieceObject(4)->x, farEdge(4)) << "slot 1's leg, " << r.now() - handedOut << " ms";
}

// ---- Stage25 -------------------------------------------------------------------

// Wave 1: small disc 0, big disc 1, small outlines 0 and 2, big outline 1;
// wave 2: small discs 2 and 3, big disc 4; wave 3: big outline 3, small outline 4.
class Stage25Test : public SizeStageTest {
 protected:
  void SetUp() override {
    openSize(25, 9);
    at(2000);
  }
  // Both wave-1 discs placed, wave 2 active.
  void toWaveTwo() {
    placeAndSettle(1, 1);
    EXPECT_EQ(s->wavesBuilt(), 1);
    placeBuilding(0, 0, 11);
    EXPECT_FALSE(peeking()) << "wave 2 comes without a peek";
    r.rig.advance(1200);
  }
};

TEST_F(Stage25Test, WaveTwoBringsDiscsOnlyTheBigOneWaitingInSlotOneAndSlotFourLeftFree) {
  toWaveTwo();
  EXPECT_EQ(holders(), (std::vector<int>{4, 3, 2, -1}));
  pf::Point from = r.centre(piece(4).object);
  r.rig.press(from);
  for (int j = 0; j < 3; ++j) r.rig.move(r.centre(outline(j).object));
  r.rig.release(r.centre(outline(2).object));
  EXPECT_FALSE(piece(4).matched) << "the big disc has no outline yet";
  r.rig.advance(500);
  EXPECT_EQ(slots().holder(1), 4) << "back into its own slot, the first free";
}

TEST_F(Stage25Test, TheFirstWaveTwoMatchBringsThePeekUnderWaveThreesOutlinesAndAboveTheDiscsLeft) {
  toWaveTwo();
  placeBuilding(3, 2, 10);
  ASSERT_TRUE(peeking());
  const int animal = depth(s->peekAnimal());
  for (int i : {2, 4}) EXPECT_LT(depth(piece(i).object), animal) << "disc " << i;
  for (int j : {3, 4}) EXPECT_GT(depth(outline(j).object), animal) << "outline " << j;
  EXPECT_FALSE(s->dragLocked());
}

// A match while wave 3 pulses in locks the drag; wave 3's activation lifts it while
// that match still zooms, and the last disc goes home before the first zoom ends.
TEST_F(Stage25Test, WaveThreesActivationLiftsTheLockOfAZoomingMatchAndBothZoomsEndWithTheirOwnRows) {
  toWaveTwo();
  placeAndSettle(3, 2);
  pf::Ms built = r.now();
  r.rig.advance(300);
  ASSERT_TRUE(place(4, 3)) << "on the big outline as it pulses in";
  r.rig.advance(built + 799 - r.now());
  EXPECT_TRUE(s->dragLocked());
  r.rig.advance(1);
  EXPECT_FALSE(s->dragLocked());
  ASSERT_TRUE(place(2, 4));
  r.rig.advance(built + 900 - r.now());
  EXPECT_EQ(r.p().scenes.currentName(), "Stage25") << "the first zoom end finds the last disc remaining";
  EXPECT_FALSE(pieceObject(4)->visible);
  EXPECT_TRUE(pieceObject(2)->visible);
  r.rig.advance(499);
  EXPECT_EQ(r.p().scenes.currentName(), "Stage25");
  r.rig.advance(1);
  EXPECT_EQ(r.p().scenes.currentName(), "LevelComplete");
  EXPECT_EQ(column("Level25"), "1");
}

// ---- Stage26 -------------------------------------------------------------------

// Wave 1: small square 0, big square 1, all six outlines (small 0, 4, 5; big 1, 2, 3);
// wave 2: small squares 2 and 3, big squares 4 and 5.
class Stage26Test : public SizeStageTest {};

TEST_F(Stage26Test, SecondPlacementBringsThePeekAndFourSquaresTheBigOnesInSlotsOneAndTwo) {
  openSize(26, 10);
  at(3200);
  placeAndSettle(0, 4);
  EXPECT_EQ(s->wavesBuilt(), 1);
  EXPECT_EQ(freeCells().size(), 8u);
  placeBuilding(1, 2, 5);
  ASSERT_TRUE(peeking());
  const int animal = depth(s->peekAnimal());
  for (int j : {0, 1, 3, 5}) EXPECT_LT(depth(outline(j).object), animal) << "waiting outline " << j;
  for (int i = 2; i < 6; ++i) EXPECT_GT(depth(piece(i).object), animal) << "square " << i;
  r.rig.advance(1599);
  EXPECT_FALSE(takesTouches(5));
  r.rig.advance(1);
  EXPECT_EQ(holders(), (std::vector<int>{5, 4, 3, 2}));
}

// ---- Stage27 -------------------------------------------------------------------

// Each wave: small discs and outlines first in the piece and outline lists, then big.
class Stage27Test : public SizeStageTest {};

TEST_F(Stage27Test, FourthMatchBringsThePeekAndWaveTwoOnTheCellsLeftWithBigDiscsInSlotsOneAndTwo) {
  openSize(27, 13);
  at(3200);
  for (int i = 0; i < 3; ++i) {
    placeAndSettle(i, i);
    EXPECT_EQ(s->wavesBuilt(), 1);
    EXPECT_FALSE(peeking());
  }
  EXPECT_EQ(freeCells().size(), 12u);
  placeBuilding(3, 3, 5);
  EXPECT_TRUE(peeking());
  r.rig.advance(3200);
  EXPECT_EQ(holders(), (std::vector<int>{7, 6, 5, 4}));
}

// ---- Stage28 -------------------------------------------------------------------

// Wave 1: small triangles 0 and 1, small outlines 0 and 1, big outlines 2 to 5;
// wave 2: small 2 and 3 (waiting until wave 4), big 4 and 5; wave 3: big 6 and 7;
// wave 4: small outlines 6 and 7.
class Stage28Test : public SizeStageTest {
 protected:
  void SetUp() override {
    openSize(28, 14);
    at(3200);
    placeAndSettle(0, 0);
    placeBuilding(1, 1, 7);
    EXPECT_TRUE(peeking());
    r.rig.advance(1600);
  }
};

// Small triangle 2 re-drifts into slot 1 once big triangle 5 has left it; wave 3's
// big triangle 7 then takes slot 1 over.
struct TakeoverCase {
  const char* name;
  bool smallGrabbedDuringItsLeg;
};

void PrintTo(const TakeoverCase& c, std::ostream* os) { *os << c.name; }

class Stage28TakeoverTest : public Stage28Test, public ::testing::WithParamInterface<TakeoverCase> {};

TEST_P(Stage28TakeoverTest, WaveThreeTakesOverTheSlotOfAWaitingSmallTriangle) {
  EXPECT_EQ(holders(), (std::vector<int>{5, 4, 3, 2}));
  placeAndSettle(5, 2);
  EXPECT_EQ(s->wavesBuilt(), 2) << "three left: the default row";
  tap(2);
  r.rig.advance(500);
  const pf::Ms legEnd = r.now() + 15000;
  ASSERT_EQ(slots().holder(1), 2);
  const pf::ObjectId animal = s->peekAnimal();
  placeBuilding(4, 3, 7);
  EXPECT_TRUE(s->peekAnimal() == animal || !peeking()) << "wave 3 brings no peek";
  r.rig.advance(800);
  const pf::Ms activated = r.now();
  EXPECT_EQ(holders(), (std::vector<int>{7, 6, 3, -1}));
  EXPECT_EQ(slots().edge(1), farEdge(7));
  const float startX = pieceObject(7)->x;

  if (GetParam().smallGrabbedDuringItsLeg) {
    r.rig.advance(1000);
    tap(2);
    r.rig.advance(500);
    EXPECT_EQ(slots().holder(4), 2) << "its re-drift finds slot 4 free";
    r.rig.advance(activated + 15000 - r.now());
    EXPECT_FLOAT_EQ(pieceObject(7)->x, farEdge(7)) << "no cut: a whole first leg to the right edge";
    return;
  }
  r.rig.advance(legEnd - 1 - r.now());
  EXPECT_LT(pieceObject(2)->x, farEdge(2));
  EXPECT_GT(pieceObject(7)->x, startX) << "the new triangle heads right meanwhile";
  const float before = pieceObject(7)->x;
  r.rig.advance(1);
  EXPECT_FLOAT_EQ(pieceObject(2)->x, farEdge(2)) << "the small triangle ends its leg";
  r.rig.advance(200);
  EXPECT_LT(pieceObject(7)->x, before) << "and the big one turns back";
  EXPECT_EQ(slots().edge(1), pieceObject(7)->width / 2);
  r.rig.advance(20000);
  EXPECT_FLOAT_EQ(pieceObject(2)->x, farEdge(2)) << "held by no slot, it stays at that edge";
  EXPECT_TRUE(takesTouches(2));
}

INSTANTIATE_TEST_SUITE_P(Stage28, Stage28TakeoverTest,
                         ::testing::Values(TakeoverCase{"small_rides_to_its_edge", false},
                                           TakeoverCase{"small_grabbed_first", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Stage30 -------------------------------------------------------------------

// Pieces: small 0 (W1), big 1 (W2), small 2 (W3), small 3 and 4 (W4), big 5 and 6 (W5).
// Outlines: small 0 and big 1 (W1), small 2 (W2), big 3 (W3), small 4 and 5 (W4), big 6 (W6).
class Stage30Test : public SizeStageTest {
 protected:
  void SetUp() override {
    openSize(30, 15);
    at(1200);
  }
  void toWaveFour() {
    placeAndSettle(0, 0);
    r.rig.advance(800);
    placeAndSettle(1, 1);
    r.rig.advance(800);
    placeAndSettle(2, 2);
    ASSERT_EQ(s->wavesBuilt(), 4);
  }
};

TEST_F(Stage30Test, OnePieceAWaveInSlotOneUntilWaveFourAndPeeksOnlyWithWavesTwoAndFive) {
  EXPECT_EQ(holders(), (std::vector<int>{0, -1, -1, -1}));
  placeBuilding(0, 0, 12);
  ASSERT_TRUE(peeking());
  const pf::ObjectId firstAnimal = s->peekAnimal();
  r.rig.advance(800);
  EXPECT_EQ(slots().holder(1), 1);
  placeBuilding(1, 1, 11);
  EXPECT_EQ(s->peekAnimal(), firstAnimal) << "wave 3 brings no peek";
  r.rig.advance(800);
  EXPECT_EQ(slots().holder(1), 2);
  placeBuilding(2, 2, 8);
  EXPECT_EQ(s->peekAnimal(), firstAnimal) << "nor wave 4";
  const pf::Ms built = r.now();
  std::vector<pf::DisplayObject*> order{outlineObject(4), outlineObject(5), pieceObject(3), pieceObject(4)};
  for (int k = 0; k < 4; ++k) {
    r.rig.advance(built + 400 * k + 100 - r.now());
    for (int m = 0; m < 4; ++m) EXPECT_EQ(order[std::size_t(m)]->alpha > 0, m <= k) << m << " in pulse " << k;
  }
  r.rig.advance(built + 1600 - r.now());
  EXPECT_EQ(holders(), (std::vector<int>{4, 3, -1, -1}));
  EXPECT_FALSE(peeking());

  placeBuilding(3, 4, 7);
  EXPECT_TRUE(peeking()) << "wave 5 comes with a peek of its own";
  r.rig.advance(800);
  EXPECT_EQ(holders(), (std::vector<int>{4, -1, 6, 5}));
}

// ---- Rules of the frame across a zoom, a chain and a re-drift --------------------

// The resume gives handlers back to the pieces in play, never to one in its zoom.
TEST_F(Stage26Test, AMatchedPieceTakesNoTouchAfterAPauseAndResumeDuringItsZoom) {
  openSize(26, 16);
  at(3200);
  const pf::Ms matched = r.now();
  ASSERT_TRUE(place(0, 0));
  const pf::Point home = r.centre(piece(0).object);
  r.rig.advance(150);
  pause();
  EXPECT_FALSE(takesTouches(1));
  r.rig.advance(2000);
  resume();
  const pf::Ms resumed = r.now();
  EXPECT_FALSE(takesTouches(0));
  EXPECT_TRUE(takesTouches(1));
  r.rig.advance(420);  // the overlay has faded; the zoom has 30 ms to go
  ASSERT_TRUE(pieceObject(0)->visible);
  for (pf::ObjectId hit : r.p().display.hitTest(home)) EXPECT_NE(hit, piece(0).object);
  const auto picks = r.playTimes(game::channel::Pickup, "sound/select.mp3").size();
  r.rig.press(home);
  r.rig.move(r.centre(outline(4).object));
  r.rig.release(r.centre(outline(4).object));
  EXPECT_EQ(r.playTimes(game::channel::Pickup, "sound/select.mp3").size(), picks);
  EXPECT_EQ(r.centre(piece(0).object).x, home.x);
  EXPECT_FALSE(outline(4).matched);
  r.rig.advance(resumed + 450 - 1 - r.now());
  EXPECT_TRUE(pieceObject(0)->visible);
  r.rig.advance(1);
  EXPECT_FALSE(pieceObject(0)->visible) << "the zoom ended 600 ms of play after the match, " << r.now() - matched;
  EXPECT_EQ(s->wavesBuilt(), 1) << "one match, one decision";
  EXPECT_FALSE(takesTouches(0));
}

// Small triangle 2 takes wave 4's second outline (7), which pulses from 400 to
// 800 ms after the build: before that pulse (which then plays its sound and leaves
// the outline hidden), or just before the activation lifts the lock while the
// outline still shows. Small triangle 3 cannot be placed on it either way.
struct SecondPieceCase {
  const char* name;
  pf::Ms matchAt, tryAt;  // from wave 4's build
};

void PrintTo(const SecondPieceCase& c, std::ostream* os) { *os << c.name; }

class Stage28MatchedOutlineTest : public Stage28Test, public ::testing::WithParamInterface<SecondPieceCase> {};

TEST_P(Stage28MatchedOutlineTest, AnOutlineMatchedDuringWaveFoursChainStaysHiddenAndTakesNoSecondPiece) {
  const SecondPieceCase& c = GetParam();
  placeAndSettle(5, 2);
  placeBuilding(4, 3, 7);
  r.rig.advance(800);
  placeBuilding(6, 4, 6);
  const pf::Ms built = r.now();
  r.rig.advance(c.matchAt);
  if (c.matchAt < 400) {
    ASSERT_EQ(outlineObject(7)->alpha, 0);
  }
  ASSERT_TRUE(place(2, 7));
  EXPECT_TRUE(outline(7).matched);
  r.rig.advance(built + c.tryAt - r.now());
  ASSERT_FALSE(s->dragLocked());
  EXPECT_FALSE(place(3, 7)) << "a matched outline takes no second piece";
  EXPECT_FALSE(piece(3).matched);
  r.rig.advance(built + 1000 - r.now());
  EXPECT_EQ(r.playTimes(game::channel::Pickup, testing_support::PopInSound).back(), built + 400)
      << "its pulse plays the pop-in all the same";
  EXPECT_FALSE(outlineObject(7)->visible);
  EXPECT_EQ(outlineObject(7)->alpha, 0);
  EXPECT_TRUE(place(3, 6));
}

INSTANTIATE_TEST_SUITE_P(Stage28, Stage28MatchedOutlineTest,
                         ::testing::Values(SecondPieceCase{"before_its_pulse", 50, 700},
                                           SecondPieceCase{"as_the_activation_lifts_the_lock", 750, 810}),
                         [](const auto& info) { return std::string(info.param.name); });

// The left-over small square, placed as wave 5 pulses in, builds wave 6: both
// chains run at once, a pause holds both, and both end after the resume.
TEST_F(Stage30Test, APauseHoldsBothIntroChainsUnderWayAndBothGoOnAfterPlay) {
  toWaveFour();
  r.rig.advance(1600);
  placeAndSettle(3, 4);
  ASSERT_EQ(s->wavesBuilt(), 5);
  const pf::Ms wave5 = r.now();
  r.rig.advance(50);
  ASSERT_TRUE(place(4, 5));
  r.rig.advance(wave5 + 650 - r.now());
  ASSERT_EQ(s->wavesBuilt(), 6) << "wave 5's two big squares count while they pulse in";
  r.rig.advance(50);  // wave 5's second pulse and wave 6's first are both under way

  pause();
  const float scale6 = pieceObject(6)->xScale, alpha6 = pieceObject(6)->alpha;
  const float scaleO = outlineObject(6)->xScale, alphaO = outlineObject(6)->alpha;
  const auto popInsBefore = popIns().size();
  r.rig.advance(5000);
  EXPECT_FLOAT_EQ(pieceObject(6)->xScale, scale6);
  EXPECT_FLOAT_EQ(pieceObject(6)->alpha, alpha6);
  EXPECT_FLOAT_EQ(outlineObject(6)->xScale, scaleO);
  EXPECT_FLOAT_EQ(outlineObject(6)->alpha, alphaO);
  EXPECT_EQ(popIns().size(), popInsBefore);
  EXPECT_EQ(holders(), (std::vector<int>{-1, -1, -1, -1}));

  resume();
  const pf::Ms resumed = r.now();
  r.rig.advance(99);
  EXPECT_FALSE(slots().holder(3)) << "wave 5 had 100 ms of its chain left";
  r.rig.advance(1);
  EXPECT_EQ(holders(), (std::vector<int>{-1, -1, 6, 5}));
  EXPECT_FLOAT_EQ(pieceObject(6)->xScale, 1);
  r.rig.advance(resumed + 50 - r.now());
  EXPECT_LT(outlineObject(6)->alpha, 1) << "wave 6's outline still pulses in";
  ASSERT_TRUE(place(5, 6)) << "and takes a big square meanwhile";
  r.rig.advance(resumed + 349 - r.now());
  EXPECT_TRUE(s->dragLocked());
  r.rig.advance(1);
  EXPECT_FALSE(s->dragLocked()) << "wave 6's activation, 350 ms of chain after the resume";
  r.rig.advance(resumed + 650 - r.now());
  placeAndSettle(6, 3);
  EXPECT_EQ(r.p().scenes.currentName(), "LevelComplete");
}

// A re-drift waits 500 ms after its wrong drop; a grab in between, or a match,
// drops it.
TEST_F(Stage27Test, APendingReDriftIsDroppedWhenItsPieceIsGrabbedAgainOrPlaced) {
  openSize(27, 17);
  at(3200);
  tap(0);
  r.rig.advance(200);
  r.rig.press(r.centre(piece(0).object));
  r.rig.advance(300);
  EXPECT_FALSE(slots().holder(1)) << "held again when its re-drift was due";
  r.rig.advance(200);
  r.rig.release(r.centre(piece(0).object));
  r.rig.advance(499);
  EXPECT_FALSE(slots().holder(1));
  r.rig.advance(1);
  EXPECT_EQ(slots().holder(1), 0) << "only the last wrong drop's re-drift comes";

  tap(2);
  r.rig.advance(200);
  ASSERT_TRUE(place(2, 2));
  const pf::Point home = r.centre(piece(2).object);
  r.rig.advance(300);
  EXPECT_FALSE(slots().holder(3)) << "placed before its re-drift was due";
  r.rig.advance(200);
  EXPECT_EQ(r.centre(piece(2).object).x, home.x) << "it zooms where it was placed";
}

}  // namespace
