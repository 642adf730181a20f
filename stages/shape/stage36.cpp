// Stage36: all eight outlines come first, each in its own colour, with only two
// pieces; the pieces of the six waiting outlines follow in two waves, each once
// nothing is left in play. The first wave uses up the whole pool.
#include "stages/shape/shape_scripts.h"

namespace stages {

using namespace frame;
using namespace shape;

StageScript stage36Script() {
  return shapeScript(
      shapeStage("Stage36", "36", 4),
      {
          Wave{.items = {piece('A', Triangle), outline('A', Triangle), piece('B', Circle), outline('B', Circle),
                         outline('C', Circle), outline('D', Circle), outline('E', Square), outline('F', Square),
                         outline('G', Triangle), outline('H', Triangle)},
               .intro = {{1}, {3}, {4}, {5}, {6}, {7}, {8}, {9}, {0}, {2}},
               .slots = {slotTakes(1, 0), slotTakes(2, 2)},
               .cellsReturned = {0, 2},
               .leaves = {leavesAfter(1, 'A'), leavesAfter(3, 'B'), leavesAfter(4, 'C'), leavesAfter(5, 'D'),
                          leavesAfter(6, 'E'), leavesAfter(7, 'F'), leavesAfter(8, 'G'), leavesAfter(9, 'H')}},
          Wave{.items = {piece('C', Circle), piece('G', Triangle)},
               .intro = {{1}, {0}},
               .slots = {slotTakes(1, 1), slotTakes(2, 0)}},
          Wave{.items = {piece('D', Circle), piece('F', Square), piece('E', Square), piece('H', Triangle)},
               .intro = {{3}, {2}, {1}, {0}},
               .slots = {slotTakes(1, 3), slotTakes(2, 1), slotTakes(3, 2), slotTakes(4, 0)}},
      },
      {buildsNextAfter(1, 0), peeksAndBuildsNextAfter(2, 0), completesAfter(3)});
}

}  // namespace stages
