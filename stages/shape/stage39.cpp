// Stage39: the oval comes in. A circle outline waits two waves for its piece, an
// oval and a circle piece a wave for their outlines; no animal peeks in.
#include "stages/shape/shape_scripts.h"

namespace stages {

using namespace frame;
using namespace shape;

StageScript stage39Script() {
  return shapeScript(shapeStage("Stage39", "39", 4),
                     {
                         Wave{.items = {piece('A', Oval), outline('A', Oval), outline('B', Circle)},
                              .intro = {{1}, {2}, {0}},
                              .slots = {slotTakes(1, 0)},
                              .cellsReturned = {0},
                              .leaves = {leavesAfter(1, 'A'), leavesAfter(2, 'B')}},
                         Wave{.items = {piece('C', Triangle), outline('C', Triangle), piece('D', Oval),
                                        outline('D', Oval), piece('E', Oval), piece('F', Circle)},
                              .intro = {{5}, {4}, {2}, {0}, {3}, {1}},
                              .slots = {slotTakes(1, 5), slotTakes(2, 4), slotTakes(3, 2), slotTakes(4, 0)},
                              .leaves = {leavesAfter(1, 'C'), leavesAfter(3, 'D'), leavesAfter(4, 'E'),
                                         leavesAfter(5, 'F')}},
                         // The hand-out takes slot 1 over while a waiting piece still drifts there.
                         Wave{.items = {outline('E', Oval), piece('B', Circle), outline('F', Circle)},
                              .intro = {{0}, {2}, {1}},
                              .slots = {slotTakes(1, 1)},
                              .cellsReturned = {1}},
                     },
                     {buildsNextAfter(1, 0), buildsNextAfter(2, 2), completesAfter(3)});
}

}  // namespace stages
