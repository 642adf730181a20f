// Stage30: squares in six waves; the first three bring one piece each.
#include "stages/size/size_scripts.h"

namespace stages {

using namespace frame;

// An outline left open links each of the first waves to the next: wave 1 leaves a big one for wave
// 2's piece, wave 2 a small one for wave 3's, and wave 3 a big one that waits for wave 5.
StageScript stage30Script() {
  // Wave 5 comes after one match of wave 4, making three pieces, and uses slots 3 and 4, not the
  // two given to the small pieces. One more match leaves 2, and wave 6 adds the last big outline.
  return sizeScript(sizeStage("Stage30", "30"), "square",
                    {
                        Wave{.items = {smallPiece(), smallOutline(), bigOutline()},
                             .slots = {slotTakes(1, 0)},
                             .cellsReturned = {0}},
                        Wave{.items = {bigPiece(), smallOutline()}, .slots = {slotTakes(1, 0)}},
                        Wave{.items = {smallPiece(), bigOutline()}, .slots = {slotTakes(1, 0)}},
                        Wave{.items = {smallPiece(), smallOutline(), smallPiece(), smallOutline()},
                             .intro = {{1}, {3}, {0}, {2}},
                             .slots = {slotTakes(1, 2), slotTakes(2, 0)}},
                        Wave{.items = {bigPiece(), bigPiece()}, .slots = {slotTakes(3, 1), slotTakes(4, 0)}},
                        Wave{.items = {bigOutline()}},
                    },
                    {
                        {.remaining = 0, .wavesBuilt = 2, .steps = buildsNext()},
                        {.remaining = 0, .wavesBuilt = 1, .steps = peeksAndBuildsNext()},
                        {.remaining = 0, .wavesBuilt = 3, .steps = buildsNext()},
                        {.remaining = 1, .wavesBuilt = 4, .steps = peeksAndBuildsNext()},
                        {.remaining = 2, .wavesBuilt = 5, .steps = buildsNext()},
                        {.remaining = 0, .wavesBuilt = 6, .steps = {Step::Completion}},
                    });
}

}  // namespace stages
