#pragma once
// The size stages as data on the frame: big and small pieces of one shape in one
// play colour, the colour drawn once by the first item and never put back.
#include "stages/frame/item_look.h"
#include "stages/frame/stage_script.h"

namespace stages {

// Every item of a size stage takes the play colour, the letter A.
constexpr frame::ItemToken bigPiece() { return frame::piece('A', frame::SizedShapes::Big); }
constexpr frame::ItemToken smallPiece() { return frame::piece('A', frame::SizedShapes::Small); }
constexpr frame::ItemToken bigOutline() { return frame::outline('A', frame::SizedShapes::Big); }
constexpr frame::ItemToken smallOutline() { return frame::outline('A', frame::SizedShapes::Small); }

// What every size stage shares: the pool of four, one draw that stays, four
// slots, the fill shown only after the last match, the matched outline's cell
// back by default.
frame::StageParams sizeStage(const char* sceneName, const char* levelCode);
// A size stage's script with its shape word ("circle", "square", "triangle").
frame::StageScript sizeScript(frame::StageParams params, const char* shape, std::vector<frame::Wave> waves,
                              std::vector<frame::AdvanceRow> rows);

// The steps of a row that builds the next wave, with or without a peek first.
std::vector<frame::Step> buildsNext();
std::vector<frame::Step> peeksAndBuildsNext();

frame::StageScript stage21Script();
frame::StageScript stage22Script();
frame::StageScript stage23Script();
frame::StageScript stage24Script();
frame::StageScript stage25Script();
frame::StageScript stage26Script();
frame::StageScript stage27Script();
frame::StageScript stage28Script();
frame::StageScript stage29Script();
frame::StageScript stage30Script();

}  // namespace stages
