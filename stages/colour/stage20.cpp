// Stage20: seven discs in two waves; a disc and an outline wait in the first for
// their partners in the second.
#include "stages/colour/colour_scripts.h"

#include "stages/frame/colour_pools.h"

namespace stages {

using namespace frame;

StageScript stage20Script() {
  return StageScript{
      .params = {.sceneName = "Stage20", .levelCode = "10", .slots = 5, .colourPool = colours::eight()},
      .waves =
          {
              // Three pairs, disc D without its outline and outline E without its disc.
              {.items = {piece('A'), outline('A'), piece('B'), outline('B'), piece('C'), outline('C'), piece('D'),
                         outline('E')},
               .intro = {{1}, {3}, {5}, {7}, {0}, {2}, {4}, {6}},
               .slots = {slotTakes(1, 0), slotTakes(2, 2), slotTakes(3, 4), slotTakes(4, 6)}},
              // Two new pairs and the partners of the waiting disc and outline; the
              // new discs take slots 1 to 3 over, whoever drifts there.
              {.items = {piece('F'), outline('F'), piece('G'), outline('G'), piece('E'), outline('D')},
               .intro = {{5}, {3}, {1}, {4}, {2}, {0}},
               .slots = {slotTakes(1, 4), slotTakes(2, 2), slotTakes(3, 0)}},
          },
      .rows =
          {
              {.counter = 2,
               .remaining = 1,
               .steps = {Step::Peek, Step::DragLockOff, Step::CellBack, Step::ColourBack, Step::BuildWave}},
              {.counter = 3, .remaining = 0, .steps = {Step::Completion}},
          },
  };
}

}  // namespace stages
