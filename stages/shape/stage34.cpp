// Stage34: seven pairs in three waves on three drift slots. Each of the first
// two waves leaves an outline waiting for the next wave's piece and brings a
// piece whose outline comes only with the next wave.
#include "stages/shape/shape_scripts.h"

namespace stages {

using namespace frame;
using namespace shape;

StageScript stage34Script() {
  return shapeScript(shapeStage("Stage34", "34", 3),
                     {
                         // D is drawn with C still in the pool: the waiting circle can wear the square's colour.
                         Wave{.items = {piece('A', Triangle), outline('A', Triangle), piece('B', Circle),
                                        outline('B', Circle), outline('C', Square), piece('D', Circle)},
                              .intro = {{1}, {3}, {4}, {0}, {2}, {5}},
                              .slots = {slotTakes(1, 0), slotTakes(2, 2), slotTakes(3, 5)},
                              .leaves = {leavesAfter(1, 'A'), leavesAfter(3, 'B')}},
                         Wave{.items = {outline('D', Circle), piece('C', Square), outline('E', Triangle),
                                        piece('F', Triangle)},
                              .intro = {{2}, {0}, {3}, {1}},
                              .slots = {slotTakes(1, 3), slotTakes(2, 1)},
                              .leaves = {leavesAfter(0, 'D'), leavesAfter(1, 'C'), leavesAfter(2, 'E'),
                                         leavesAfter(3, 'F')}},
                         // The circle takes slot 1 over from the triangle F, which waited for its outline there.
                         Wave{.items = {outline('F', Triangle), piece('E', Triangle), piece('G', Circle),
                                        outline('G', Circle)},
                              .intro = {{3}, {0}, {1}, {2}},
                              .slots = {slotTakes(1, 2), slotTakes(3, 1)},
                              .leaves = {leavesAfter(3, 'G')}},
                     },
                     {buildsNextAfter(1, 1), peeksAndBuildsNextAfter(2, 1), completesAfter(3)});
}

}  // namespace stages
