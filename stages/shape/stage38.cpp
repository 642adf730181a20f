// Stage38: six drifting pieces at once, two of them waiting for outlines that
// come later. The pentagon's colour and the last circle's stay in the pool, so
// the two may share a colour.
#include "stages/shape/shape_scripts.h"

namespace stages {

using namespace frame;
using namespace shape;

StageScript stage38Script() {
  return shapeScript(
      shapeStage("Stage38", "38", 6),
      {
          Wave{.items = {piece('A', Triangle), outline('A', Triangle), piece('B', Square), outline('B', Square),
                         piece('C', Pentagon), outline('C', Pentagon), piece('D', Circle), outline('D', Circle),
                         piece('E', Circle), piece('F', Pentagon)},
               .intro = {{1}, {3}, {5}, {7}, {0}, {2}, {4}, {6}, {8}, {9}},
               .slots = {slotTakes(1, 0), slotTakes(2, 2), slotTakes(3, 4), slotTakes(4, 6), slotTakes(5, 8),
                         slotTakes(6, 9)},
               .leaves = {leavesAfter(1, 'A'), leavesAfter(3, 'B'), leavesAfter(5, 'C'), leavesAfter(7, 'D'),
                          leavesAfter(8, 'E')}},
          Wave{.items = {outline('E', Circle), outline('G', Circle)}, .intro = {{1}, {0}}},
          // The hand-out takes slot 1 over if the waiting pentagon re-drifted into it.
          Wave{.items = {outline('F', Pentagon), piece('G', Circle)}, .intro = {{1}, {0}}, .slots = {slotTakes(1, 1)}},
      },
      {buildsNextAfter(1, 4), peeksAndBuildsNextAfter(2, 1), completesAfter(3)});
}

}  // namespace stages
