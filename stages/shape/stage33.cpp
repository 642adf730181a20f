// Stage33: five pairs in four waves. The first circle outline waits until the
// last wave, its circle piece comes a wave before its outline, a square outline
// waits a wave for its piece; both squares placed, an animal peeks in and the
// last circle comes alone.
#include "stages/shape/shape_scripts.h"

namespace stages {

using namespace frame;
using namespace shape;

StageScript stage33Script() {
  return shapeScript(shapeStage("Stage33", "33", 2),
                     {
                         // B never leaves: C, and later D and E, can wear its colour.
                         Wave{.items = {piece('A', Triangle), outline('A', Triangle), outline('B', Circle),
                                        piece('C', Circle)},
                              .intro = {{1}, {2}, {0}, {3}},
                              .slots = {slotTakes(1, 0), slotTakes(2, 3)},
                              .leaves = {leavesAfter(1, 'A')}},
                         // E is drawn with D still in the pool.
                         Wave{.items = {outline('C', Circle), piece('D', Square), outline('E', Square)},
                              .intro = {{2}, {0}, {1}},
                              .slots = {slotTakes(1, 1)},
                              .leaves = {leavesAtBuild('C')}},
                         Wave{.items = {piece('E', Square), outline('D', Square)},
                              .intro = {{1}, {0}},
                              .slots = {slotTakes(1, 0)}},
                         Wave{.items = {piece('B', Circle)}, .slots = {slotTakes(1, 0)}},
                     },
                     {buildsNextAfter(1, 1), buildsNextAfter(2, 1), peeksAndBuildsNextAfter(3, 0),
                      completesAfter(4)});
}

}  // namespace stages
