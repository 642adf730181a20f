// Stage40: the rectangle comes in, and all seven colours show in the first wave
// with one whole pair; the other pieces and outlines find their partners over
// three more waves, the last of outlines only. Slot 5 drives one pentagon: a grab
// never frees it and no re-drift uses it.
#include "stages/shape/shape_scripts.h"

namespace stages {

using namespace frame;
using namespace shape;

StageScript stage40Script() {
  return shapeScript(
      shapeStage("Stage40", "40", 5, 4),
      {
          Wave{.items = {piece('A', Rectangle), outline('A', Rectangle), piece('B', Pentagon), outline('C', Pentagon),
                         piece('D', Circle), outline('E', Circle), piece('F', Oval), outline('G', Oval)},
               .intro = {{1}, {3}, {5}, {7}, {0}, {2}, {4}, {6}},
               .slots = {slotTakes(1, 0), slotTakes(2, 2), slotTakes(3, 4), slotTakes(4, 6)},
               .leaves = {leavesAfter(1, 'A'), leavesAfter(2, 'B'), leavesAfter(3, 'C'), leavesAfter(4, 'D'),
                          leavesAfter(5, 'E'), leavesAfter(6, 'F'), leavesAfter(7, 'G')}},
          // Slot 1 is taken over if a waiting piece re-drifted into it.
          Wave{.items = {piece('C', Pentagon), piece('G', Oval)},
               .intro = {{1}, {0}},
               .slots = {slotTakes(1, 1), slotTakes(5, 0)}},
          // Slot 2 is taken over while the first pentagon still drifts there.
          Wave{.items = {piece('E', Circle), outline('D', Circle)}, .intro = {{1}, {0}}, .slots = {slotTakes(2, 0)}},
          Wave{.items = {outline('F', Oval), outline('B', Pentagon)}, .intro = {{1}, {0}}},
      },
      {peeksAndBuildsNextAfter(1, 3), peeksAndBuildsNextAfter(2, 3), peeksAndBuildsNextAfter(3, 2),
       completesAfter(4)});
}

}  // namespace stages
