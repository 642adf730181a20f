// Stage18: eight discs in four waves; six outlines wait in the first for discs to come.
#include "stages/colour/colour_scripts.h"

#include "stages/frame/colour_pools.h"

namespace stages {

using namespace frame;

StageScript stage18Script() {
  return StageScript{
      .params = {.sceneName = "Stage18", .levelCode = "8", .slots = 4, .colourPool = colours::eight()},
      .waves =
          {
              // Two discs and six outlines, the outlines pulsing first.
              {.items = {piece('A'), outline('A'), piece('B'), outline('B'), outline('C'), outline('D'),
                         outline('E'), outline('F')},
               .intro = {{1}, {3}, {4}, {5}, {6}, {7}, {0}, {2}},
               .slots = {slotTakes(1, 0), slotTakes(2, 2)}},
              // The discs for outlines C and D.
              {.items = {piece('C'), piece('D')}, .slots = {slotTakes(1, 1), slotTakes(2, 0)}},
              // E and F for their waiting outlines, G and H still without theirs.
              {.items = {piece('E'), piece('F'), piece('G'), piece('H')},
               .intro = {{3}, {2}, {1}, {0}},
               .slots = {slotTakes(1, 3), slotTakes(2, 2), slotTakes(3, 1), slotTakes(4, 0)}},
              {.items = {outline('G'), outline('H')}, .intro = {{1}, {0}}},
          },
      .rows =
          {
              {.counter = 5, .remaining = 0, .steps = {Step::Completion}},
              {.counter = 2,
               .remaining = 0,
               .steps = {Step::DragLockOff, Step::CellBack, Step::ColourBack, Step::BuildWave}},
              {.counter = 3,
               .remaining = 0,
               .steps = {Step::Peek, Step::BuildWave, Step::DragLockOff, Step::CellBack}},
              {.counter = 4, .remaining = 2, .steps = {Step::BuildWave, Step::DragLockOff, Step::CellBack}},
          },
  };
}

}  // namespace stages
