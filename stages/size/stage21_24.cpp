// Stages 21 to 24: the first four size stages, rows named by the wave counter.
#include "stages/size/size_scripts.h"

namespace stages {

using namespace frame;

// Stage21: one big and one small disc with their outlines, two slots, no peek.
StageScript stage21Script() {
  StageParams p = sizeStage("Stage21", "21");
  p.slots = 2;
  p.outlineHeightFromPiece = true;
  p.defaultBranch = {Step::FillHidden, Step::DragLockOff};  // no later wave takes a cell
  return sizeScript(p, "circle",
                    {
                        Wave{.items = {bigPiece(), bigOutline(), smallPiece(), smallOutline()},
                             .intro = {{0}, {2}, {1}, {3}},
                             .slots = {slotTakes(1, 0), slotTakes(2, 2)}},
                    },
                    {{.remaining = 0, .steps = {Step::Completion}}});
}

// Stage22: squares in three waves; the big square waits for its outline until the last.
StageScript stage22Script() {
  StageParams p = sizeStage("Stage22", "22");
  p.slots = 2;
  return sizeScript(p, "square",
                    {
                        Wave{.items = {smallPiece(), smallOutline(), bigPiece()},
                             .intro = {{0}, {2}, {1}},
                             .slots = {slotTakes(1, 0), slotTakes(2, 2)}},
                        Wave{.items = {smallPiece(), smallOutline()}, .slots = {slotTakesIfFreeElse(1, 2, 0)}},
                        Wave{.items = {smallPiece(), smallOutline(), bigOutline()}, .slots = {firstFreeTakes(1, 2, 0)}},
                    },
                    {
                        {.counter = 4, .remaining = 0, .steps = {Step::Completion}},
                        {.counter = 2, .steps = peeksAndBuildsNext()},
                        {.counter = 3, .steps = peeksAndBuildsNext()},
                    });
}

// Stage23: six squares in two waves; one big square of the first waits for the second.
StageScript stage23Script() {
  StageParams p = sizeStage("Stage23", "23");
  // At the zoom end a peeking animal comes up last, above every item.
  p.raiseAtZoomEnd = {Raise::OtherPieces, Raise::Outlines, Raise::Peek};
  return sizeScript(
      p, "square",
      {
          Wave{.items = {smallPiece(), smallOutline(), smallPiece(), smallOutline(), bigPiece(), bigOutline(),
                         bigPiece()},
               .intro = {{0}, {2}, {4}, {6}, {1}, {3}, {5}},
               .slots = {slotTakes(1, 0), slotTakes(2, 2), slotTakes(3, 4), slotTakes(4, 6)}},
          Wave{.items = {smallPiece(), smallOutline(), smallPiece(), smallOutline(), bigOutline()},
               .intro = {{0}, {2}, {1}, {3}, {4}},
               .slots = {slotTakesIfFree(1, 2), slotTakesIfFree(2, 0)}},
      },
      {
          {.counter = 3, .remaining = 0, .steps = {Step::Completion}},
          // The cell goes back before the build: the new wave may take it.
          {.counter = 2,
           .remaining = 1,
           .steps = {Step::Peek, Step::CellBack, Step::BuildWave, Step::FillHidden, Step::DragLockOff}},
      });
}

// Stage24: triangles in three waves; the four big outlines wait from the first.
StageScript stage24Script() {
  return sizeScript(sizeStage("Stage24", "24"), "triangle",
                    {
                        Wave{.items = {smallPiece(), smallOutline(), smallPiece(), smallOutline(), bigOutline(),
                                       bigOutline(), bigOutline(), bigOutline()},
                             .intro = {{1}, {3}, {4}, {5}, {6}, {7}, {0}, {2}},
                             .slots = {slotTakes(1, 0), slotTakes(2, 2)},
                             .cellsReturned = {0, 2}},
                        Wave{.items = {bigPiece(), bigPiece(), smallOutline(), smallOutline()},
                             .intro = {{2}, {3}, {0}, {1}},
                             .slots = {slotTakes(3, 1), slotTakes(4, 0)}},
                        Wave{.items = {bigPiece(), bigPiece(), smallPiece(), smallPiece()},
                             .slots = {slotTakes(1, 0), slotTakes(2, 1), slotTakes(3, 3), slotTakes(4, 2)}},
                    },
                    {
                        {.counter = 4, .remaining = 0, .steps = {Step::Completion}},
                        {.counter = 2, .remaining = 0, .steps = buildsNext()},
                        {.counter = 3, .remaining = 0, .steps = peeksAndBuildsNext()},
                    });
}

}  // namespace stages
