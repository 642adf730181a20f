// Stage31: a circle, then a triangle whose outline came a wave before, a square
// whose outline comes a wave after, and a second triangle; four colours.
#include "stages/shape/shape_scripts.h"

namespace stages {

using namespace frame;
using namespace shape;

StageScript stage31Script() {
  return shapeScript(shapeStage("Stage31", "31", 2),
                     {
                         Wave{.items = {piece('A', Circle), outline('A', Circle), outline('B', Triangle)},
                              .intro = {{1}, {2}, {0}},
                              .slots = {slotTakes(1, 0)},
                              .cellsReturned = {0},
                              .leaves = {leavesAfter(1, 'A')}},
                         Wave{.items = {piece('B', Triangle), piece('C', Square)},
                              .intro = {{1}, {0}},
                              .slots = {slotTakes(1, 1), slotTakes(2, 0)},
                              .cellsReturned = {1, 0},
                              .leaves = {leavesAfter(0, 'B')}},
                         // The hand-out takes slot 1 over while the square still drifts there.
                         Wave{.items = {outline('C', Square), piece('D', Triangle), outline('D', Triangle)},
                              .intro = {{0}, {2}, {1}},
                              .slots = {slotTakes(1, 1)},
                              .cellsReturned = {1},
                              .leaves = {leavesAfter(0, 'C')}},
                     },
                     {buildsNextAfter(1, 0), peeksAndBuildsNextAfter(2, 1), completesAfter(3)});
}

}  // namespace stages
