#pragma once
// The shape stages as data on the frame: coloured shapes dropped on the outline of
// the same shape and colour; pieces drift up and down, fills pile up.
#include <string_view>

#include "stages/frame/item_look.h"
#include "stages/frame/stage_script.h"

namespace stages {

// The shape words, as the item ids and the voices spell them.
namespace shape {
constexpr std::string_view Circle = "Circle", Triangle = "Triangle", Square = "Square", Pentagon = "Pentagon",
                           Oval = "oval", Rectangle = "Rectangle";
}  // namespace shape

// What every shape stage shares: the pool of eight under the scripted colour
// rule, vertical drift, the outline hidden at the zoom end, the fill doubled and
// piling, the raise orders of the world. `slots` drift slots; a grab frees and a
// re-drift searches slots 1 to `grabAndReDriftSlots` (0: all).
frame::StageParams shapeStage(const char* sceneName, const char* levelCode, int slots, int grabAndReDriftSlots = 0);
frame::StageScript shapeScript(frame::StageParams params, std::vector<frame::Wave> waves,
                               std::vector<frame::AdvanceRow> rows);

// A row that builds the next wave after `wavesBuilt` waves leaving `remaining`, with or without a peek first.
frame::AdvanceRow buildsNextAfter(int wavesBuilt, int remaining);
frame::AdvanceRow peeksAndBuildsNextAfter(int wavesBuilt, int remaining);
frame::AdvanceRow completesAfter(int wavesBuilt);

frame::StageScript stage31Script();
frame::StageScript stage32Script();
frame::StageScript stage33Script();
frame::StageScript stage34Script();
frame::StageScript stage35Script();
frame::StageScript stage36Script();
frame::StageScript stage37Script();
frame::StageScript stage38Script();
frame::StageScript stage39Script();
frame::StageScript stage40Script();

}  // namespace stages
