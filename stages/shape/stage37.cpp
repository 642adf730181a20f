// Stage37: the pentagon comes in. A circle piece waits a wave for its outline, a
// pentagon outline a wave for its piece; six colours, none repeated.
#include "stages/shape/shape_scripts.h"

namespace stages {

using namespace frame;
using namespace shape;

// Scripts three waves, the second of which brings outlines only and so hands out no slots. The
// first wave has four pieces but three outlines; once two pieces are placed, two remain and the
// second wave adds the outline D was waiting for. Placing those two leaves none, which builds the
// third wave. Counts in between, such as three or one left, fit no row and take the default
// branch.
StageScript stage37Script() {
  // Four slots give each piece of the first wave its own. Every colour leaves before the next
  // letter is drawn.
  return shapeScript(shapeStage("Stage37", "37", 4),
                     {
                         Wave{.items = {piece('A', Triangle), outline('A', Triangle), piece('B', Square),
                                        outline('B', Square), piece('C', Pentagon), outline('C', Pentagon),
                                        piece('D', Circle)},
                              .intro = {{1}, {3}, {5}, {0}, {2}, {4}, {6}},
                              .slots = {slotTakes(1, 0), slotTakes(2, 2), slotTakes(3, 4), slotTakes(4, 6)},
                              .cellsReturned = {0, 2, 4},
                              .leaves = {leavesAfter(1, 'A'), leavesAfter(3, 'B'), leavesAfter(5, 'C'),
                                         leavesAfter(6, 'D')}},
                         Wave{.items = {outline('D', Circle), outline('E', Pentagon)},
                              .intro = {{1}, {0}},
                              .leaves = {leavesAfter(1, 'E')}},
                         Wave{.items = {piece('E', Pentagon), piece('F', Triangle), outline('F', Triangle)},
                              .intro = {{1}, {0}, {2}},
                              .slots = {slotTakes(1, 1), slotTakes(2, 0)},
                              .leaves = {leavesAfter(2, 'F')}},
                     },
                     {peeksAndBuildsNextAfter(1, 2), buildsNextAfter(2, 0), completesAfter(3)});
}

}  // namespace stages
