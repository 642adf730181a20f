// Stages 25 to 28: rows named by the last wave built.
#include "stages/size/size_scripts.h"

namespace stages {

using namespace frame;

namespace {
// Ends a stage once no piece is left unmatched and the given wave was the last one built. The wave
// number is needed because the count alone is ambiguous: in each of these four stages the first
// wave also ends with 0 pieces left.
const AdvanceRow completesAfterWave(int wave) { return {.remaining = 0, .wavesBuilt = wave, .steps = {Step::Completion}}; }
}  // namespace

// Stage25: discs in three waves; the second brings pieces only, the third the last outlines.
StageScript stage25Script() {
  // The remaining count covers pieces, not outlines. Wave 1 ends at 0 although its second small
  // outline is still open. Wave 2 adds three pieces, and only a small one has an outline to go to,
  // so one match leaves 2 and triggers wave 3. Its big and small outlines are exactly what the
  // last two pieces need; changing an item's size here would leave a piece without a home.
  return sizeScript(sizeStage("Stage25", "25"), "circle",
                    {
                        Wave{.items = {smallPiece(), smallOutline(), bigPiece(), bigOutline(), smallOutline()},
                             .intro = {{1}, {3}, {4}, {0}, {2}},
                             .slots = {slotTakes(1, 0), slotTakes(2, 2)},
                             .cellsReturned = {0, 2}},
                        Wave{.items = {smallPiece(), smallPiece(), bigPiece()},
                             .slots = {slotTakes(1, 2), slotTakes(2, 1), slotTakes(3, 0)}},
                        Wave{.items = {bigOutline(), smallOutline()}},
                    },
                    {
                        completesAfterWave(3),
                        {.remaining = 0, .wavesBuilt = 1, .steps = buildsNext()},
                        {.remaining = 2, .wavesBuilt = 2, .steps = peeksAndBuildsNext()},
                    });
}

// Stage26: squares; all six outlines in the first wave, four pieces in the second.
StageScript stage26Script() {
  // Wave 1 has three small and three big outlines for one piece of each size, so two of each stay
  // open when the count reaches 0. Wave 2 fills them with two small and two big pieces and brings
  // no outline of its own.
  return sizeScript(sizeStage("Stage26", "26"), "square",
                    {
                        Wave{.items = {smallPiece(), smallOutline(), bigPiece(), bigOutline(), bigOutline(),
                                       bigOutline(), smallOutline(), smallOutline()},
                             .intro = {{1}, {3}, {4}, {5}, {6}, {7}, {0}, {2}},
                             .slots = {slotTakes(1, 0), slotTakes(2, 2)}},
                        Wave{.items = {smallPiece(), smallPiece(), bigPiece(), bigPiece()},
                             .slots = {slotTakes(1, 3), slotTakes(2, 2), slotTakes(3, 1), slotTakes(4, 0)}},
                    },
                    {
                        completesAfterWave(2),
                        {.remaining = 0, .wavesBuilt = 1, .steps = peeksAndBuildsNext()},
                    });
}

// Stage27: discs in two waves of two small and two big pairs each.
StageScript stage27Script() {
  // Both waves use this one item order, with pieces at even indices and outlines at odd ones. The
  // intro and slot lists refer to items by index, so reordering the tokens means changing those
  // lists too.
  auto pairs = [] {
    return std::vector<ItemToken>{smallPiece(), smallOutline(), smallPiece(), smallOutline(),
                                  bigPiece(),   bigOutline(),   bigPiece(),   bigOutline()};
  };
  // Odd indices come before even ones, so the outlines appear before the pieces.
  const std::vector<IntroStep> outlinesFirst{{1}, {3}, {5}, {7}, {0}, {2}, {4}, {6}};
  // The second wave hands out the slots in reverse: slot 1 takes item 6, a big piece, where in the
  // first wave it took item 0, a small one.
  return sizeScript(sizeStage("Stage27", "27"), "circle",
                    {
                        Wave{.items = pairs(),
                             .intro = outlinesFirst,
                             .slots = {slotTakes(1, 0), slotTakes(2, 2), slotTakes(3, 4), slotTakes(4, 6)},
                             .cellsReturned = {0, 2}},
                        Wave{.items = pairs(),
                             .intro = outlinesFirst,
                             .slots = {slotTakes(1, 6), slotTakes(2, 4), slotTakes(3, 2), slotTakes(4, 0)}},
                    },
                    {
                        completesAfterWave(2),
                        {.remaining = 0, .wavesBuilt = 1, .steps = peeksAndBuildsNext()},
                    });
}

// Stage28: triangles in four waves; pieces and outlines come apart.
StageScript stage28Script() {
  // Wave 1's two small pairs leave four big outlines open. Of wave 2's four pieces only the two
  // big ones can be matched, so the count stops at 2, which triggers wave 3. Two more big pieces
  // raise it to 4, and the first match, at 3, already brings the small outlines. From there three
  // pieces face three outlines. The rows are not in wave order; wavesBuilt tells which wave each
  // belongs to.
  return sizeScript(sizeStage("Stage28", "28"), "triangle",
                    {
                        Wave{.items = {smallPiece(), smallOutline(), smallPiece(), smallOutline(), bigOutline(),
                                       bigOutline(), bigOutline(), bigOutline()},
                             .intro = {{1}, {3}, {4}, {5}, {6}, {7}, {0}, {2}},
                             .slots = {slotTakes(1, 0), slotTakes(2, 2)},
                             .cellsReturned = {0, 2}},
                        Wave{.items = {smallPiece(), smallPiece(), bigPiece(), bigPiece()},
                             .slots = {slotTakes(1, 3), slotTakes(2, 2), slotTakes(3, 1), slotTakes(4, 0)}},
                        // Either hand-out may take over a slot that still drives a waiting small piece.
                        Wave{.items = {bigPiece(), bigPiece()}, .slots = {slotTakes(1, 1), slotTakes(2, 0)}},
                        Wave{.items = {smallOutline(), smallOutline()}},
                    },
                    {
                        {.remaining = 2, .wavesBuilt = 2, .steps = buildsNext()},
                        {.remaining = 0, .wavesBuilt = 1, .steps = peeksAndBuildsNext()},
                        {.remaining = 3, .wavesBuilt = 3, .steps = buildsNext()},
                        completesAfterWave(4),
                    });
}

}  // namespace stages
