// Stage19: six discs in three waves; four discs come before their outlines do.
#include "stages/colour/colour_scripts.h"

#include "stages/frame/colour_pools.h"

namespace stages {

using namespace frame;

StageScript stage19Script() {
  return StageScript{
      .params = {.sceneName = "Stage19", .levelCode = "9", .slots = 5, .colourPool = colours::eight()},
      .waves =
          {
              // Four discs, only A and B with outlines.
              {.items = {piece('A'), outline('A'), piece('B'), outline('B'), piece('C'), piece('D')},
               .intro = {{1}, {3}, {0}, {2}, {4}, {5}},
               .slots = {slotTakes(1, 0), slotTakes(2, 2), slotTakes(3, 4), slotTakes(4, 5)}},
              // Two more waiting discs; E may take over slot 5 from a re-drifted piece.
              {.items = {piece('E'), piece('F')}, .slots = {firstFreeTakes(1, 4, 1), slotTakes(5, 0)}},
              // The four missing outlines, the last made pulsing first.
              {.items = {outline('C'), outline('D'), outline('E'), outline('F')}, .intro = {{3}, {2}, {1}, {0}}},
          },
      .rows =
          {
              {.counter = 2,
               .remaining = 3,
               .steps = {Step::Peek, Step::DragLockOff, Step::CellBack, Step::ColourBack, Step::BuildWave}},
              {.counter = 3, .remaining = 4, .steps = {Step::BuildWave, Step::DragLockOff, Step::CellBack}},
              {.counter = 4, .remaining = 0, .steps = {Step::Completion}},
          },
  };
}

}  // namespace stages
