#pragma once
// The colour stages that are pure data on the frame: each one's parameter
// table, wave script and advance rows.
#include "stages/frame/stage_script.h"

namespace stages {

frame::StageScript stage12Script();
frame::StageScript stage13Script();
frame::StageScript stage14Script();
frame::StageScript stage15Script();
frame::StageScript stage16Script();
frame::StageScript stage17Script();
frame::StageScript stage18Script();
frame::StageScript stage19Script();
frame::StageScript stage20Script();

// What the colour stages after the first share: the background inside the stage
// group, no drag lock, the pause button in front from the start, the wave counter
// from 0, the replacing fill.
frame::StageParams laterColourStage(const char* sceneName, const char* levelCode);

}  // namespace stages
