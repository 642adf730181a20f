// Stage35: seven pairs in three waves on four drift slots. The first wave lays
// out five outlines for two pieces, the second adds two more outlines; an animal
// peeks in as the second wave comes.
#include "stages/shape/shape_scripts.h"

namespace stages {

using namespace frame;
using namespace shape;

StageScript stage35Script() {
  return shapeScript(shapeStage("Stage35", "35", 4),
                     {
                         // C never leaves: one later draw can wear its colour, on another shape.
                         Wave{.items = {piece('A', Triangle), outline('A', Triangle), piece('B', Circle),
                                        outline('B', Circle), outline('C', Circle), outline('D', Square),
                                        outline('E', Triangle)},
                              .intro = {{1}, {3}, {4}, {5}, {6}, {0}, {2}},
                              .slots = {slotTakes(1, 0), slotTakes(2, 2)},
                              .cellsReturned = {0, 2},
                              .leaves = {leavesAfter(1, 'A'), leavesAfter(3, 'B'), leavesAfter(5, 'D'),
                                         leavesAfter(6, 'E')}},
                         Wave{.items = {piece('C', Circle), piece('E', Triangle), outline('F', Triangle),
                                        outline('G', Square)},
                              .intro = {{3}, {2}, {1}, {0}},
                              .slots = {slotTakes(1, 1), slotTakes(2, 0)},
                              .leaves = {leavesAfter(2, 'F'), leavesAfter(3, 'G')}},
                         // Slot 4 is left to re-drifts.
                         Wave{.items = {piece('F', Triangle), piece('D', Square), piece('G', Square)},
                              .intro = {{2}, {1}, {0}},
                              .slots = {slotTakes(1, 2), slotTakes(2, 0), slotTakes(3, 1)}},
                     },
                     {peeksAndBuildsNextAfter(1, 1), buildsNextAfter(2, 1), completesAfter(3)});
}

}  // namespace stages
