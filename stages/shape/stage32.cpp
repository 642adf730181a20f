// Stage32: five pairs in three waves; a circle outline waits a wave for its
// piece, a square piece a wave for its outline, then a triangle outline waits
// for the last wave, and one piece of each wave is still in play as the next comes.
#include "stages/shape/shape_scripts.h"

namespace stages {

using namespace frame;
using namespace shape;

StageScript stage32Script() {
  return shapeScript(shapeStage("Stage32", "32", 2),
                     {
                         // C is drawn while B is still in the pool: the square can wear the circle's colour.
                         Wave{.items = {piece('A', Triangle), outline('A', Triangle), outline('B', Circle),
                                        piece('C', Square)},
                              .intro = {{1}, {2}, {0}, {3}},
                              .slots = {slotTakes(1, 0), slotTakes(2, 3)},
                              .leaves = {leavesAfter(1, 'A')}},
                         Wave{.items = {outline('C', Square), piece('B', Circle), outline('D', Triangle)},
                              .intro = {{2}, {0}, {1}},
                              .slots = {slotTakes(1, 1)},
                              .leaves = {leavesAfter(0, 'C'), leavesAfter(1, 'B')}},
                         Wave{.items = {piece('D', Triangle), piece('E', Square), outline('E', Square)},
                              .intro = {{2}, {0}, {1}},
                              .slots = {slotTakes(1, 1), slotTakes(2, 0)},
                              .leaves = {leavesAfter(0, 'D')}},
                     },
                     {buildsNextAfter(1, 1), peeksAndBuildsNextAfter(2, 1), completesAfter(3)});
}

}  // namespace stages
